// The ride events of the position analyser: what changed at the current
// frame becomes a message of its queue, in a fixed order, and the frame
// stream's irregularities go to the program log.

#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>

#include "baselib/log.h"
#include "baselib/speeds.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/ridecontrol/positionanalyser.h"

namespace {

// The eight switch and butt-strap marks (flags 7 to 14), reported only when
// the ride asks for them, then the six plain marks (flags 1 to 6).
const wchar_t* const kSwitchMarks[] = {
    L"Стрелка левая (остряк)",          L"Стрелка правая (остряк)",         L"Стрелка левая (остряк, ппр)",
    L"Стрелка правая (остряк, ппр)",    L"Стрелка левая (крестовина, ппр)", L"Стрелка правая (крестовина, ппр)",
    L"Накладка левая (ппр)",            L"Накладка правая (ппр)",
};
// Switch mark i is read from flag kFirstSwitchMark + i, so the eight texts cover flags 7 to 14 of
// the frame's marks.
constexpr size_t kFirstSwitchMark = 7;
const wchar_t* const kPlainMarks[] = {L"Мост", L"Радар", L"Станция", L"Стрелка", L"Пикет", L"Км. столб"};
// Plain mark i is read from flag 1 + i, so flag 0 is never reported here.
constexpr size_t kFirstPlainMark = 1;

// A number as the wide stream writes it by default (six significant
// digits), in the classic locale.
template <class T>
std::wstring Num(T value)
{
    std::wostringstream out;
    // The classic locale keeps the decimal point a dot and adds no digit grouping, whatever the
    // global locale is. With the default format, 1234567.0 prints as 1.23457e+06.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Copies into an existing text, so that a text of the same length or shorter
// as the one before reuses its room.
void AssignText(std::wstring& to, const std::wstring& from)
{
    // When the texts are equal nothing is written. A longer source may still reallocate.
    if (to != from)
        to.assign(from);
}

void LogAt(int level, const std::wstring& text) { VLog::Instance().Write(VLogRecord(text, level)); }

// The text of an alignment value: the value and " [*]" when it is marked
// corrupt.
std::wstring AlignmentText(const VFloatSlot& slot)
{
    // For example, value -12.5 marked corrupt gives "-12.5 [*]".
    return Num(slot.value) + (slot.corrupt ? L" [*]" : L"");
}

}  // namespace

std::wstring GetSpalaTypeText(int type)
{
    switch (type) {
    case 0:
        return L"ж/б";
    case 1:
        return L"ж/б до 96 г.";
    case 2:
        return L"дерево";
    default:
        return L"не указано";
    }
}

void VPositionAnalyser::Event(int kind, const std::wstring& text)
{
    // Every message carries the way coordinate of the frame Current() shows, not the coordinate
    // where the change began.
    VMvMessageData m(kind, text, Current().wayCoord);
    messages_.PushMove(m);
}

void VPositionAnalyser::MakeEvents(const VAprinfo& aprinfo, bool switchMarks)
{
    // Without a held frame nothing is compared and the queue is left untouched.
    if (!hasCurrent_)
        return;
    const VMvParameter& f = Current();
    const VKeptFrame& p = previous_;

    // This call order fixes the order of messages in the queue: logs, then the frame's marks, the
    // RFID tag, place, value and curve events.
    MakeFrameLogs();

    // The frame's own marks.
    if (switchMarks)
        for (size_t i = 0; i < std::size(kSwitchMarks); ++i)
            if (f.marks[kFirstSwitchMark + i])
                Event(kMessageMark, kSwitchMarks[i]);
    // The plain marks are reported on every frame that carries them, whether or not switchMarks is
    // set.
    for (size_t i = 0; i < std::size(kPlainMarks); ++i)
        if (f.marks[kFirstPlainMark + i])
            Event(kMessageMark, kPlainMarks[i]);
    // A tag is announced only when it is non-zero and differs from the previous frame's tag. For
    // tags 0x1A, 0x1A, 0, 0x1A it is announced on the first and the fourth frame.
    if (f.rfidTag != 0 && f.rfidTag != p.rfidTag) {
        wchar_t text[32];
        // %08X pads to eight hex digits, so tag 0xAB gives "RFID 0x000000AB". The 15 characters
        // and terminator fit the 32-character buffer.
        std::swprintf(text, std::size(text), L"RFID 0x%08X", static_cast<unsigned>(f.rfidTag));
        Event(kMessageMark, text);
    }

    // Place events compare against announced_, not the previous frame, so each change is reported
    // once until the place changes again.
    MakePlaceEvents();
    MakeValueEvents(aprinfo);
    MakeCurveEvents(aprinfo);

    if (hasPrevious_) {
        // The difference is the wayPassed step minus the absCoord step, both taken as absolute
        // values. For wayPassed 100 to 101.5 and absCoord 500 to 500.25, it is 1.5 - 0.25 = 1.25,
        // which is over 1 and is logged.
        const double difference = std::fabs(f.wayPassed - p.wayPassed) - std::fabs(f.absCoord - p.absCoord);
        if (std::fabs(difference) > 1.0)
            LogAt(VLOG_ERROR, L"Разница в шаге по wayPassed и absCoord " + Num(difference) + L" в точке " +
                                  Num(f.correctedAbsCoord));
    }
}

void VPositionAnalyser::MakeFrameLogs()
{
    // With no previous frame the kept fields are those of an empty record, so no comparison is
    // made.
    if (!hasPrevious_)
        return;
    const VMvParameter& f = Current();
    const VKeptFrame& p = previous_;
    // Frame number 0 is exempt from the check. Previous 41 followed by 44 logs "Кадр #44 после
    // #41".
    if (f.frameNumber != 0 && f.frameNumber != p.frameNumber + 1)
        LogAt(VLOG_WARN, L"Кадр #" + std::to_wstring(f.frameNumber) + L" после #" + std::to_wstring(p.frameNumber));

    auto signChange = [&](const wchar_t* start, const VFloatSlot& before, const VFloatSlot& now) {
        const double product = static_cast<double>(before.value) * static_cast<double>(now.value);
        // A negative product means the two values have opposite signs, and the size limit ignores
        // small swings around zero. For example, -15 then 20 gives -300 and is logged, while -5
        // then 30 gives -150 and is not.
        if (product < 0 && std::fabs(product) > 200)
            LogAt(VLOG_WARN, start + Num(f.correctedAbsCoord) + L" [" + std::to_wstring(f.dpp) + L"]: " +
                                 AlignmentText(before) + L" --> " + AlignmentText(now));
    };
    signChange(L"Смена знака левой рихтовки в точке ", p.richLeft, f.richLeft);
    if (!p.richRight.corrupt && f.richRight.corrupt)
        signChange(L"Смена знака правой рихтовки в точке ", p.richRight, f.richRight);
}

void VPositionAnalyser::MakePlaceEvents()
{
    const VPositionInfo& i = info_;
    Announced& a = announced_;

    // A change of direction name alone does not announce anything; the name is stored only
    // together with the code or the way name.
    if (i.dirCode != a.dirCode || i.wayName != a.wayName) {
        Event(kMessageNotice, L"Направление: " + i.dirName + L" (" + i.dirCode + L"-" + i.wayName + L")");
        AssignText(a.dirCode, i.dirCode);
        AssignText(a.dirName, i.dirName);
        AssignText(a.wayName, i.wayName);
    }
    if (i.pchText != a.pchText) {
        Event(kMessageNotice, L"Дистанция: " + i.pchText + L" (" + i.pchName + L")");
        AssignText(a.pchText, i.pchText);
        AssignText(a.pchName, i.pchName);
    }
    if (i.stationCode != a.stationCode || i.stationText != a.stationText) {
        const int s = i.stationCode;
        const int l = a.stationCode;
        // Here s is the current station code and l the last announced one; 0 means a stretch.
        // Entering a station from a stretch prints only its name and code.
        if (s != 0 && l == 0) {
            Event(kMessageNotice, i.stationText + L" (" + std::to_wstring(s) + L")");
        } else if (s == 0 && l == 0) {
            if (!a.stationText.empty())
                Event(kMessageNotice, L"Перегон: " + a.stationText + L" - конец");
            if (!i.stationText.empty())
                Event(kMessageNotice, L"Перегон: " + i.stationText);
        } else if (s != 0 && l != 0) {
            Event(kMessageNotice, a.stationText + L" (" + std::to_wstring(l) + L") - конец");
            Event(kMessageNotice, i.stationText + L" (" + std::to_wstring(s) + L")");
        } else {
            Event(kMessageNotice, a.stationText + L" (" + std::to_wstring(l) + L") - конец");
        }
        a.stationCode = s;
        AssignText(a.stationText, i.stationText);
    }

    auto weldedRail = [this](const wchar_t* start, bool on, const std::wstring& num, bool& lastOn,
                             std::wstring& lastNum) {
        // Nothing is reported while the state is unchanged and, when on, the number is unchanged
        // too. A new number while on reports only the new start, not the old end.
        if (on == lastOn && (!on || num == lastNum))
            return;
        if (!on)
            Event(kMessageNotice, start + lastNum + L" - конец");
        else
            Event(kMessageNotice, start + num + L" - начало");
        lastOn = on;
        AssignText(lastNum, num);
    };
    weldedRail(L"Плеть левая ", i.weldedRailLeft, i.weldedRailLeftNum, a.weldedRailLeft, a.weldedRailLeftNum);
    weldedRail(L"Плеть правая ", i.weldedRailRight, i.weldedRailRightNum, a.weldedRailRight, a.weldedRailRightNum);

    // Only the kind is compared, so a speed change under the same kind is not announced. The speed
    // is stored so the end message shows the speed that was announced.
    if (i.testRunKind != a.testRunKind) {
        if (!a.testRunKind.empty())
            Event(kMessageNotice,
                  L"Обкатка (" + a.testRunKind + L", " + VSpeed(a.testRunSpeed).ToString() + L") - конец");
        if (!i.testRunKind.empty())
            Event(kMessageNotice,
                  L"Обкатка (" + i.testRunKind + L", " + VSpeed(i.testRunSpeed).ToString() + L") - начало");
        AssignText(a.testRunKind, i.testRunKind);
        a.testRunSpeed = i.testRunSpeed;
    }

    if (i.wayClassText != a.wayClassText) {
        Event(kMessageNotice, L"Класс пути: " + i.wayClassText);
        AssignText(a.wayClassText, i.wayClassText);
    }
    if (i.waySpecText != a.waySpecText) {
        Event(kMessageNotice, L"Специализация пути: " + i.waySpecText);
        AssignText(a.waySpecText, i.waySpecText);
    }
}

void VPositionAnalyser::MakeValueEvents(const VAprinfo& aprinfo)
{
    const VMvParameter& f = Current();
    const VKeptFrame& p = previous_;

    // A length other than 1000 is announced, truncated by the cast. For km 512 with length 987.6
    // the message is "Километр 512: 987 м".
    if (f.wayCoord.km != p.wayCoord.km) {
        // A kilometre the list lacks has no length to tell.
        try {
            const int length = static_cast<int>(aprinfo.GetKmLength(f.wayCoord.km));
            if (length != 1000)
                Event(kMessageNotice, L"Километр " + std::to_wstring(f.wayCoord.km) + L": " + std::to_wstring(length) +
                                          L" м");
        } catch (const std::exception&) {
            // An unknown kilometre goes only to the log, and no message is queued.
            LogAt(VLOG_WARN, L"Километр " + std::to_wstring(f.wayCoord.km) + L": длина не известна");
        }
    }
    if (f.orderSpeeds != p.orderSpeeds)
        Event(kMessageNotice, L"Скорость по приказу " + f.orderSpeeds.ToCompactString());
    if (f.tempSpeeds != p.tempSpeeds)
        Event(kMessageNotice, f.tempSpeeds.empty() ? std::wstring(L"Врем. огр. скорости - конец")
                                                   : L"Врем. огр. скорости " + f.tempSpeeds.ToCompactString());
    if (f.normWidth != p.normWidth)
        Event(kMessageNotice, L"Норма ШК " + Num(f.normWidth));
    // A change of the level norm is not announced on a frame in a passport level transition.
    if (f.normLevel != p.normLevel && !f.passportLevelTransition)
        Event(kMessageNotice, L"Норма возвышения " + Num(f.normLevel));
    if (f.spalaType != p.spalaType)
        Event(kMessageNotice, L"Тип шпал: " + GetSpalaTypeText(f.spalaType));

    // The states are 0 none, 1 the object and 2 its protection zone. The sequence 0, 2, 1, 2, 0
    // gives zone start, "Мост (120 м)" (for a 120 m bridge), "Мост - конец" and "Мост - охр.зона -
    // конец". Going from 1 to 2 reports only the object's end, not a new zone start.
    auto object = [this](int before, int now, int32_t length, const wchar_t* name, const wchar_t* zoneStart) {
        if (before == now)
            return;
        if (now == 1)
            Event(kMessageNotice, std::wstring(name) + L" (" + std::to_wstring(length) + L" м)");
        else if (now == 2 && before == 0)
            Event(kMessageNotice, std::wstring(name) + zoneStart);
        else if (before == 1)
            Event(kMessageNotice, std::wstring(name) + L" - конец");
        else if (before == 2 && now == 0)
            Event(kMessageNotice, std::wstring(name) + L" - охр.зона - конец");
    };
    object(p.bridge, f.bridge, f.bridgeLength, L"Мост", L" - охр.зона");
    object(p.tunnel, f.tunnel, f.tunnelLength, L"Тоннель", L" - охр.зона - начало");
}

void VPositionAnalyser::MakeCurveEvents(const VAprinfo& aprinfo)
{
    const VMvParameter& f = Current();
    const VKeptFrame& p = previous_;
    // Every a-priori look-up for the current frame uses its corrected absolute coordinate.
    const double x = f.correctedAbsCoord;

    auto curveStart = [&] {
        const int32_t orientation = aprinfo.GetCurveOrientation(x);
        const double radius = aprinfo.GetPassportRadius(x);
        // A curve start is reported only when both orientation and radius are known. The radius is
        // truncated, so orientation -1 and radius 650.8 give "Кривая (Лв, 650R)".
        if (orientation != 0 && radius != 0)
            Event(kMessageNotice, std::wstring(L"Кривая (") + (orientation < 0 ? L"Лв, " : L"Пр, ") +
                                      std::to_wstring(static_cast<int64_t>(radius)) + L"R)");
    };
    const int a = p.passportPlanElement;
    const int b = f.passportPlanElement;
    if (b == 2 && a == 1)
        curveStart();
    if (b == 1 && a == 2)
        Event(kMessageNotice, L"Кривая - конец");
    // Leaving element 3 for 0, 1 or 2 ends the radius. Entering 3 from any other element prints
    // the circular part's details.
    if (a == 3 && (b == 0 || b == 1 || b == 2))
        Event(kMessageNotice, L"Радиус - конец");
    if (b == 3 && a != 3) {
        try {
            const VAprinfoPlanRadius& element = aprinfo.GetCircularPart(x);
            std::wstring text = L"Радиус (R" + Num(element.radius);
            // The gauge is added only above 1520 and the wear only when positive. Radius 400,
            // width 1530 and wear 0 give "Радиус (R400/ШК1530)".
            if (element.width > 1520)
                text += L"/ШК" + Num(element.width);
            if (element.wear > 0)
                text += L"/Изн" + Num(element.wear);
            Event(kMessageNotice, text + L")");
        } catch (const std::exception&) {
            // Unlike an unknown kilometre, missing circular-part data is reported to the operator
            // as a message.
            Event(kMessageNotice, L"Радиус (информация не доступна)");
        }
    }
    if (a == 2 && b == 2) {
        const int64_t before = aprinfo.GetCurveId(p.correctedAbsCoord);
        const int64_t now = aprinfo.GetCurveId(x);
        // Two consecutive curve frames whose curve identifiers differ and are known mean one curve
        // directly follows another, so the end of the first and the start of the next are both
        // announced.
        if (before != 0 && now > 0 && before != now) {
            Event(kMessageNotice, L"Кривая - конец");
            curveStart();
        }
    }

    const int levelBefore = p.passportLevelElement;
    const int levelNow = f.passportLevelElement;
    // The level value at the coordinate is printed only on entry into element 3. Leaving it prints
    // the end without a value.
    if (levelNow == 3 && levelBefore != 3)
        Event(kMessageNotice, L"Возвышение в кривой " + Num(aprinfo.GetZLValue(x)) + L" мм");
    else if (levelBefore == 3 && levelNow != 3)
        Event(kMessageNotice, L"Возвышение в кривой - конец");

    // The reference thread for straights is announced whenever it differs from the previous
    // frame's.
    if (f.straightThread != p.straightThread)
        Event(kMessageNotice, L"Рихт. нить в прямых: " + GetSideName(f.straightThread));
}
