#include "calclib/ridecontrol/controlpacket.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <iterator>
#include <sstream>

#include "baselib/datatree.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "baselib/speeds.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/routeitem.h"

namespace {

// ---------------------------------------------------------------------------
// Reading values

bool IsBlank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// The leading number of the text as a stream reads it: blanks skipped, an
// optional sign, digits up to the first other character; 0 when the text does
// not begin with a number or the number does not fit.
int32_t ReadLeadingInt(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    if (i >= text.size() || text[i] < L'0' || text[i] > L'9')
        return 0;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int32_t>(value);
}

// A whole integer with nothing but blanks around it; none otherwise. A
// command must be one: a text that only begins with a number, or none at all,
// would read as 0, a stop.
std::optional<int32_t> ReadWholeInt(const std::wstring& text)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    size_t i = b;
    if (i < e && (text[i] == L'-' || text[i] == L'+'))
        ++i;
    if (i == e)
        return std::nullopt;
    for (size_t k = i; k < e; ++k)
        if (text[k] < L'0' || text[k] > L'9')
            return std::nullopt;
    const int32_t value = ReadLeadingInt(text.substr(b, e - b));
    // ReadLeadingInt gives 0 for a number that does not fit.
    if (value == 0 && text.find_first_not_of(L"0", i) < e)
        return std::nullopt;
    return value;
}

std::wstring YesNo(bool value) { return value ? L"да" : L"нет"; }

std::wstring FixedTwo(double value)
{
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(2);
    out << value;
    return out.str();
}

bool IsBefore(const VWayCoord& a, const VWayCoord& b) { return a.km < b.km || (a.km == b.km && a.m < b.m); }

// The decoding option "PASSPORT" by the zero-line choice "0".."3"; any other
// text keeps "факт".
std::wstring PassportByZeroLine(const std::wstring& choice)
{
    static const wchar_t* const kSources[] = {L"кривые ДИ", L"кривые ЕКАСУИ", L"кривые ЗАЛВИР",
                                              L"автоматический выбор"};
    for (int i = 0; i < 4; ++i)
        if (choice == std::to_wstring(i))
            return kSources[i];
    return kPassportFact;
}

// The type of trail 0..3 for the texts "0".."3"; none for another text.
std::optional<int32_t> TrailByText(const std::wstring& text)
{
    for (int i = 0; i < 4; ++i)
        if (text == std::to_wstring(i))
            return i;
    return std::nullopt;
}

// How many elements with indexed names ("prefix#i...") the tree holds.
int64_t CountIndexedElements(const VDataTree& tree, const std::wstring& prefix)
{
    const std::wstring head = prefix + L"#";
    int64_t held = 0;
    for (const auto& [name, value] : tree) {
        if (name.compare(0, head.size(), head) != 0)
            continue;
        int64_t index = 0;
        size_t i = head.size();
        bool digits = false;
        for (; i < name.size() && name[i] >= L'0' && name[i] <= L'9' && index < INT32_MAX; ++i, digits = true)
            index = index * 10 + (name[i] - L'0');
        if (digits && (i == name.size() || name[i] == L'/' || name[i] == L'.'))
            held = std::max(held, index + 1);
    }
    return held;
}

// ---------------------------------------------------------------------------
// The packet being read

class PacketReader {
public:
    PacketReader(const VDataTree& tree, const VMvConfig& config, const std::wstring& currentInstruction)
        : tree_(tree), xml_(tree.GetStringRef(L"<formatImported>") == L"xml"), currentInstruction_(currentInstruction)
    {
        // A new description with the network as its source and its own copy
        // of the settings; only the copy takes the packet's option changes.
        packet_.ride = std::make_shared<VMvRideDescr>();
        packet_.ride->dataSource = kDataSourceNetwork;
        packet_.ride->config = config;
    }

    VControlPacket Take() { return std::move(packet_); }

    VControlPacket& Packet() { return packet_; }
    VMvRideDescr& Ride() { return *packet_.ride; }
    VMvConfig& Config() { return packet_.ride->config; }
    const std::wstring& CurrentInstruction() const { return currentInstruction_; }

    void Log(int level, std::wstring text) { packet_.log.push_back({level, std::move(text)}); }
    void Debug(std::wstring text) { Log(VLOG_DEBUG, std::move(text)); }
    void Missing(std::wstring text)
    {
        Log(VLOG_ERROR, std::move(text));
        packet_.complete = false;
    }

    // The value at the path: a child element (or JSON member), else for XML
    // an attribute of the parent element, which the import names with ".".
    std::optional<std::wstring> Value(const std::wstring& path) const
    {
        if (tree_.HasString(path))
            return tree_.GetStringRef(path);
        if (!xml_)
            return std::nullopt;
        const size_t slash = path.rfind(L'/');
        if (slash != std::wstring::npos) {
            std::wstring attribute = path;
            attribute[slash] = L'.';
            if (tree_.HasString(attribute))
                return tree_.GetStringRef(attribute);
        }
        return std::nullopt;
    }
    bool Has(const std::wstring& path) const { return Value(path).has_value(); }

    // The count of a repeated element as the tree gives it, never below 0 and
    // never above the elements the tree holds.
    int64_t Count(const std::wstring& prefix)
    {
        const int64_t given = tree_.GetInt64(prefix + L"/<recCount>", 0);
        if (given <= 0)
            return 0;
        const int64_t held = CountIndexedElements(tree_, prefix);
        if (given > held) {
            Log(VLOG_WARN, L"Число элементов " + prefix + L" (" + std::to_wstring(given) +
                               L") больше переданных, прочитано " + std::to_wstring(held));
            return held;
        }
        return given;
    }

    bool HasCount(const std::wstring& prefix) const { return tree_.HasChild(prefix + L"/<recCount>"); }

    // A command that must be a whole integer; a malformed one makes the
    // packet incomplete instead of reading as a stop.
    bool ReadCommand(const std::wstring& path, const std::wstring& value)
    {
        const auto command = ReadWholeInt(value);
        if (!command) {
            Missing(L"Команда старт/стоп не является целым числом [" + path + L"=" + value + L"]");
            return false;
        }
        packet_.command = *command;
        Debug(L"Управление проездом: " + std::wstring(*command != 0 ? L"старт" : L"остановка"));
        return true;
    }

    void SetInstruction(std::wstring value) { packet_.instruction = std::move(value); }
    const std::wstring& Instruction() const { return packet_.instruction ? *packet_.instruction : currentInstruction_; }

    // The route section being read (the last of the route).
    VRouteItem& AddSection()
    {
        Ride().route.emplace_back(std::make_shared<VDirWay>(), std::make_shared<VWayPoint>(),
                                  std::make_shared<VWayPoint>());
        return Ride().route.back();
    }

private:
    const VDataTree& tree_;
    const bool xml_;  // attributes count as child elements
    const std::wstring& currentInstruction_;
    VControlPacket packet_;
};

// ---------------------------------------------------------------------------
// XML packets: one route section with its start point

const wchar_t* const kXmlMissing = L"В управляющем файле XML не найдено поле: ";

enum class Absent {
    kError,    // error, the packet incomplete
    kWarning,  // warning, the packet stays complete
    kSilent,   // nothing
};

// One field of the XML packet, in the order they are read: what its value
// does (the log line included) and what its absence does.
struct XmlField {
    const wchar_t* name;  // under "registrationStart/"
    Absent absent;
    void (*apply)(PacketReader& r, const std::wstring& value);
    void (*whenAbsent)(PacketReader& r);  // besides the absence's record; may be null
    void (*after)(PacketReader& r);       // present or not; may be null
};

const XmlField kXmlFields[] = {
    {L"direction", Absent::kError,
     [](PacketReader& r, const std::wstring& v) {
         r.Ride().route.front().dirWay->dirCode = v;
         r.Debug(L"Направление " + v);
     },
     nullptr, nullptr},
    {L"putNumber", Absent::kError,
     [](PacketReader& r, const std::wstring& v) {
         r.Ride().route.front().dirWay->wayCode = v;
         r.Debug(L"Путь " + v);
     },
     nullptr, nullptr},
    {L"startCOORD_KM", Absent::kError,
     [](PacketReader& r, const std::wstring& v) {
         r.Ride().startPoint.km = ReadLeadingInt(v);
         r.Debug(L"Точка старта, км: " + std::to_wstring(r.Ride().startPoint.km));
     },
     nullptr, nullptr},
    {L"startCOORD_M", Absent::kSilent,
     [](PacketReader& r, const std::wstring& v) {
         r.Ride().startPoint.m = static_cast<float>(ReadLeadingInt(v));
         r.Debug(L"Точка старта, м: " + FixedTwo(r.Ride().startPoint.m));
     },
     [](PacketReader& r) { r.Ride().startPoint.m = 0.0f; }, nullptr},
    {L"startType", Absent::kError,
     [](PacketReader& r, const std::wstring& v) {
         const bool s = v == L"1";
         VMvConfig& c = r.Config();
         c.StartFromButton = s;
         c.StartKMS = s;
         c.ConfirmCoord = s;
         c.SensorCoord = !s;
         c.ExtraChrouteKeepGoing = !s;
         c.StartStation = false;
         c.StartSwitch = false;
         c.StartPicket = false;
         c.StartBridge = false;
         r.Debug(L"Подтверждение точки старта: " + YesNo(s));
     },
     nullptr, nullptr},
    {L"kmChange", Absent::kError,
     [](PacketReader& r, const std::wstring& v) {
         r.Ride().kmDirection = v == L"1" ? 1 : -1;
         r.Debug(L"Приращение координаты: " + GetKmDirectionName(r.Ride().kmDirection));
     },
     nullptr, nullptr},
    {L"Inst_num", Absent::kError,
     [](PacketReader& r, const std::wstring& v) {
         r.SetInstruction(v == L"0" ? kInstructionCp515 : v == L"2" ? kInstructionCp617 : kInstructionCdi436);
         r.Debug(L"Инструкция: " + r.Instruction());
     },
     nullptr, nullptr},
    // "PASSPORT" is "факт" unless the field names a source; its line is
    // written in either case.
    {L"Zero_line", Absent::kSilent,
     [](PacketReader& r, const std::wstring& v) { r.Packet().passport = PassportByZeroLine(v); },
     [](PacketReader& r) { r.Packet().passport = kPassportFact; },
     [](PacketReader& r) { r.Debug(L"Нулевая линия: " + *r.Packet().passport); }},
    // The type of trail is 4 unless the field names another.
    {L"rideType", Absent::kSilent,
     [](PacketReader& r, const std::wstring& v) {
         r.Ride().typeOfTrail = TrailByText(v).value_or(4);
         r.Debug(L"Тип проезда: " + GetRideKindName(r.Ride().typeOfTrail));
     },
     [](PacketReader& r) { r.Ride().typeOfTrail = 4; }, nullptr},
    {L"RegStart", Absent::kError,
     [](PacketReader& r, const std::wstring& v) { r.ReadCommand(L"registrationStart/RegStart", v); }, nullptr,
     nullptr},
    {L"roadBaseID", Absent::kWarning,
     [](PacketReader& r, const std::wstring& v) {
         r.Packet().databaseId = v;
         r.Debug(L"ID базы: " + v);
     },
     nullptr, nullptr},
    {L"seansID", Absent::kError,
     [](PacketReader& r, const std::wstring& v) {
         r.Packet().rideId.guid = v;
         r.Debug(L"ID сеанса: " + v);
     },
     nullptr, nullptr},
    {L"seansFragID", Absent::kError,
     [](PacketReader& r, const std::wstring& v) {
         r.Packet().rideId.fragment = v;
         r.Debug(L"ID фрагмента: " + v);
     },
     nullptr, nullptr},
    {L"chief", Absent::kSilent,
     [](PacketReader& r, const std::wstring& v) {
         r.Ride().chief = v;
         r.Debug(L"Начальник смены: " + v);
     },
     nullptr, nullptr},
    {L"dfxPath", Absent::kSilent, [](PacketReader& r, const std::wstring& v) { r.Debug(L"Папка DFX: " + v); },
     nullptr, nullptr},
    {L"dfxFilename", Absent::kSilent, [](PacketReader& r, const std::wstring& v) { r.Debug(L"Файл DFX: " + v); },
     nullptr, nullptr},
};

void ReadXmlPacket(PacketReader& r)
{
    VRouteItem& section = r.AddSection();
    for (const XmlField& field : kXmlFields) {
        const std::wstring path = std::wstring(L"registrationStart/") + field.name;
        if (const auto value = r.Value(path)) {
            field.apply(r, *value);
        } else {
            if (field.absent == Absent::kError)
                r.Missing(kXmlMissing + path);
            else if (field.absent == Absent::kWarning)
                r.Log(VLOG_WARN, kXmlMissing + path);
            if (field.whenAbsent)
                field.whenAbsent(r);
        }
        if (field.after)
            field.after(r);
    }

    // The DFX file: its folder and its name, each when given.
    const auto folder = r.Value(L"registrationStart/dfxPath");
    const auto name = r.Value(L"registrationStart/dfxFilename");
    if (folder || name) {
        VFileName dfx{std::wstring(), std::wstring()};
        if (folder)
            dfx.SetFolder(*folder);
        if (name)
            dfx.SetName(*name);
        r.Ride().dfxFileName = dfx.GetPath();
    }

    // Both points at the start; the range from the start to the start; the
    // end point one kilometre on in the direction of the kilometres.
    const VWayCoord start = r.Ride().startPoint;
    section.startPoint->coord = start;
    section.endPoint->coord = start;
    section.dirWay->range = VWayRange{20, start, start};
    section.host = r.Packet().rideId;
    // A kilometre at the end of the integer's range stays there.
    const int64_t endKm = static_cast<int64_t>(start.km) + (r.Ride().kmDirection == 1 ? 1 : -1);
    section.endPoint->coord.km = static_cast<int32_t>(std::clamp<int64_t>(endKm, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------------------
// JSON packets: the command, the ride's settings and a list of sections

VConfigItem<bool>& ButtonOption(VMvConfig& c, int button)
{
    switch (button) {
    case 0: return c.StartKMS;
    case 1: return c.StartStation;
    case 2: return c.StartSwitch;
    case 3: return c.StartPicket;
    default: return c.StartBridge;
    }
}

// The coordinate-binding buttons: a list sets the buttons it names, one
// element or a plain value sets exactly one; without any the settings stay.
void ReadBindButtons(PacketReader& r)
{
    const std::wstring list = L"livetra/bindpk";
    if (r.HasCount(list)) {
        const int64_t n = r.Count(list);
        r.Debug(L"buttonCount " + std::to_wstring(n));
        for (int64_t i = 0; i < n; ++i) {
            const std::wstring v = r.Value(list + L"#" + std::to_wstring(i) + L"/button").value_or(L"");
            for (int b = 0; b < 5; ++b)
                if (v == std::to_wstring(b))
                    ButtonOption(r.Config(), b) = true;
            r.Debug(L"Кнопка привязки координат [" + std::to_wstring(i + 1) + L"/" + std::to_wstring(n) + L"]: " + v);
        }
        return;
    }
    std::optional<std::wstring> v = r.Value(L"livetra/bindpk/button");
    if (!v)
        v = r.Value(list);
    if (!v)
        return;
    for (int b = 0; b < 5; ++b)
        ButtonOption(r.Config(), b) = *v == std::to_wstring(b);
    r.Debug(L"Кнопка привязки координат: " + *v);
}

// One member of a JSON route section: what its value does.
struct RouteMember {
    const wchar_t* missing;
    void (*apply)(VRouteItem& section, const std::wstring& value);
    const wchar_t* name;
};

const RouteMember kRouteMembers[] = {
    {L"В управляющей посылке не указан номер дороги (siteid)",
     [](VRouteItem& s, const std::wstring& v) { s.dirWay->siteCode = v; }, L"siteid"},
    {L"В управляющей посылке не указан код направления (upnom)",
     [](VRouteItem& s, const std::wstring& v) { s.dirWay->dirCode = v; }, L"upnom"},
    {L"В управляющей посылке не указан номер пути (putnom)",
     [](VRouteItem& s, const std::wstring& v) { s.dirWay->wayCode = v; }, L"putnom"},
    {L"В управляющей посылке не указан тип точки начала участка (start_type)",
     [](VRouteItem& s, const std::wstring& v) { s.startPoint->kind = v == L"1" ? 4 : 6; }, L"start_type"},
    {L"В управляющей посылке не указан тип точки конца участка (end_type)",
     [](VRouteItem& s, const std::wstring& v) { s.endPoint->kind = v == L"1" ? 4 : 6; }, L"end_type"},
};

void ReadRoute(PacketReader& r)
{
    const int64_t count = r.Count(L"common/route");
    const int64_t sections = std::max<int64_t>(count, 1);
    for (int64_t i = 0; i < sections; ++i) {
        const std::wstring prefix = count >= 1 ? L"common/route#" + std::to_wstring(i) + L"/" : L"common/route/";
        VRouteItem& section = r.AddSection();
        const auto startKm = r.Value(prefix + L"start_km");
        const auto startM = r.Value(prefix + L"start_m");
        const auto endKm = r.Value(prefix + L"end_km");
        const auto endM = r.Value(prefix + L"end_m");
        if (startKm && startM && endKm && endM) {
            const VWayCoord start(ReadLeadingInt(*startKm), static_cast<float>(ReadLeadingInt(*startM)));
            const VWayCoord end(ReadLeadingInt(*endKm), static_cast<float>(ReadLeadingInt(*endM)));
            section.startPoint->coord = start;
            section.endPoint->coord = end;
            section.dirWay->range = VWayRange{20, start, end};
            section.host = r.Packet().rideId;
            if (i == 0) {
                r.Ride().startPoint = start;
                r.Ride().kmDirection = IsBefore(end, start) ? -1 : 1;
            }
        } else {
            r.Missing(L"В управляющей посылке не указаны границы участка (start_km, start_m, end_km, end_m)");
        }
        for (const RouteMember& member : kRouteMembers) {
            if (const auto v = r.Value(prefix + member.name))
                member.apply(section, *v);
            else
                r.Missing(member.missing);
        }
    }
}

void ReadJsonPacket(PacketReader& r)
{
    r.Packet().databaseId = L"default";
    if (const auto guid = r.Value(L"common/guid")) {
        r.Packet().rideId.guid = *guid;
        r.Debug(L"GUID: " + *guid);
    } else {
        r.Missing(L"В управляющей посылке не указан GUID");
    }
    const auto status = r.Value(L"common/regStatus");
    if (!status) {
        r.Missing(L"В управляющей посылке не найдена команда старт/стоп");
        return;
    }
    if (!r.ReadCommand(L"common/regStatus", *status))
        return;
    if (!r.Packet().complete || r.Packet().command == 0)
        return;

    VMvConfig& c = r.Config();
    r.Ride().typeOfTrail = 4;
    if (const auto ride = r.Value(L"livetra/ride"))
        if (const auto trail = TrailByText(*ride))
            r.Ride().typeOfTrail = *trail;
    r.Debug(L"Тип проезда: " + GetRideKindName(r.Ride().typeOfTrail));

    if (const auto start = r.Value(L"livetra/start")) {
        const bool s = *start == L"1";
        c.StartFromButton = s;
        c.SensorCoord = !s;
        c.ExtraChrouteKeepGoing = !s;
        r.Debug(L"Старт от кнопки: " + YesNo(s));
    } else {
        r.Missing(L"В управляющей посылке не найдено описание точки старта");
    }

    ReadBindButtons(r);

    if (const auto repway = r.Value(L"livetra/repway")) {
        const int32_t button = ReadLeadingInt(*repway);
        if (button >= 0 && button <= 4) {
            c.ImmediateChroute = false;
            c.ChrouteButton = button;
            r.Debug(L"Кнопка точки съезда: " + std::to_wstring(button));
        } else {
            c.ImmediateChroute = true;
            r.Debug(L"Съезд без кнопки [livetra/repway=" + *repway + L"]");
        }
    } else {
        c.ImmediateChroute = true;
        r.Debug(L"Съезд без кнопки [отсутствует параметр livetra/repway]");
    }

    if (const auto instr = r.Value(L"livetra/Instr")) {
        if (*instr == L"0")
            r.SetInstruction(kInstructionCp515);
        else if (*instr == L"2")
            r.SetInstruction(kInstructionCp617);
        else if (*instr == L"1")
            r.SetInstruction(kInstructionCdi436);
        r.Debug(L"Инструкция: " + r.Instruction());
    } else {
        r.SetInstruction(kInstructionCdi436);
        r.Log(VLOG_WARN, L"В управляющей посылке не указана инструкция (по умолчанию 436)");
    }

    r.Packet().passport = PassportByZeroLine(r.Value(L"livetra/zeroLiner").value_or(L""));
    r.Debug(L"Нулевая линия: " + *r.Packet().passport);

    ReadRoute(r);
}

// The form by the first character that is not white space.
enum class Form { kNone, kXml, kJson };

Form FormOf(const std::wstring& text)
{
    for (const wchar_t c : text) {
        if (IsBlank(c))
            continue;
        return c == L'<' ? Form::kXml : c == L'{' ? Form::kJson : Form::kNone;
    }
    return Form::kNone;
}

void Decide(VControlPacket& packet)
{
    if (!packet.complete) {
        packet.decision = VControlDecision::kIncomplete;
        packet.log.push_back({VLOG_ERROR, L"Недостаточно данных для старта поездки"});
    } else {
        packet.decision = packet.command == 0 ? VControlDecision::kStop : VControlDecision::kStart;
    }
}

}  // namespace

VControlPacket ReadControlTree(const VDataTree& tree, const VMvConfig& config, const std::wstring& currentInstruction)
{
    PacketReader r(tree, config, currentInstruction);
    const std::wstring& form = tree.GetStringRef(L"<formatImported>");
    r.Ride().formText = form;
    if (form == L"xml") {
        ReadXmlPacket(r);
    } else if (form == L"json") {
        ReadJsonPacket(r);
    } else {
        r.Log(VLOG_ERROR, L"Не опознанный формат посылки");
        VControlPacket packet = r.Take();
        packet.complete = false;
        packet.decision = VControlDecision::kUnknownForm;
        return packet;
    }
    VControlPacket packet = r.Take();
    Decide(packet);
    return packet;
}

VControlPacket ParseControlPacket(const std::wstring& text, const VMvConfig& config,
                                  const std::wstring& currentInstruction)
{
    const Form form = FormOf(text);
    VDataTree tree;
    bool imported = false;
    if (form == Form::kXml)
        imported = tree.ImportXml(text);
    else if (form == Form::kJson)
        imported = tree.ImportJson(text);
    if (form != Form::kNone && !imported) {
        // The receiver passes only documents it could read; one that still
        // cannot be read is dropped here with its reason.
        const VDataTree empty;
        PacketReader r(empty, config, currentInstruction);
        VControlPacket packet = r.Take();
        packet.ride->formText = form == Form::kXml ? L"xml" : L"json";
        packet.complete = false;
        packet.decision = VControlDecision::kIncomplete;
        packet.log.push_back({VLOG_ERROR, L"Не удалось прочитать управляющую посылку: " +
                                              tree.GetString(L"<errorMessage>", L"")});
        return packet;
    }
    if (form == Form::kNone)
        tree.ClearChildren();
    return ReadControlTree(tree, config, currentInstruction);
}

VMvConfig SettingsForPreparedRide(const VMvConfig& program, const VMvRideDescr& ride)
{
    VMvConfig settings = program;
    if (ride.formText.empty())
        return settings;
    // The start and change-of-track settings a packet may set, and the flag
    // of the automatic start, are the ride's own.
    const VMvConfig& own = ride.config;
    for (VConfigItem<bool> VMvConfig::*item :
         {&VMvConfig::StartFromButton, &VMvConfig::StartKMS, &VMvConfig::StartStation, &VMvConfig::StartSwitch,
          &VMvConfig::StartPicket, &VMvConfig::StartBridge, &VMvConfig::ConfirmCoord, &VMvConfig::SensorCoord,
          &VMvConfig::ExtraChrouteKeepGoing, &VMvConfig::ImmediateChroute, &VMvConfig::AutoStart})
        settings.*item = own.*item;
    settings.ChrouteButton = own.ChrouteButton;
    return settings;
}
