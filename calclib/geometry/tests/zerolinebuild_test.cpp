/*
 * Tests VZeroLine end to end: picking repository point lists for a stretch, aligning them to it,
 * fitting automatic and repository variants through a traits object, choosing one variant by the
 * PASSPORT_PRIORITY option, merging break points with their tags, and running Build, including
 * fits that throw. StubTraits replaces the real editing step so the tests can count how many fits
 * of each kind run and force chosen fits to throw. One synthetic Stretch, a single 100 mm level
 * curve with direction values and pulse counts, feeds most fits. Fixture tests derive from
 * ZeroLineLogTest and read the log to see which source was used and which errors were reported.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/speeds.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/geometry/testing/zerolinetesting.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/geometry/zerolinetraits.h"

namespace zerolinebuild_test {

namespace {

using testing_support::ResetZeroLineOptions;
using testing_support::SampleCurve;
using testing_support::SetDetectOption;
using Points = std::deque<point_t>;

// Speeds and lengths passed unchanged to every fit and Build call below.
const VSpeeds SPEEDS(VSpeed(120), VSpeed(80));
const std::pair<double, double> LENGTHS(10, 10);

// Counts the editing calls; can be told to throw in chosen variants.
class StubTraits : public VZeroLineTraits {
public:
    // RuntimeError throws a std::runtime_error whose text "fit failed" a test looks for in the
    // log; Other throws an int, so only a catch-all in the caller can handle it.
    enum class Fault { None, RuntimeError, Other };

    // Variant 0 is counted as the automatic fit and any other value as a repository fit; the stub
    // never edits and always returns false.
    bool PostProcess(std::deque<point_t>&, const std::deque<point_t>&, const VSpeeds&, uint8_t variant) const override
    {
        ++(variant == 0 ? autoPostProcess : repositoryPostProcess);
        return false;
    }
    bool CheckAndEdit(std::deque<point_t>&, const std::deque<point_t>&, const VSpeeds&,
                      const std::deque<point_t>& passport, bool) const override
    {
        // An empty passport marks the automatic fit, a non-empty one a repository fit.
        ++(passport.empty() ? autoChecks : repositoryChecks);
        // A repository fit throws only when its passport starts at additionalMark, which tells the
        // two repositories apart by their first x, e.g. 1090 for the additional list against 1105
        // for the main one.
        const Fault fault = passport.empty() ? autoFault : (passport.front().x == additionalMark ? additionalFault : Fault::None);
        if (fault == Fault::RuntimeError)
            throw std::runtime_error("fit failed");
        if (fault == Fault::Other)
            throw 42;
        return false;
    }

    // Mutable so the const overrides can count.
    mutable std::atomic<int> autoChecks{0};
    mutable std::atomic<int> repositoryChecks{0};
    mutable std::atomic<int> autoPostProcess{0};
    mutable std::atomic<int> repositoryPostProcess{0};
    Fault autoFault = Fault::None;
    Fault additionalFault = Fault::None;
    // No stretch here has a point at x = -1, so by default no repository fit throws.
    double additionalMark = -1;
};

// A level curve of 0 -> 100 mm over 100 m, 400 m at 100 mm, down over 100 m,
// with 100 m of straight on each side; 1 m spacing.
const Points CURVE = {{1100, 0}, {1200, 100}, {1600, 100}, {1700, 0}};

// Sampled over 1000..1800 m at 1 m, with two further SampleCurve arguments used as given.
struct Stretch {
    Points measured = SampleCurve(CURVE, 1000, 1800, 1, 0.5, 7);
    Points directions;
    Points tags;
    Stretch()
    {
        for (const point_t& m : measured) {
            // Direction is 1 only strictly inside the curve, between 1100 and 1700, and 0 on the
            // straights and at the ends.
            directions.emplace_back(m.x, m.x > 1100 && m.x < 1700 ? 1.0 : 0.0);
            // Four pulses per metre plus 0.75, e.g. x = 1200 gives 800.75; the level-curve test
            // expects tag 800 there, so the fraction does not reach the break points.
            tags.emplace_back(m.x, 4 * (m.x - 1000) + 0.75);  // pulse counts
        }
    }
};

using testing_support::LogTextsSince;
using ZeroLineBuild = testing_support::ZeroLineLogTest;

// Each list gets a side from the sign of its inner values and a middle x; a list is picked when
// its middle lies in the marking range and its side matches the one asked for.
TEST_F(ZeroLineBuild, SelectRepositoryPoints)
{
    VZeroLine line;
    line.AddToMainRepository({{100, 0}, {150, 40}, {250, 40}, {300, 0}});      // side 1, middle 200
    line.AddToMainRepository({{400, 0}, {450, -30}, {550, -30}, {600, 0}});    // side -1, middle 500
    line.AddToMainRepository({{700, 0}, {750, 20}, {800, -20}, {900, 0}});     // mixed: side 0, middle 800
    const Points marking = {{200, 0}, {500, 0}};  // a closed range: both middles lie on its ends
    // The last argument is false here, so no validity message is expected.
    const Points positive = line.SelectRepositoryPoints(marking, 1, false);
    ASSERT_EQ(positive.size(), 4u);
    EXPECT_EQ(positive.front().x, 100);
    const Points negative = line.SelectRepositoryPoints(marking, -1, false);
    ASSERT_EQ(negative.size(), 4u);
    EXPECT_EQ(negative.front().x, 400);
    // A list with values of both signs is picked only for side 0.
    EXPECT_EQ(line.SelectRepositoryPoints({{700, 0}, {900, 0}}, 0, false).size(), 4u);

    // Lists of one side over a range are joined and sorted.
    const Points both = line.SelectRepositoryPoints({{0, 0}, {1000, 0}}, 1, false);
    // Over 0..1000 only the first list has side 1, so 4 points.
    EXPECT_EQ(both.size(), 4u);
    // A second positive list inside the range makes the selection join two lists: 8 points, in
    // nondecreasing x.
    line.AddToMainRepository({{350, 0}, {360, 10}, {370, 10}, {380, 0}});
    const Points joined = line.SelectRepositoryPoints({{0, 0}, {1000, 0}}, 1, false);
    ASSERT_EQ(joined.size(), 8u);
    for (size_t i = 1; i < joined.size(); ++i)
        EXPECT_LE(joined[i - 1].x, joined[i].x);
}

// With the last argument true, an unusable selection comes back empty and is reported in the log.
TEST_F(ZeroLineBuild, InvalidSelectionIsReported)
{
    const std::wstring main = L"Точки в основном репозитории не удовлетворяют необходимым условиям.";
    const std::wstring extra = L"Точки в дополнительном репозитории не удовлетворяют необходимым условиям.";
    VZeroLine line;
    // Three points are too few, so the selection fails.
    line.AddToMainRepository({{100, 0}, {150, 40}, {300, 0}});  // 3 points
    EXPECT_TRUE(line.SelectRepositoryPoints({{0, 0}, {400, 0}}, 1, true).empty());
    EXPECT_TRUE(WasLogged(main));  // no additional repository at all
    // This list lies at 900..1050, outside 0..400, so the additional repository contributes
    // nothing and its own message is logged.
    line.AddToAdditionalRepository({{900, 0}, {950, 40}, {1000, 40}, {1050, 0}});
    EXPECT_TRUE(line.SelectRepositoryPoints({{0, 0}, {400, 0}}, 1, true).empty());
    EXPECT_TRUE(WasLogged(extra));  // the main candidates were used all the same

    // A list whose last value is 5 instead of 0 is rejected even with the flag false.
    VZeroLine nonZeroEnd;
    nonZeroEnd.AddToMainRepository({{100, 0}, {150, 40}, {250, 40}, {300, 5}});
    EXPECT_TRUE(nonZeroEnd.SelectRepositoryPoints({{0, 0}, {400, 0}}, 1, false).empty());
}

// The marking is 1000..1400, 400 m long; a list no longer than that is moved whole, a longer one
// is rescaled.
TEST(ZeroLineAlign, ShiftOrMap)
{
    const Points marking = {{1000, 0}, {1400, 0}};
    // Inside the stretch: unchanged.
    Points inside = {{1050, 0}, {1350, 0}};
    AlignToStretch(inside, marking);
    EXPECT_EQ(inside.front().x, 1050);
    EXPECT_EQ(inside.back().x, 1350);
    // 300 m overhanging the end by 50 m: shifted back by 50 m, not stretched.
    Points overhang = {{1150, 0}, {1250, 10}, {1450, 0}};
    // The middle point 1250 moves with the rest to 1200.
    AlignToStretch(overhang, marking);
    EXPECT_EQ(overhang.front().x, 1100);
    EXPECT_EQ(overhang.back().x, 1400);
    // Overhanging the start by 30 m: the start end is nearer.
    Points early = {{970, 0}, {1270, 0}};
    AlignToStretch(early, marking);
    EXPECT_EQ(early.front().x, 1000);
    EXPECT_EQ(early.back().x, 1300);
    // 500 m over 400 m: mapped linearly.
    Points longer = {{950, 0}, {1200, 10}, {1450, 0}};
    // Mapped as x' = 1000 + (x - 950) * 400 / 500, so 1200 stays 1200 and 1450 goes to 1400.
    AlignToStretch(longer, marking);
    EXPECT_DOUBLE_EQ(longer.front().x, 1000);
    EXPECT_DOUBLE_EQ(longer[1].x, 1200);
    EXPECT_DOUBLE_EQ(longer.back().x, 1400);
    // A stretch of one point: every x goes there.
    Points onto = {{950, 0}, {1450, 0}};
    // A zero-length stretch collapses every x onto 1000.
    AlignToStretch(onto, {{1000, 0}, {1000, 0}});
    EXPECT_EQ(onto.front().x, 1000);
    EXPECT_EQ(onto.back().x, 1000);
}

// The main repository list lies within 5 m of CURVE with a 90 mm plateau; each fit must call
// CheckAndEdit and PostProcess exactly once.
TEST_F(ZeroLineBuild, StubTraitsGiveTwoFitsPerVariant)
{
    const Stretch s;
    auto traits = std::make_shared<StubTraits>();
    VZeroLine line(std::vector<VAprinfoPlanCurve>{}, traits);
    line.AddToMainRepository({{1105, 0}, {1195, 90}, {1605, 90}, {1695, 0}});
    const VZeroLineVariant automatic =
        line.FitAutomaticMarking(s.measured, s.measured, s.directions, {}, LENGTHS, SPEEDS, false);
    const VZeroLineVariant passport = line.FitRepository(s.measured, s.measured, s.directions, {}, SPEEDS, false, false);
    EXPECT_EQ(traits->autoChecks, 1);
    EXPECT_EQ(traits->autoPostProcess, 1);
    EXPECT_EQ(traits->repositoryChecks, 1);
    EXPECT_EQ(traits->repositoryPostProcess, 1);
    ASSERT_EQ(automatic.first.size(), 4u);
    ASSERT_EQ(passport.first.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(automatic.first[i].x, CURVE[i].x, 2) << i;
        EXPECT_NEAR(passport.first[i].x, CURVE[i].x, 2) << i;
    }
    // The repository fit's score is expected below 1.
    EXPECT_LT(passport.second, 1);

    // Empty inputs and an all-zero selection give empty variants.
    EXPECT_EQ(line.FitAutomaticMarking({}, s.measured, s.directions, {}, LENGTHS, SPEEDS, false).second, 0);
    // An empty second series gives a repository variant scored 0.
    EXPECT_EQ(line.FitRepository(s.measured, {}, s.directions, {}, SPEEDS, false, false).second, 0);
    // A repository list with all values 0 selects nothing, so the fit returns no points and a
    // score of DBL_MAX.
    VZeroLine flat(std::vector<VAprinfoPlanCurve>{}, traits);
    flat.AddToMainRepository({{1100, 0}, {1200, 0}, {1600, 0}, {1700, 0}});
    const VZeroLineVariant none = flat.FitRepository(s.measured, s.measured, s.directions, {}, SPEEDS, false, false);
    EXPECT_TRUE(none.first.empty());
    EXPECT_EQ(none.second, DBL_MAX);
}

// Side 0 keeps the negative plateau of the marking; asking for side 1 sets that plateau to 0.
TEST(ZeroLineVariants, SideZeroKeepsTheMarkingSigns)
{
    VZeroLine line;
    const Points measured = SampleCurve({{1100, 0}, {1200, -80}, {1600, -80}, {1700, 0}}, 1000, 1800, 1);
    const Points marked = line.MarkAutomatically(measured, 0);
    ASSERT_EQ(marked.size(), 4u);
    EXPECT_LT(marked[1].y, 0);
    // On the other side the plateau is put to 0.
    const Points opposite = line.MarkAutomatically(measured, 1);
    EXPECT_EQ(opposite[1].y, 0);
}

// Passport variant of 4 points with value 2.0, automatic one of 6 with 1.5.
TEST_F(ZeroLineBuild, ChooseVariant)
{
    const Points four = {{100, 0}, {150, 40}, {250, 40}, {300, 0}};
    const Points six = {{100, 0}, {150, 30}, {200, 30}, {220, 50}, {250, 50}, {300, 0}};
    // Automatic marking has the lower score, 1.5 against 2.0, so every case picks the automatic
    // variant unless the priority option favours the repository.
    const VZeroLineVariants variants = {{AutoMarking, {six, 1.5}}, {MainRepository, {four, 2.0}}};
    struct Case {
        const wchar_t* priority;
        bool switchFlag;
        size_t chosen;
    };
    const std::vector<Case> cases = {
        {L"средний", false, 4}, {L"нет", false, 6}, {L"максимальный", false, 4},
        {L"минимальный", false, 6}, {L"максимальный", true, 6},
    };
    for (const Case& c : cases) {
        SetDetectOption(L"PASSPORT_PRIORITY", c.priority);
        VZeroLine line;
        const size_t from = VLog::Instance().GetCount();
        // The break points grow by the chosen points plus two, because a new line already holds
        // two break points.
        EXPECT_EQ(line.ChooseVariant(variants, {}, c.switchFlag).size(), c.chosen) << c.priority;
        EXPECT_EQ(line.GetBreakPoints().size(), c.chosen + 2) << c.priority;
        const std::vector<std::wstring> texts = LogTextsSince(from);
        const std::wstring source = c.chosen == 4 ? L"основной репозиторий" : L"aвторазметка";
        // The last log line names the chosen source.
        EXPECT_EQ(texts.back(), L"Использован источник данных - " + source) << c.priority;
    }
    // The record of the variants, with the bonus applied.
    SetDetectOption(L"PASSPORT_PRIORITY", L"средний");
    VZeroLine line;
    const size_t from = VLog::Instance().GetCount();
    line.ChooseVariant(variants, {}, false);
    const std::vector<std::wstring> texts = LogTextsSince(from);
    // Five lines are logged: a note that the repository has fewer points and takes priority, a
    // header, and one line per variant, where the repository's 2.0 is shown as 1.4.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], L"Число точек нулевой линии по паспорту меньше числа точек по факту. Паспорт имеет приоритет.");
    EXPECT_EQ(texts[1], L"Варианты:");
    EXPECT_EQ(texts[2], L" aвторазметка : 6/1.5");
    EXPECT_EQ(texts[3], L" основной репозиторий : 4/1.4");
    // The source name starts with a Latin 'a', so any expected text must keep that letter.
    EXPECT_EQ(texts[2][1], L'a');  // Latin

    // Equal values: the smaller source wins. No entry: nothing changes.
    VZeroLine tie;
    // Three equal scores of 1.4: the automatic variant, listed first, is returned with 6 points.
    EXPECT_EQ(tie.ChooseVariant({{AutoMarking, {six, 1.4}}, {MainRepository, {six, 1.4}}, {AdditionalRepository, {four, 1.4}}}, {}, false).size(), 6u);
    VZeroLine empty;
    // An empty chosen variant leaves only the line's two initial break points.
    EXPECT_TRUE(empty.ChooseVariant({{AutoMarking, {Points{}, 0.0}}}, {}, false).empty());
    EXPECT_EQ(empty.GetBreakPoints().size(), 2u);
    // A chosen list of 3 points is returned but not merged.
    VZeroLine three;
    EXPECT_EQ(three.ChooseVariant({{AutoMarking, {Points{{0, 0}, {10, 5}, {20, 0}}, 1.0}}}, {}, false).size(), 3u);
    EXPECT_EQ(three.GetBreakPoints().size(), 2u);
}

TEST(ZeroLineMerge, EndsArePulledTogetherAndTagsFollow)
{
    VZeroLine line;
    // The line starts with two break points, so the curve occupies indices 1..4 and its tags 10
    // and 20 land on the first and last of them.
    line.ApplyVariant({{500, 0}, {550, 40}, {950, 40}, {1000, 0}}, {{500, 10}, {1000, 20}});
    EXPECT_EQ(line.GetTag(1), 10);
    EXPECT_EQ(line.GetTag(4), 20);
    // The next curve starts 20 m inside the last one.
    const Points tags = {{980, 30.9}, {1000, 31}, {1100, 33}, {1300, 37}, {1400, 39}};
    // 980 lies 20 m before the old end at 1000: the new start moves 10 m toward it, to 990, and
    // the old end moves halfway to that, to 995.
    line.ApplyVariant({{980, 0}, {1100, -30}, {1300, -30}, {1400, 0}}, tags);
    const Points& p = line.GetBreakPoints();
    ASSERT_EQ(p.size(), 10u);
    // Sorted by x: the new first point, 10 m toward the old last one, now
    // comes before it; the old last point went halfway to it.
    EXPECT_EQ(p[4].x, 990);
    EXPECT_EQ(p[5].x, 995);
    // The tag 30.9 becomes 30 here.
    EXPECT_EQ(line.GetTag(4), 30);   // 990 took the tag of the pair nearest to 980
    EXPECT_EQ(line.GetTag(5), 20);   // 995 kept the old end's tag
    for (size_t i = 1; i + 1 < p.size(); ++i)
        EXPECT_NE(line.GetTag(i), 0) << i;
    // The two outer break points carry no tag.
    EXPECT_EQ(line.GetTag(0), 0);
    EXPECT_EQ(line.GetTag(p.size() - 1), 0);

    // A new curve ending inside the line's first curve pulls that end.
    VZeroLine before;
    before.MergeBreakPoints({{500, 0}, {550, 40}, {950, 40}, {1000, 0}});
    // The new curve ends at 520, inside the old start at 500: that end goes to 510 and the old
    // start halfway to it, to 505.
    before.MergeBreakPoints({{100, 0}, {200, 30}, {400, 30}, {520, 0}});
    EXPECT_EQ(before.GetBreakPoints()[4].x, 505);
    EXPECT_EQ(before.GetBreakPoints()[5].x, 510);
}

// With the last Build argument false, the repository list is loaded but never fitted.
TEST_F(ZeroLineBuild, RepositoryFlagClearRunsTheMarkingOnly)
{
    const Stretch s;
    auto traits = std::make_shared<StubTraits>();
    VZeroLine line(std::vector<VAprinfoPlanCurve>{}, traits);
    line.AddToMainRepository({{1105, 0}, {1195, 90}, {1605, 90}, {1695, 0}});
    // Four points come back, and only the automatic fit runs.
    const Points result = line.Build(s.measured, s.measured, s.directions, s.tags, {}, LENGTHS, SPEEDS, false, false);
    EXPECT_EQ(result.size(), 4u);
    EXPECT_EQ(traits->repositoryChecks, 0);
    EXPECT_EQ(traits->autoChecks, 1);
    EXPECT_TRUE(WasLogged(L"Использован источник данных - aвторазметка"));
}

TEST_F(ZeroLineBuild, FailingVariantsAreLoggedAndTheOthersDecide)
{
    const Stretch s;
    auto traits = std::make_shared<StubTraits>();
    // The automatic fit throws a runtime_error and the additional repository, which starts at
    // 1090, throws an int, so only the main repository can succeed.
    traits->autoFault = StubTraits::Fault::RuntimeError;
    traits->additionalFault = StubTraits::Fault::Other;
    traits->additionalMark = 1090;
    VZeroLine line(std::vector<VAprinfoPlanCurve>{}, traits);
    line.AddToMainRepository({{1105, 0}, {1195, 90}, {1605, 90}, {1695, 0}});
    line.AddToAdditionalRepository({{1090, 0}, {1210, 110}, {1590, 110}, {1710, 0}});
    const size_t logFrom = VLog::Instance().GetCount();
    const Points result = line.Build(s.measured, s.measured, s.directions, s.tags, {}, LENGTHS, SPEEDS, false, true);
    ASSERT_EQ(result.size(), 4u);
    EXPECT_TRUE(WasLogged(L"Использован источник данных - основной репозиторий"));
    EXPECT_TRUE(WasLogged(L"fit failed"));
    EXPECT_TRUE(WasLogged(L"Неизвестная ошибка подбора нулевой линии: дополнительный репозиторий"));
    size_t errors = 0;
    for (const VLogRecord& record : testing_support::LogRecordsSince(logFrom))
        errors += record.GetLevel() == VLOG_ERROR;
    // Each failing fit adds exactly one error-level record.
    EXPECT_EQ(errors, 2u);

    // Every variant failing leaves the line as it was.
    traits->additionalFault = StubTraits::Fault::RuntimeError;
    traits->additionalMark = 1105;
    VZeroLine nothing(std::vector<VAprinfoPlanCurve>{}, traits);
    nothing.AddToMainRepository({{1105, 0}, {1195, 90}, {1605, 90}, {1695, 0}});
    EXPECT_TRUE(nothing.Build(s.measured, s.measured, s.directions, s.tags, {}, LENGTHS, SPEEDS, false, true).empty());
    // Only the two initial break points remain.
    EXPECT_EQ(nothing.GetBreakPoints().size(), 2u);
}

// Uses the real VZeroLineTraitsLevel, with one level curve and one plan curve built from the same
// labels; the plan values are doubled.
TEST_F(ZeroLineBuild, LevelCurveWithBothRepositories)
{
    const Stretch s;
    std::vector<VAprinfoLevelCurve> level(1);
    level[0].isThere = true;
    std::vector<VAprinfoPlanCurve> plan(1);
    plan[0].isThere = true;
    for (const point_t& m : Points{{1105, 0}, {1195, 95}, {1605, 95}, {1695, 0}}) {
        VAprinfoCrvLabel label;
        label.coord = m.x;
        label.value = static_cast<float>(m.y);
        level[0].labels.push_back(label);
        label.value = static_cast<float>(m.y * 2);
        plan[0].labels.push_back(label);
    }
    VZeroLine line(level, plan, std::make_shared<VZeroLineTraitsLevel>());
    const Points result = line.Build(s.measured, s.measured, s.directions, s.tags, {}, LENGTHS, SPEEDS, false, true);
    // The fit should land within 2 m of CURVE and within 2 mm of its 100 mm plateau.
    ASSERT_EQ(result.size(), 4u);
    EXPECT_TRUE(line.HasBreakPoints());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(result[i].x, CURVE[i].x, 2) << i;
    EXPECT_NEAR(result[1].y, 100, 2);
    // Every break point carries the pulse count nearest to it.
    const Points& p = line.GetBreakPoints();
    for (size_t i = 1; i + 1 < p.size(); ++i)
        EXPECT_EQ(line.GetTag(i), static_cast<int32_t>(4 * (std::round(p[i].x) - 1000))) << i;
}

}  // namespace

}  // namespace zerolinebuild_test
