/*
 * Tests for the events the analyser emits as messages while a ride passes through known places on
 * a built way. The Events fixture runs one frame through the per-frame steps, lets a test edit the
 * frame after the look-ups and before MakeEvents, hands the frame over without its record, and
 * drains the queue into a list of texts. The way puts stations, stretches, two adjoining test
 * runs, a level curve and one longer kilometre at fixed coordinates, so stepping across them
 * yields known texts in a known order. Only filters those texts by prefix, and irregularities in
 * the frame stream are checked in a log capture instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/ridecontrol/positionanalyser.h"

namespace positionevents_test {

namespace {

using Edit = std::function<void(VMvParameter&)>;

template <class T>
T Rec(double base, double end)
{
    // Only base and end are set; every other field keeps its default.
    T r;
    r.base = base;
    r.end = end;
    return r;
}

VAprinfoPntRecord Point(double base, double end, const wchar_t* name, int code)
{
    auto r = Rec<VAprinfoPntRecord>(base, end);
    r.name = r.nameReverse = name;
    r.code = code;
    // A non-zero code marks the point as present; in the tests the coded points are announced as
    // stations and the code-0 ones as stretches.
    r.isThere = code != 0;
    return r;
}

VAprinfoTestrunRecord TestRun(double base, double end, int machine, int speed)
{
    auto r = Rec<VAprinfoTestrunRecord>(base, end);
    r.isThere = true;
    r.machine = machine;
    // The same speed is used for both values of the pair.
    r.spd = VSpeeds(VSpeed(speed), VSpeed(speed));
    return r;
}

// Kilometres 10 to 14 from 0, kilometre 12 of 1001 m. A stretch, two
// stations one after the other, two stretches; a test run replaced by
// another at 2000; a level zero line of a curve over [3000, 3500).
VAprinfo MakeEventsWay()
{
    VAprinfo a = testing_support::MakeWay(10, 5);
    a.dirCode = L"11201";
    a.dirName = L"Москва - Тверь";
    a.wayName = L"1";
    // The third record is kilometre 12, spanning 2000 to 3001, so kilometre 13 begins at 3001.
    a.kmList.records[2].len = 1001;
    a.pntList.Add(Point(0, 1000, L"Тверь - Южная", 0));
    a.pntList.Add(Point(1000, 1500, L"Южная", 2001));
    a.pntList.Add(Point(1500, 2000, L"Северная", 2002));
    a.pntList.Add(Point(2000, 3000, L"Северная - Клин", 0));
    a.pntList.Add(Point(3000, 5000, L"Клин - Москва", 0));
    a.testrunList.Add(TestRun(1000, 2000, 1, 40));
    // The second run begins exactly where the first ends, at 2000.
    a.testrunList.Add(TestRun(2000, 2500, 2, 25));
    auto zl = Rec<VAprinfoZLRecord>(3000, 3500);
    // This level line yields the 85 mm curve-level message at 3100 and its end at 3600.
    zl.zlType = 3;
    zl.value_base = zl.value_end = 85;
    a.crvPassport.zlLevelList.Add(zl);
    return a;
}

class Events : public ::testing::Test {
protected:
    VAprinfo way = MakeEventsWay();
    VPositionAnalyser analyser;
    // Frame counter, advanced once per Step; a test may set it to force a gap in frame numbers.
    int32_t number = 0;

    // One frame at x through the per-frame steps; edit changes the frame
    // after its look-ups. The messages' texts, the queue emptied.
    std::vector<std::wstring> Step(double x, const Edit& edit = {}, bool switchMarks = true)
    {
        auto f = std::make_shared<VMvParameter>();
        // Everything starts equal to x, so the path sensor's step equals the coordinate step
        // unless an edit changes it.
        f->absCoord = f->boundAbsCoord = f->correctedAbsCoord = x;
        f->wayPassed = x;
        // The way coordinate is taken from the way itself, so kilometre events match its records.
        f->wayCoord = way.GetRealCoord(x);
        f->speed = 60;
        f->frameNumber = ++number;
        analyser.KeepPreviousFrame();
        analyser.SetFrame(f);
        analyser.ComputeDirections();
        analyser.UpdatePositionTexts(way);
        // The edit runs after the look-ups, so the fields it sets reach MakeEvents as given.
        if (edit)
            edit(*f);
        analyser.MakeEvents(way, switchMarks);
        // As the ride hands over most frames: only the fields that the next
        // frame is compared with are kept.
        analyser.HandOverFrame(false);
        std::vector<std::wstring> texts;
        // The queue is drained here, so each Step returns only its own frame's messages.
        for (; !analyser.Messages().Empty(); analyser.Messages().Pop())
            texts.push_back(analyser.Messages().Front().text);
        return texts;
    }

    // The texts that start with one of the prefixes.
    static std::vector<std::wstring> Only(const std::vector<std::wstring>& texts,
                                          std::initializer_list<const wchar_t*> prefixes)
    {
        std::vector<std::wstring> out;
        for (const std::wstring& t : texts)
            for (const wchar_t* prefix : prefixes)
                if (t.rfind(prefix, 0) == 0) {
                    out.push_back(t);
                    break;
                }
        return out;
    }
};

using Texts = std::vector<std::wstring>;

}  // namespace

TEST_F(Events, FirstFrameAnnouncesThePlaceAndNothingRepeats)
{
    const Texts first = Step(100);
    // The sleeper type and reference thread differ from a frame's initial
    // values; the empty speeds and the kilometre of 1000 m do not count.
    EXPECT_EQ(first, (Texts{L"Направление: Москва - Тверь (11201-1)",
                            L"Дистанция: ПЧ-0 (Выход за пределы направления)", L"Перегон: Тверь - Южная",
                            L"Класс пути: Не задан", L"Специализация пути: Не задана", L"Тип шпал: ж/б",
                            L"Рихт. нить в прямых: правая"}));
    // Staying within the same records produces no further messages.
    for (double x : {101.0, 150.0, 400.0})
        EXPECT_TRUE(Step(x).empty()) << x;
}

TEST_F(Events, StationsAndStretchesInOrder)
{
    Step(100);
    const auto places = {L"Ст. ", L"Перегон"};
    EXPECT_EQ(Only(Step(1200), places), (Texts{L"Ст. Южная (2001)"}));
    // When one station follows another, the first one's end comes before the next one's start.
    EXPECT_EQ(Only(Step(1700), places), (Texts{L"Ст. Южная (2001) - конец", L"Ст. Северная (2002)"}));
    EXPECT_EQ(Only(Step(2600), places), (Texts{L"Ст. Северная (2002) - конец"}));
    // Leaving the stretch, entering the next one and entering the level curve all happen in this
    // one frame, in that order.
    EXPECT_EQ(Step(3100), (Texts{L"Перегон: Северная - Клин - конец", L"Перегон: Клин - Москва",
                                 L"Возвышение в кривой 85 мм"}));
    EXPECT_EQ(Step(3600), (Texts{L"Возвышение в кривой - конец"}));
}

TEST_F(Events, TestRunReplacedEndsBeforeTheNewBegins)
{
    Step(900);
    EXPECT_EQ(Only(Step(1100), {L"Обкатка"}), (Texts{L"Обкатка (ВПО, 40) - начало"}));
    // At the shared boundary, the first run's end is told before the second run's start, each with
    // its own speed.
    EXPECT_EQ(Only(Step(2100), {L"Обкатка"}), (Texts{L"Обкатка (ВПО, 40) - конец", L"Обкатка (ВПО или ВПР, 25) - начало"}));
    EXPECT_EQ(Only(Step(2600), {L"Обкатка"}), (Texts{L"Обкатка (ВПО или ВПР, 25) - конец"}));
}

TEST_F(Events, KilometreLengthsAndRfid)
{
    Step(1990);
    // Crossing from 1990 to 2010 enters kilometre 12, whose 1001 m length is told.
    EXPECT_EQ(Only(Step(2010), {L"Километр"}), (Texts{L"Километр 12: 1001 м"}));
    EXPECT_TRUE(Only(Step(3010), {L"Километр"}).empty());  // 1000 m
    const Edit tag = [](VMvParameter& f) { f.rfidTag = 17; };
    // The tag is written as eight hex digits; repeating the same tag on the next frame tells
    // nothing, while a different one is told again.
    EXPECT_EQ(Step(3011, tag), (Texts{L"RFID 0x00000011"}));
    EXPECT_TRUE(Step(3012, tag).empty());
    EXPECT_EQ(Step(3013, [](VMvParameter& f) { f.rfidTag = 0xABCDEF01; }), (Texts{L"RFID 0xABCDEF01"}));
}

TEST_F(Events, MarksWithAndWithoutTheSwitchMarks)
{
    Step(100);
    const Edit all = [](VMvParameter& f) {
        // Sets mark indices 1 through 14 on the frame.
        for (size_t i = 1; i <= 14; ++i)
            f.marks[i] = true;
    };
    const Texts plain = {L"Мост", L"Радар", L"Станция", L"Стрелка", L"Пикет", L"Км. столб"};
    EXPECT_EQ(Step(101, all, false), plain);
    Texts every = {L"Стрелка левая (остряк)",          L"Стрелка правая (остряк)",
                   L"Стрелка левая (остряк, ппр)",     L"Стрелка правая (остряк, ппр)",
                   L"Стрелка левая (крестовина, ппр)", L"Стрелка правая (крестовина, ппр)",
                   L"Накладка левая (ппр)",            L"Накладка правая (ппр)"};
    every.insert(every.end(), plain.begin(), plain.end());
    // With switch marks on, eight switch and plate texts come before the six plain marks.
    EXPECT_EQ(Step(102, all, true), every);
}

TEST_F(Events, BridgeAndTunnelStates)
{
    struct Case {
        int before;
        int after;
        Texts bridge;
        Texts tunnel;
    };
    // Worked states: 0 or 2 to 1 starts the object with its length, 1 to 2 or 0 ends it, 0 to 2
    // enters the protective zone, 2 to 0 leaves it, and 1 to 1 tells nothing. The bridge's zone
    // start has no start suffix, unlike the tunnel's.
    const Case cases[] = {
        {0, 1, {L"Мост (25 м)"}, {L"Тоннель (25 м)"}},
        {2, 1, {L"Мост (25 м)"}, {L"Тоннель (25 м)"}},
        {1, 2, {L"Мост - конец"}, {L"Тоннель - конец"}},
        {0, 2, {L"Мост - охр.зона"}, {L"Тоннель - охр.зона - начало"}},
        {2, 0, {L"Мост - охр.зона - конец"}, {L"Тоннель - охр.зона - конец"}},
        {1, 0, {L"Мост - конец"}, {L"Тоннель - конец"}},
        {1, 1, {}, {}},
    };
    double x = 100;
    Step(x);
    for (const Case& c : cases) {
        // One Step sets the before state and the next sets the after state, one metre apart, so
        // only that transition is compared.
        Step(++x, [&c](VMvParameter& f) { f.bridge = c.before; });
        EXPECT_EQ(Step(++x, [&c](VMvParameter& f) {
                      f.bridge = c.after;
                      f.bridgeLength = 25;
                  }),
                  c.bridge)
            << c.before << c.after;
        Step(++x, [&c](VMvParameter& f) { f.tunnel = c.before; });
        EXPECT_EQ(Step(++x, [&c](VMvParameter& f) {
                      f.tunnel = c.after;
                      f.tunnelLength = 25;
                  }),
                  c.tunnel)
            << c.before << c.after;
    }
}

TEST_F(Events, ValuesThatChange)
{
    Step(100);
    // Each value differs from a frame's initial one, so each is told once.
    EXPECT_EQ(Step(101,
                   [](VMvParameter& f) {
                       f.orderSpeeds = VSpeeds(120, 80);
                       f.tempSpeeds = VSpeeds(60, 60);
                       f.normWidth = 1530;
                       f.normLevel = 15;
                       f.spalaType = 2;
                       f.straightThread = -1;
                   }),
              (Texts{L"Скорость по приказу 120/80", L"Врем. огр. скорости 60/60", L"Норма ШК 1530",
                     L"Норма возвышения 15", L"Тип шпал: дерево", L"Рихт. нить в прямых: левая"}));
    // The temporary speeds end; a level norm inside a curve is not told.
    EXPECT_EQ(Step(102,
                   [](VMvParameter& f) {
                       f.orderSpeeds = VSpeeds(120, 80);
                       f.normWidth = 1530;
                       f.normLevel = 20;
                       f.passportLevelTransition = true;
                       f.spalaType = 2;
                       f.straightThread = -1;
                   }),
              (Texts{L"Врем. огр. скорости - конец"}));
    // Types 7 and -1 both fall back to the same unknown-type text.
    for (auto [type, text] : {std::pair{0, L"ж/б"}, {1, L"ж/б до 96 г."}, {2, L"дерево"}, {7, L"не указано"},
                              {-1, L"не указано"}})
        EXPECT_EQ(GetSpalaTypeText(type), text);
}

TEST_F(Events, CurveStates)
{
    Step(100);
    // Builds an edit that sets the passport plan element state on the frame.
    const auto plan = [](int state) { return [state](VMvParameter& f) { f.passportPlanElement = state; }; };
    Step(101, plan(1));
    // No passport curve here: no orientation, no start text.
    EXPECT_TRUE(Step(102, plan(2)).empty());
    // Even without a passport curve, going from state 2 back to 1 tells the curve's end.
    EXPECT_EQ(Step(103, plan(1)), (Texts{L"Кривая - конец"}));
    Step(104, plan(2));
    // A circular part that cannot be read.
    EXPECT_EQ(Step(105, plan(3)), (Texts{L"Радиус (информация не доступна)"}));
    EXPECT_TRUE(Step(106, plan(3)).empty());
    EXPECT_EQ(Step(107, plan(2)), (Texts{L"Радиус - конец"}));
    EXPECT_TRUE(Step(108, plan(2)).empty());
}

TEST_F(Events, PassportCurvesAndTheirRadii)
{
    // Each curve gets labels at its base, 50 m in, 50 m before the end, and the end, plus a single
    // radius part.
    auto curve = [](double base, double end, int64_t id, int orientation, double radius, double width, double wear) {
        auto c = Rec<VAprinfoPlanCurve>(base, end);
        c.isThere = true;
        c.id = id;
        c.orientation = orientation;
        for (double at : {base, base + 50, end - 50, end}) {
            VAprinfoCrvLabel label;
            label.coord = at;
            c.labels.push_back(label);
        }
        VAprinfoPlanRadius part;
        part.radius = radius;
        part.width = width;
        part.wear = wear;
        c.radius.push_back(part);
        return c;
    };
    way.crvPassport.curvePlanList.Add(curve(4000, 4300, 7, -1, 650, 1530, 4));
    way.crvPassport.curvePlanList.Add(curve(4300, 4600, 8, 1, 800, 1520, 0));
    const auto plan = [](int state) { return [state](VMvParameter& f) { f.passportPlanElement = state; }; };
    const auto curves = {L"Кривая", L"Радиус"};
    Step(3990);
    EXPECT_TRUE(Only(Step(4020, plan(1)), curves).empty());
    // State 2 inside the first curve names its orientation and radius: -1 appears as left, 650 as
    // 650R.
    EXPECT_EQ(Only(Step(4100, plan(2)), curves), (Texts{L"Кривая (Лв, 650R)"}));
    EXPECT_EQ(Only(Step(4150, plan(3)), curves), (Texts{L"Радиус (R650/ШК1530/Изн4)"}));
    EXPECT_EQ(Only(Step(4200, plan(2)), curves), (Texts{L"Радиус - конец"}));
    // From one curve straight into the next.
    EXPECT_EQ(Only(Step(4400, plan(2)), curves), (Texts{L"Кривая - конец", L"Кривая (Пр, 800R)"}));
    // The second curve's radius text shows only R800, without the width and wear the first curve's
    // shows.
    EXPECT_EQ(Only(Step(4410, plan(3)), curves), (Texts{L"Радиус (R800)"}));
}

TEST_F(Events, FrameStreamIrregularitiesGoToTheLog)
{
    testing_support::LogCapture log;
    Step(100);
    // The next Step numbers its frame 12 right after frame 1, which triggers the warning; the
    // frame after it, 13, does not.
    number = 11;
    Step(101);  // frame 12 after 1
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Кадр #12 после #1"));
    Step(102);
    EXPECT_EQ(log.Count(VLOG_WARN, L"Кадр #"), 1u);

    // The left alignment changes sign strongly; the right only when its
    // flag is set on this frame and was clear on the last.
    Step(103, [](VMvParameter& f) {
        f.richLeft.value = 20;
        f.richLeft.corrupt = false;
        f.richRight.value = 20;
        f.richRight.corrupt = false;
    });
    Step(104, [](VMvParameter& f) {
        f.richLeft.value = -15;
        f.richLeft.corrupt = true;
        f.richRight.value = -15;
        f.richRight.corrupt = true;
    });
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Смена знака левой рихтовки в точке 104 [0]: 20 --> -15 [*]"));
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Смена знака правой рихтовки в точке 104 [0]: 20 --> -15 [*]"));
    Step(105, [](VMvParameter& f) {
        f.richLeft.value = 10;
        f.richLeft.corrupt = false;
        f.richRight.value = 10;
    });
    // The counts fit the product of the last two left values compared with -200: 20 × -15 = -300
    // is logged, -15 × 10 = -150 is not. Then 10 × -20 = -200 is not logged either, while -20 ×
    // 10.1 = -202 is.
    EXPECT_EQ(log.Count(VLOG_WARN, L"Смена знака левой"), 1u);  // 150 is not beyond 200
    EXPECT_EQ(log.Count(VLOG_WARN, L"Смена знака правой"), 1u);
    Step(105.5, [](VMvParameter& f) { f.richLeft.value = -20; });  // exactly 200
    EXPECT_EQ(log.Count(VLOG_WARN, L"Смена знака левой"), 1u);
    Step(105.75, [](VMvParameter& f) { f.richLeft.value = 10.1f; });  // just beyond
    EXPECT_EQ(log.Count(VLOG_WARN, L"Смена знака левой"), 2u);

    // The path sensor's step against the coordinate's.
    Step(106, [](VMvParameter& f) { f.wayPassed = 107.5; });
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Разница в шаге по wayPassed и absCoord 1.5 в точке 106"));
    Step(107, [](VMvParameter& f) { f.wayPassed = 109.5; });
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Разница в шаге"), 1u);  // 2 m against 1 m: exactly 1 m more
}

}  // namespace positionevents_test
