// Version 2 of the older binary a-priori form: from payload offset 12 a
// sequence of sub-blocks, each a u32 type code and, except for the two
// headers and the end marker, a u32 record count, a u32 size in bytes and
// the records in their classes' own binary form. Each list reader empties
// its list first, so a list ends with the records of the last sub-block of
// its type. After the end marker the pickets go to their kilometres and the
// curve sets rebuild their lines.

#include <algorithm>
#include <exception>
#include <vector>

#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/oldformat.h"
#include "calclib/options/mvdebug.h"

namespace {

using namespace old_aprinfo;

// Reads one list of the version-2 table from the sub-block at the position.
using ListRead = bool (*)(VAprinfo&, uint32_t type, uint32_t count, uint32_t size, const VDataBlock&, uint64_t&);

// The reader of the list that Get picks out of the data set.
template <class Get>
constexpr ListRead ReaderOf(Get)
{
    // A captureless lambda converts to the ListRead pointer. It rebuilds the getter with Get{},
    // which works because Get is itself a captureless lambda type, default-constructible in C++20.
    return [](VAprinfo& a, uint32_t type, uint32_t count, uint32_t size, const VDataBlock& block, uint64_t& position) {
        return Get{}(a).LoadSubBlock(type, count, size, block, position);
    };
}

// One row per list: its version-2 type code, its reader and the message logged when that reader
// reports failure.
struct ListEntry {
    uint32_t type;
    ListRead read;
    const wchar_t* failure;
};

// The getter returns a reference, so LoadSubBlock acts on the VAprinfo member itself, including
// members nested in the curve sets.
#define MV_LIST(TYPE, MEMBER, TEXT) {v2::TYPE, ReaderOf([](VAprinfo& a) -> auto& { return a.MEMBER; }), TEXT}

// ReadVersion2 searches this table linearly by type code before it tries the control-area range
// and the two types it collects into locals.
const ListEntry kLists[] = {
    MV_LIST(Km, kmList, L"Чтение списка километров не удалось."),
    MV_LIST(Dist, pchList, L"Чтение списка дистанций пути не удалось."),
    MV_LIST(Division, divisionList, L"Чтение списка подразделений не удалось."),
    MV_LIST(WayCat, wayCatList, L"Чтение списка категорий пути не удалось."),
    MV_LIST(Station, pntList, L"Чтение списка станций не удалось."),
    MV_LIST(Bridge, bridgeList, L"Чтение списка мостов не удалось."),
    MV_LIST(Tunnel, tonnelList, L"Чтение списка тоннелей не удалось."),
    MV_LIST(Switch, switchList, L"Чтение списка стрелок не удалось."),
    MV_LIST(Speed, speedList, L"Чтение списка скоростей по приказу не удалось."),
    MV_LIST(TempSpeed, speedTmpList, L"Чтение списка временных ограничений скорости не удалось."),
    MV_LIST(ProjSpeed, speedProjList, L"Чтение списка планируемых скоростей не удалось."),
    MV_LIST(NormWidth, nwidthStraightList, L"Чтение списка норм ШК в прямых не удалось."),
    MV_LIST(NormLevel, nlevelStraightList, L"Чтение списка норм возвышения в прямых не удалось."),
    MV_LIST(StraightThread, threadStraightList, L"Чтение списка рихтовочных нитей в прямых не удалось."),
    MV_LIST(Sleeper, spalaList, L"Чтение списка типов шпал не удалось."),
    MV_LIST(Hole, holeList, L"Чтение диаметров отверстий в рельсах не удалось."),
    MV_LIST(Route, routeList, L"Чтение участков маршрутов не удалось"),
    MV_LIST(WobLeft, wobLeftList, L"Чтение плетей на левой нити не удалось."),
    MV_LIST(WobRight, wobRightList, L"Чтение плетей на правой нити не удалось."),
    MV_LIST(Profile, profList, L"Чтение списка меток профиля не удалось."),
    MV_LIST(Repair, repairList, L"Чтение списка ремонтов не удалось."),
    MV_LIST(Crossing, crossingList, L"Чтение списка переездов не удалось."),
    MV_LIST(ChamJoint, chamJointList, L"Чтение уравнительных приборов не удалось."),
    MV_LIST(Testrun, testrunList, L"Чтение участков обкатки пути не удалось"),
    MV_LIST(RailType, railsType, L"Чтение типов рельсов не удалось."),
    MV_LIST(RailBrace, railsBrace, L"Чтение типов скреплений не удалось"),
    MV_LIST(InsJoint, insJointList, L"Чтение изостыков не удалось."),
    MV_LIST(Traffic, trafficList, L"Чтение списка участков грузонапряженности не удалось."),
    MV_LIST(Rfid, rfidList, L"Чтение списка меток шпал не удалось."),
    MV_LIST(Subgrade, subgradeList, L"Чтение участков деформации земляного полотна не удалось."),
    MV_LIST(WayClass, wayClassList, L"Чтение классов пути не удалось"),
    MV_LIST(PassportPlan, crvPassport.curvePlanList, L"Чтение паспортных кривых на плане не удалось."),
    MV_LIST(PassportLevel, crvPassport.curveLevelList, L"Чтение паспортных кривых на уровне не удалось."),
    MV_LIST(FactPlan, crvFact.curvePlanList, L"Чтение фактических кривых на плане не удалось."),
    MV_LIST(FactLevel, crvFact.curveLevelList, L"Чтение фактических кривых на уровне не удалось."),
    MV_LIST(Gnss, gnssList, L"Чтение меток GNSS не удалось."),
    MV_LIST(PassportWidth, crvPassport.widthList,
            L"Чтение норм ШК и возвышения с учетом паспортных кривых не удалось"),
    MV_LIST(FactWidth, crvFact.widthList, L"Чтение норм ШК и возвышения с учетом фактических кривых не удалось"),
    MV_LIST(LineClass, lineClassList, L"Чтение классов линий не удалось"),
};

#undef MV_LIST

// Check sections of one parameter each, indexed by type - ControlAreasFirst.
struct ControlAreaEntry {
    // Index into a.checkSections that receives the records of this row's type.
    int32_t checkType;
    const wchar_t* failure;
};

const ControlAreaEntry kControlAreas[] = {
    {1, L"Чтение списка контрольных участков по ШК не удалось."},
    {0, L"Чтение списка контрольных участков по возвышению не удалось."},
    {2, L"Чтение списка контрольных участков по накл.гол.рельса левому не удалось."},
    {3, L"Чтение списка контрольных участков по накл.гол.рельса правому не удалось."},
    {4, L"Чтение списка контрольных участков по шир.гол.рельса левому не удалось."},
    {5, L"Чтение списка контрольных участков по шир.гол.рельса правому не удалось."},
    {6, L"Чтение списка контрольных участков по нар.износу левому не удалось."},
    {7, L"Чтение списка контрольных участков по нар.износу правому не удалось."},
    {8, L"Чтение списка контрольных участков по плечу бал.призмы левому не удалось."},
    {9, L"Чтение списка контрольных участков по плечу бал.призмы правому не удалось."},
    {10, L"Чтение списка контрольных участков по заполнению шпальных ящиков не удалось."},
};
// Keeps the table and the code range the same length, since ReadVersion2 indexes the table with
// type - ControlAreasFirst once the range test passes.
static_assert(std::size(kControlAreas) == v2::ControlAreasLast - v2::ControlAreasFirst + 1);

// These are the targets of SplitCheckSections. They match the first two rows of kControlAreas, so
// the separate and the combined forms fill the same lists.
constexpr int32_t kGaugeCheckType = 1;
constexpr int32_t kLevelCheckType = 0;

void LogUnexpectedEnd(const wchar_t* what, uint64_t position)
{
    VLogStream(VLOG_ERROR) << L"Неожиданный конец блока: " << what << L" на позиции " << std::to_wstring(position)
                           << L" не прочитан целиком. Чтение остановлено.";
}

// A tagged field of the header. A field of another kind keeps the value and
// costs only its tag; a field of its kind that does not fit in the payload
// gives false.
template <class T, class Read>
bool ReadTagged(Read read, T& value, const VDataBlock& block, uint64_t& position, uint32_t tag, uint32_t otherTag)
{
    // The tag is peeked through a copy of the position, and read then parses from the unmoved
    // position. Fewer than four bytes left gives false before any read.
    uint64_t at = position;
    uint32_t found = 0;
    if (!ReadBlockU32(block, found, at))
        return false;
    // read runs first, so a field that parses is taken whatever its tag says.
    return read(value, block, position) || (found != tag && found != otherTag);
}

bool ReadTime(VTime& time, const VDataBlock& block, uint64_t& position)
{
    return ReadTagged(ReadTimeFromBlock, time, block, position, data_field_tag::Time, data_field_tag::Time);
}

bool ReadText(std::wstring& text, const VDataBlock& block, uint64_t& position)
{
    // Either text tag counts as this kind, so both UTF-8 and UTF-16 fields are read as text.
    return ReadTagged(ReadStringFromBlock, text, block, position, data_field_tag::Utf8Text,
                      data_field_tag::Utf16Text);
}

// The direction or the station header; false when it does not read whole.
bool ReadStationHeader(VAprinfo& a, bool station, const VDataBlock& block, uint64_t& position)
{
    // Extent and section are written only after all three read whole. The time and texts are then
    // written one by one, so a failure part-way leaves the earlier ones changed.
    VOldFormatCursor in(block, position);
    const double base = in.Get<double>();
    const double end = in.Get<double>();
    const VWayRange section = in.Section();
    if (!in.Ok())
        return false;
    a.absCoordBase = base;
    a.absCoordEnd = end;
    a.section = section;
    if (!ReadTime(a.dateComp, block, position))
        return false;
    // Direction headers carry four texts and station headers five; wayName and mode come last in
    // both, in that order.
    std::wstring* const direction[] = {&a.dirCode, &a.dirName, &a.wayName, &a.mode};
    std::wstring* const stationTexts[] = {&a.stCode, &a.stName, &a.parkName, &a.wayName, &a.mode};
    if (station) {
        for (std::wstring* text : stationTexts)
            if (!ReadText(*text, block, position))
                return false;
    } else {
        for (std::wstring* text : direction)
            if (!ReadText(*text, block, position))
                return false;
    }
    return true;
}

void SplitCheckSections(VAprinfo& a, const VAprinfoParameter<VAprinfoCheckSectionRecord>& work)
{
    // Each combined record becomes one gauge area and one level area with the same extent and
    // presence; the width and level statistics go to their own lists. It is called after every
    // CheckSections sub-block, even a failed one, with checkWork as that load left it.
    auto& gauge = a.checkSections[kGaugeCheckType];
    auto& level = a.checkSections[kLevelCheckType];
    for (const auto& record : work.records) {
        VAprinfoControlAreaRecord area;
        area.base = record.base;
        area.end = record.end;
        area.isThere = record.isThere;
        area.mo = record.mo_width;
        area.sko = record.sko_width;
        gauge.Add(area);
        area.mo = record.mo_level;
        area.sko = record.sko_level;
        level.Add(area);
    }
}

// Each picket goes to every kilometre of its number, in file order; then the
// pickets of each kilometre get their start metres. A kilometre number held
// by many records would multiply the pickets without end: the copies are
// limited by what the payload could hold as records of their own.
void AttachPickets(VAprinfo& a, const VAprinfoParameter<VAprinfoPkRecord>& pickets, uint64_t payloadSize)
{
    // Without kilometres nothing is attached and nothing is logged.
    if (a.kmList.Size() == 0)
        return;
    if (pickets.Size() == 0) {
        VLogStream(VLOG_WARN) << L"Таблицы пикетов на километрах заполнены значениями по умолчанию";
        return;
    }
    std::vector<size_t> order(pickets.Size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A stable sort of indices keeps equal kilometre numbers in file order, so each kilometre gets
    // its pickets in that order, found by the two binary searches below.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return pickets.records[x].km < pickets.records[y].km; });
    // The budget counts picket copies over all kilometres: a 4000-byte payload allows 1000. The
    // first kilometre that would exceed what is left stops copying for itself and every kilometre
    // after it.
    uint64_t budget = payloadSize / 4;
    for (auto& km : a.kmList.records) {
        auto first = std::lower_bound(order.begin(), order.end(), km.km,
                                      [&](size_t i, int32_t number) { return pickets.records[i].km < number; });
        auto last = std::upper_bound(first, order.end(), km.km,
                                     [&](int32_t number, size_t i) { return number < pickets.records[i].km; });
        const auto n = static_cast<uint64_t>(last - first);
        if (n > budget) {
            VLogStream(VLOG_ERROR) << L"Пикеты километра " << std::to_wstring(km.km)
                                   << L" повторены в слишком многих записях километров; копирование остановлено";
            break;
        }
        budget -= n;
        for (auto it = first; it != last; ++it)
            km.pk.push_back(pickets.records[*it]);
    }
    // This runs over every kilometre, including those past a stop, and chains start metres from
    // the kilometre's start_m: with start 0 and lengths 100 and 100, three pickets start at 0, 100
    // and 200.
    for (auto& km : a.kmList.records) {
        for (size_t i = 0; i < km.pk.size(); ++i)
            km.pk[i].start_m = i == 0 ? km.start_m : km.pk[i - 1].start_m + km.pk[i - 1].len;
    }
}

void FinishCurves(VAprinfo& a, VAprinfoCurveSet& set)
{
    for (auto& curve : set.curveLevelList.records) {
        // Present level curves with at least four labels get zero values at both ends before the
        // lines are rebuilt.
        if (curve.isThere && curve.labels.size() >= 4) {
            curve.labels.front().value = 0.0f;
            curve.labels.back().value = 0.0f;
        }
    }
    set.CheckPlan(a.absCoordBase, a.absCoordEnd, a);
    set.CheckLevel(a.absCoordBase, a.absCoordEnd, a);
}

bool ReadVersion2(VAprinfo& a, const VDataBlock& block, uint64_t& position, bool debugLines)
{
    // Every count and size is checked against the whole block size before any reader sees it.
    // Pickets go to a local and reach the kilometres only at the end marker, so kilometre and
    // picket sub-blocks may come in either order.
    const uint64_t payloadSize = block.GetSize();
    VAprinfoParameter<VAprinfoPkRecord> pickets;
    VAprinfoParameter<VAprinfoCheckSectionRecord> checkWork;
    for (;;) {
        uint32_t type = 0;
        if (!ReadBlockU32(block, type, position)) {
            LogUnexpectedEnd(L"тип данных", position);
            return false;
        }
        if (debugLines)
            VLogStream(VLOG_DEBUG) << L"Тип данных: " << Hex(type);
        if (type == v2::End) {
            AttachPickets(a, pickets, payloadSize);
            FinishCurves(a, a.crvPassport);
            FinishCurves(a, a.crvFact);
            return true;
        }
        // The headers have no count or size; their reader consumes only their own fields.
        if (type == v2::DirectionHeader || type == v2::StationHeader) {
            const uint64_t at = position;
            if (!ReadStationHeader(a, type == v2::StationHeader, block, position)) {
                LogUnexpectedEnd(L"заголовок", at);
                return false;
            }
            continue;
        }
        uint32_t count = 0, size = 0;
        if (!ReadBlockU32(block, count, position)) {
            LogUnexpectedEnd(L"число записей", position);
            return false;
        }
        if (debugLines)
            VLogStream(VLOG_DEBUG) << L"Количество записей: " << Hex(count);
        // A count cannot exceed the payload's byte count: 0x10000 records against a 4096-byte
        // payload stop the read.
        if (count > payloadSize) {
            VLogStream(VLOG_ERROR) << L"Тип данных " << Hex(type) << L": число записей (" << Hex(count)
                                   << L") превышает размер всех данных (" << Hex(payloadSize)
                                   << L"). Чтение остановлено. ";
            return false;
        }
        if (!ReadBlockU32(block, size, position)) {
            LogUnexpectedEnd(L"длина блока", position);
            return false;
        }
        if (debugLines)
            VLogStream(VLOG_DEBUG) << L"Размер блока: " << Hex(size);
        if (size > payloadSize) {
            VLogStream(VLOG_ERROR) << L"Тип данных " << Hex(type) << L": длина блока (" << Hex(size)
                                   << L") превышает размер всех данных (" << Hex(payloadSize)
                                   << L"). Чтение остановлено. ";
            return false;
        }

        const auto list = std::find_if(std::begin(kLists), std::end(kLists),
                                       [&](const ListEntry& e) { return e.type == type; });
        if (list != std::end(kLists)) {
            // A failed list read is only logged. The loop goes on from wherever the reader left
            // the position, and the list keeps whatever the reader put in it.
            if (!list->read(a, type, count, size, block, position))
                VLogStream(VLOG_ERROR) << list->failure;
        } else if (type >= v2::ControlAreasFirst && type <= v2::ControlAreasLast) {
            const ControlAreaEntry& entry = kControlAreas[type - v2::ControlAreasFirst];
            if (!a.checkSections[entry.checkType].LoadSubBlock(type, count, size, block, position))
                VLogStream(VLOG_ERROR) << entry.failure;
        } else if (type == v2::CheckSections) {
            if (!checkWork.LoadSubBlock(type, count, size, block, position))
                VLogStream(VLOG_ERROR) << L"Чтение списка контрольных участков не удалось.";
            SplitCheckSections(a, checkWork);
        } else if (type == v2::Pickets) {
            if (!pickets.LoadSubBlock(type, count, size, block, position))
                VLogStream(VLOG_ERROR) << L"Чтение пикетов не удалось.";
        } else {
            VLogStream(VLOG_ERROR) << L"Пропущен параметр с кодом " << Hex(type) << L": " << std::to_wstring(count)
                                   << L" записей, " << std::to_wstring(size) << L" байт.";
            // Unknown types are passed over by their size, which must fit in what remains after
            // the position.
            if (size > block.Remaining(position)) {
                LogUnexpectedEnd(L"пропускаемый параметр", position);
                return false;
            }
            position += size;
        }
    }
}

}  // namespace

bool VAprinfo::LoadOldFormatV2(const VDataBlock& block, uint64_t& position)
{
    // Debug lines are on when the DEBUG_APRINFO_READ option is above zero.
    return LoadOldFormatV2(block, position, DEBUG_APRINFO_READ::Instance().value > 0);
}

bool VAprinfo::LoadOldFormatV2(const VDataBlock& block, uint64_t& position, bool debugLines)
{
    // Only the result is returned; unlike LoadOldFormatV1 this does not set isLoaded or message.
    try {
        return ReadVersion2(*this, block, position, debugLines);
    } catch (const std::exception& e) {
        VLogStream(VLOG_ERROR) << L"Чтение априорной информации старого формата прервано: " << e.what();
        return false;
    }
}
