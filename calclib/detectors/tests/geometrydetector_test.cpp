#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <tuple>
#include <utility>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/geometrydetector.h"
#include "calclib/detectors/testing/geometrytesting.h"
#include "calclib/intake/mvparameter.h"

namespace geometrydetector_test {

using namespace testing_support;

const std::wstring kCdi = L"ЦДИ-436/р";
const std::wstring kCp = L"ЦП-617";

using Journal = std::shared_ptr<std::vector<std::wstring>>;

// A member of the deviation stage that writes what it is asked into a
// journal and, at the frames of the given coordinates, makes a deviation at
// the coordinate mapped.
class SpyStage : public VRingQueuedProcessor<VGeometryFramePtr, VOverstepPtr> {
public:
    SpyStage(Journal journal, std::map<double, double> emit) : journal_(std::move(journal)), emit_(std::move(emit)) {}
    void Put(const VGeometryFramePtr& frame) override
    {
        const double x = frame->correctedAbsCoord;
        journal_->push_back(L"Put " + std::to_wstring(static_cast<int>(x * 4)));
        if (auto it = emit_.find(x); it != emit_.end())
            output_.push_back(MakeOverstepAt(it->second, 1, 0));
    }
    void Flush() override { journal_->push_back(L"Flush"); }
    void Finish() override { journal_->push_back(L"Finish"); }

private:
    Journal journal_;
    std::map<double, double> emit_;
};

VGeometryFamilies SpyFamilies(Journal journal, std::map<double, double> emit = {})
{
    VGeometryFamilies f;
    f.gauge.emplace_back(L"Spy", [=](const VGeometryContext&) { return std::make_shared<SpyStage>(journal, emit); });
    return f;
}

std::vector<std::shared_ptr<VMvParameter>> Frames(double start, std::size_t count, double step = 0.25)
{
    return VFrameStream({.startCoord = start, .frameStep = step}).Frames(count);
}

VOptionsSpec Options(const std::wstring& instruction, std::vector<std::pair<std::wstring, std::wstring>> values = {})
{
    return VOptionsSpec{instruction, std::move(values)};
}

TEST(GeometryAssembly, MembersByInstructionAndUseFlags)
{
    struct Case {
        VOptionsSpec options;
        std::vector<std::wstring> service;
        std::vector<std::wstring> deviations;
        std::vector<std::wstring> groups;
    };
    const std::wstring pkW = L"VPkCorruptDetector<VWidthExtractor>", pkP = L"VPkCorruptDetector<VPitExtractor>",
                       pkL = L"VPkCorruptDetector<VLevelExtractor>", pkR = L"VPkCorruptDetector<VRichExtractor>";
    const std::wstring pit = L"VPitOverstepDetector", rich = L"VRichOverstepDetector",
                       dist = L"VDistortionOverstepDetector";
    const std::wstring pitGroup = L"VOverstepGroupDetector<VPitGroupOverstep>",
                       richGroup = L"VOverstepGroupDetector<VRichGroupOverstep>",
                       distGroup = L"VOverstepGroupDetector<VDistortionGroupOverstep>",
                       richPit = L"VOverstepCombinationDetector<VRichAndPitCombination>",
                       richDist = L"VOverstepCombinationDetector<VRichAndDistortionCombination>",
                       richOrDist = L"VOverstepGroupDetector<VRichOrDistortionGroupOverstep>";
    const Case cases[] = {
        {Options(kCdi),
         {},
         {L"Spy", pit, pit, dist, L"VLevelOverstepDetector436", rich, rich, L"VSummaryCurveOverstepDetector",
          L"VLevel75OverstepDetector"},
         {pitGroup, pitGroup, richGroup, richGroup, distGroup, richPit, richDist, richOrDist}},
        {Options(kCp),
         {},
         {L"Spy", pit, pit, L"VLevelAnalyser", rich, rich, L"VAnpOverstepDetectorOld"},
         {L"VPitGroupDetector", L"VOverstepGroupDetector<V8PitGroupOverstep>", richGroup, richGroup,
          L"VDistortionGroupDetector", richPit, richDist}},
        {Options(L"ЦП-515"),
         {},
         {L"Spy", pit, pit, L"VLevelAnalyser", rich, rich},
         {L"VPitGroupDetector", L"VOverstepGroupDetector<V8PitGroupOverstep>", richGroup, richGroup,
          L"VDistortionGroupDetector", richPit, richDist}},
        {Options(kCdi, {{L"USE_LEVEL", L"Нет"}}),
         {L"VFallbackOverstepDetector"},
         {L"Spy", pit, pit, rich, rich},
         {pitGroup, pitGroup, richGroup, richGroup, richPit, richOrDist}},
        {Options(kCdi, {{L"SHOW_PK_CORRUPT", L"Да"}, {L"USE_RICH_LEFT", L"Нет"}, {L"USE_PIT_RIGHT", L"Нет"},
                        {L"DETECT_LEVEL_ON_STRAIGHT", L"Да"}}),
         {pkW, pkP, pkL, pkR, L"VFallbackOverstepDetector", L"VFallbackOverstepDetector"},
         {L"Spy", pit, dist, L"VLevelOverstepDetector436", rich, L"VLevel75OverstepDetector",
          L"VLevelOnStraightOverstepDetector"},
         {richGroup, richGroup, distGroup, richDist, richOrDist}},
        {Options(kCdi, {{L"DISABLE_ALL_DETECTORS", L"Да"}}), {}, {}, {}},
    };
    auto journal = std::make_shared<std::vector<std::wstring>>();
    VGeometryFamilies families = SpyFamilies(journal);
    for (const Case& c : cases) {
        VGeometryRide ride(c.options);
        VGeometryOverstepDetector detector(ride.GeometryContext(), families);
        EXPECT_EQ(detector.GetServiceMembers(), c.service);
        EXPECT_EQ(detector.GetDeviationMembers(), c.deviations);
        EXPECT_EQ(detector.GetGroupMembers(), c.groups);
    }
}

TEST(GeometryAssembly, SwitchedOffLevelMarksEveryNewKilometre)
{
    VGeometryRide ride(Options(kCdi, {{L"USE_LEVEL", L"Нет"}}));
    ride.track.SetStretches(&VTrackSituation::GetKmDivisionIndex, std::map<double, uint64_t>{{1000, 1}, {2000, 2}, {3000, 3}});
    VGeometryOverstepDetector detector(ride.GeometryContext());
    // 1900 to 3400 m: the kilometres starting at 2000 and 3000.
    const auto out = FeedFrames(detector, Frames(1900, 6001));
    std::vector<double> marks;
    for (const auto& o : out)
        if (o->GetType() == 67)
            marks.push_back(o->GetCoord());
    EXPECT_EQ(marks, (std::vector<double>{2000, 3000}));
}

TEST(GeometryFlow, DisabledDetectorStillSetsTheRide)
{
    VGeometryRide ride(Options(kCdi, {{L"DISABLE_ALL_DETECTORS", L"Да"}}));
    VGeometryOverstepDetector detector(ride.GeometryContext());
    LogCapture log;
    auto frames = Frames(1000, 3);
    frames[0]->gpsTime.value = 12.5;
    frames[0]->rideTime = 1700000000;
    for (auto& f : frames)
        f->speed = -40;
    EXPECT_TRUE(FeedFrames(detector, frames).empty());
    EXPECT_EQ(ride.track.writes, (std::vector<std::wstring>{L"SetStartGpsTime 12.5", L"SetRideTime 1700000000",
                                                            L"SetMoveDirection 1", L"SetCarOrientation -1"}));
    EXPECT_TRUE(log.Contains(VLOG_DEBUG, L"Ориентация вагона: назад // Направление движения: на нарастание"));
}

TEST(GeometryFlow, DirectionFromTheFirstMovementAndOutputFromTheFrameAfter)
{
    VGeometryRide ride;
    auto journal = std::make_shared<std::vector<std::wstring>>();
    // Each frame makes a deviation 200 m behind it.
    std::map<double, double> emit;
    for (int i = 0; i < 8; ++i)
        emit[1000 - 0.25 * i] = 1200 - 0.25 * i;
    VGeometryOverstepDetector detector(ride.GeometryContext(), SpyFamilies(journal, emit));
    auto frames = VFrameStream({.startCoord = 1000, .frameStep = 0.25, .speed = -60}).Frames(8);
    frames[1]->correctedAbsCoord = frames[0]->correctedAbsCoord;
    detector.Put(frames[0]);
    detector.Put(frames[1]);
    EXPECT_EQ(detector.GetArranger(), nullptr);
    detector.Put(frames[2]);
    ASSERT_NE(detector.GetArranger(), nullptr);
    EXPECT_EQ(detector.GetHeldCount(), 0u);
    EXPECT_FALSE(detector.Ready());
    EXPECT_EQ(ride.track.writes.at(2), L"SetMoveDirection -1");
    detector.Put(frames[3]);
    EXPECT_EQ(detector.GetHeldCount(), 4u);
    ASSERT_TRUE(detector.Ready());
    // The coordinate falls: the largest leaves first.
    EXPECT_EQ(TakeReady(detector).size(), 4u);
}

TEST(GeometryFlow, KilometreBoundaryFlushesBeforeTheNewKilometresFirstFrame)
{
    VGeometryRide ride;
    auto journal = std::make_shared<std::vector<std::wstring>>();
    VGeometryOverstepDetector detector(ride.GeometryContext(), SpyFamilies(journal));
    for (const auto& f : Frames(1999.5, 4))
        detector.Put(f);
    EXPECT_EQ(*journal, (std::vector<std::wstring>{L"Put 7998", L"Put 7999", L"Flush", L"Put 8000", L"Put 8001"}));

    // A new division within the kilometre flushes too.
    journal->clear();
    ride.geometry.divisions[2000.5] = 1;
    VGeometryOverstepDetector second(ride.GeometryContext(), SpyFamilies(journal));
    for (const auto& f : Frames(2000, 4))
        second.Put(f);
    EXPECT_EQ(*journal, (std::vector<std::wstring>{L"Put 8000", L"Put 8001", L"Flush", L"Put 8002", L"Put 8003"}));
}

TEST(GeometryFlow, FrameOutsideTheDirectionFlushesTheFrameStages)
{
    VGeometryRide ride;
    ride.track.Set(&VTrackSituation::IsInDirection, false);
    ride.track.Set(&VTrackSituation::IsInDirection, true, VInterval(1000, 1000.3, true, true));
    auto journal = std::make_shared<std::vector<std::wstring>>();
    VGeometryOverstepDetector detector(ride.GeometryContext(), SpyFamilies(journal));
    for (const auto& f : Frames(1000, 3))
        detector.Put(f);
    EXPECT_EQ(*journal, (std::vector<std::wstring>{L"Put 4000", L"Put 4001", L"Flush"}));
}

TEST(GeometryFlow, ReleaseInTravelOrderPastOneHundredFiftyMetres)
{
    VGeometryRide ride;
    auto journal = std::make_shared<std::vector<std::wstring>>();
    // Found out of order: 1010 at 1000.5 m, 1005 at 1001 m.
    VGeometryOverstepDetector detector(ride.GeometryContext(),
                                       SpyFamilies(journal, {{1000.5, 1010}, {1001, 1005}}));
    const auto frames = Frames(1000, 1000);  // up to 1249.75
    std::vector<std::pair<double, double>> released;  // (car, deviation)
    for (const auto& f : frames) {
        detector.Put(f);
        for (const auto& o : TakeReady(detector))
            released.emplace_back(f->correctedAbsCoord, o->GetCoord());
    }
    EXPECT_EQ(released, (std::vector<std::pair<double, double>>{{1155.25, 1005}, {1160.25, 1010}}));
    EXPECT_TRUE(DrainAfterFlush(detector).empty());
}

TEST(GeometryFlow, EachDeviationReachesTheArrangerOnce)
{
    VGeometryRide ride;
    auto journal = std::make_shared<std::vector<std::wstring>>();
    std::map<double, double> emit;
    for (int i = 0; i < 40; ++i)
        emit[1000 + 10 * i] = 1000 + 10 * i;
    VGeometryOverstepDetector detector(ride.GeometryContext(), SpyFamilies(journal, emit));
    // Kilometre changes at 2000 flush in between.
    const auto out = FeedFrames(detector, Frames(1000, 2000));
    const auto coords = CoordsOf(out);
    EXPECT_EQ(coords.size(), 40u);
    EXPECT_TRUE(std::is_sorted(coords.begin(), coords.end()));
    EXPECT_EQ(std::adjacent_find(coords.begin(), coords.end()), coords.end());
}

TEST(GeometryFlow, FinishFlushAndDrainReleaseTheLastPit)
{
    VGeometryRide ride;
    VGeometryOverstepDetector detector(ride.GeometryContext());
    VFrameStream stream({.startCoord = 1000, .frameStep = 0.25});
    stream.Slot(&VMvImportedParameter::pitLeft, Sum({Trend(0.001), Dip(1100, 1.5, 27)}));
    const auto frames = stream.Frames(600);
    const auto during = FeedFrames(detector, frames, false);
    auto isPit = [](const VOverstepPtr& o) { return o->GetType() == 5; };
    EXPECT_EQ(std::count_if(during.begin(), during.end(), isPit), 0);
    // The selector keeps its newest pit back until the end.
    detector.Finish();
    const auto after = DrainAfterFlush(detector);
    ASSERT_EQ(std::count_if(after.begin(), after.end(), isPit), 1);
    const auto pit = *std::find_if(after.begin(), after.end(), isPit);
    EXPECT_EQ(pit->GetDegree(), 4);
}

}  // namespace geometrydetector_test

namespace geometrydetector_test {

// The milestone ride without its gauge defect (the gauge at its norm, read
// from the main channel): 3 km from 0 m at 0.25 m, speeds {120, 80}, straight track, flat
// zero lines, no objects, kilometre posts at 1000 and 2000 m, the left rail's
// pits 150 m and more apart on a slight trend. Each pit is a cosine dip whose
// extremes lie 1.5 m apart (7 m for the long one); its value is its depth
// rounded, its length the distance of the extremes rounded.
//
// By the pit norms at {120, 80} ("ЦДИ-436/р" / "ЦП-617"):
//   27 mm: degree 4 under both, the degree-4 restriction search lowers both
//          categories to 60 km/h, {60, 60};
//   13 mm: degree 2 under both;
//   12 mm: degree 1 under "ЦДИ-436/р", 2 under "ЦП-617";
//   10 mm: degree 1 / none (no degree-1 rows under "ЦП-617");
//   7 m, 27 mm: under "ЦДИ-436/р" a wave of 7 to 10 m is judged as its two
//          6 m ends, the worse kept with "*"; under "ЦП-617" a pit longer
//          than 6 m is ignored;
//   27 mm across the post at 2000 m: one pit, degree 4 (the kilometre flush
//          does not cut a wave);
//   27 mm 100 m before the end: degree 4, released only by Finish, Flush and
//          the drain (the selector keeps its newest pit).
struct RidePit {
    double start;   // the dip's first zero; its deepest point 1.5 m (7 m) on
    double length;  // between the extremes
    double depth;
};

const RidePit kRidePits[] = {
    {200, 1.5, 27}, {400, 1.5, 13}, {600, 1.5, 12}, {800, 1.5, 10}, {1200, 7, 27}, {1999, 1.5, 27}, {2900, 1.5, 27},
};

struct Seen {
    int64_t degree;
    double value;
    VSpeed pass;
    VSpeed freight;
    bool split;
};

// The deviations the geometry detector finds over the 3 km of the ride: the
// pits above on the left rail's slight trend, the other rail and the
// alignments on the same trend, the gauge and the cross level as given and
// the mean cross level following meanLevel.
std::vector<VOverstepPtr> RideWithPits(const std::wstring& instruction, VShape width, VShape level,
                                       VShape meanLevel)
{
    VGeometryRide ride(Options(instruction, {{L"WIDTH_SOURCE", L"стандарт"}}));
    VGeometryOverstepDetector detector(ride.GeometryContext());
    VFrameStream stream({.startCoord = 0, .frameStep = 0.25});
    std::vector<VShape> pits = {Trend(0.001)};
    for (const RidePit& p : kRidePits)
        pits.push_back(Dip(p.start, p.length, p.depth));
    stream.Slot(&VMvImportedParameter::pitLeft, Sum(pits))
        .Slot(&VMvImportedParameter::width, std::move(width))
        .Slot(&VMvImportedParameter::level, std::move(level))
        .Slot(&VMvImportedParameter::pitRight, Trend(0.001))
        .Slot(&VMvImportedParameter::richLeft, Trend(0.001))
        .Slot(&VMvImportedParameter::richRight, Trend(0.001));
    stream.Tweak([meanLevel = std::move(meanLevel)](std::size_t, VMvParameter& f) {
        VFloatSlot& mean = f.computed[VMvParameter::kMidLevel];
        mean.value = static_cast<float>(meanLevel(f.correctedAbsCoord));
        mean.corrupt = mean.corruptIn = false;
    });
    return FeedFrames(detector, stream.Frames(12001));
}

std::vector<Seen> RidePits(const std::wstring& instruction, std::vector<double>& coords)
{
    // Flat: the cross level and its mean 0; the gauge at its norm of 1520 mm
    // throughout.
    const auto out = RideWithPits(instruction, Constant(1520), Constant(0), Constant(0));
    std::vector<Seen> seen;
    for (const auto& o : out) {
        coords.push_back(o->GetCoord());
        EXPECT_EQ(o->GetType(), 5u) << o->GetCoord() << " " << o->GetValue() << " " << o->GetLength();
        EXPECT_EQ(o->GetSide(), -1);
        seen.push_back({o->GetDegree(), o->GetValue(), o->GetRestrictedSpeeds().GetSpeed(0),
                        o->GetRestrictedSpeeds().GetSpeed(1), o->HasComment(L"*", false)});
    }
    return seen;
}

TEST(GeometryRide, PitsOfTheMilestoneRideUnderBothInstructions)
{
    {
        std::vector<double> coords;
        const auto seen = RidePits(L"ЦДИ-436/р", coords);
        ASSERT_EQ(seen.size(), 7u);
        EXPECT_TRUE(std::is_sorted(coords.begin(), coords.end()));
        const int64_t degrees[] = {4, 2, 1, 1, -1, 4, 4};
        for (std::size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            if (degrees[i] >= 0) {
                EXPECT_EQ(seen[i].degree, degrees[i]);
            }
            EXPECT_EQ(seen[i].split, i == 4);
        }
        for (std::size_t i : {0u, 5u, 6u}) {
            EXPECT_EQ(seen[i].value, 27);
            EXPECT_EQ(seen[i].pass, VSpeed(60));
            EXPECT_EQ(seen[i].freight, VSpeed(60));
        }
        EXPECT_EQ(seen[1].value, 13);
        EXPECT_EQ(seen[2].value, 12);
        EXPECT_EQ(seen[3].value, 10);
    }
    {
        std::vector<double> coords;
        const auto seen = RidePits(L"ЦП-617", coords);
        ASSERT_EQ(seen.size(), 5u);
        EXPECT_TRUE(std::is_sorted(coords.begin(), coords.end()));
        const int64_t degrees[] = {4, 2, 2, 4, 4};
        const double values[] = {27, 13, 12, 27, 27};
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(seen[i].degree, degrees[i]) << i;
            EXPECT_EQ(seen[i].value, values[i]) << i;
        }
    }
}

}  // namespace geometrydetector_test

namespace geometrydetector_test {

// The gauge family inside the detector: a 1550 mm plateau of 5 m on a
// straight at {120, 80} with 1520 mm norms is beyond the degree-4 bound
// under both instructions, so passing is forbidden: one widening, degree 4,
// value 1550, extent 5, restriction {0, 0}; its edges may give run-offs, but
// no second widening and no narrowing.
TEST(GeometryGauge, PlateauGivesOneDegreeFourWideningUnderBothInstructions)
{
    const std::vector<std::wstring> variant436 = {L"VWidenOverstepDetector436", L"VNarrowOverstepDetector436",
                                                  L"VOtvodWidthOverstepDetector436"};
    const std::vector<std::wstring> variantOther = {L"VWidenOverstepDetector", L"VNarrowOverstepDetector",
                                                    L"VOtvodWidthOverstepDetector"};
    for (const auto& [instruction, members] : {std::pair{kCdi, variant436}, std::pair{kCp, variantOther}}) {
        SCOPED_TRACE(instruction);
        VGeometryRide ride(Options(instruction, {{L"WIDTH_SOURCE", L"стандарт"}}));
        VGeometryOverstepDetector detector(ride.GeometryContext());
        const auto& deviations = detector.GetDeviationMembers();
        ASSERT_GE(deviations.size(), 3u);
        EXPECT_EQ(std::vector<std::wstring>(deviations.begin(), deviations.begin() + 3), members);

        VFrameStream stream({.startCoord = 900, .frameStep = 0.25});
        stream.Slot(&VMvImportedParameter::width, [](double x) { return x >= 1000 && x <= 1005 ? 1550.0 : 1520.0; });
        const auto out = FeedFrames(detector, stream.Frames(1201));
        std::vector<VOverstepPtr> widenings;
        for (const auto& o : out) {
            EXPECT_NE(o->GetKind(), VOverstepKind::VNarrowOverstep) << o->GetCoord();
            if (o->GetKind() == VOverstepKind::VWidenOverstep)
                widenings.push_back(o);
        }
        ASSERT_EQ(widenings.size(), 1u);
        const VOverstepPtr& w = widenings.front();
        EXPECT_EQ(w->GetDegree(), 4);
        EXPECT_EQ(w->GetValue(), 1550);
        EXPECT_EQ(w->GetLength(), 5);
        EXPECT_EQ(w->GetRestrictedSpeeds().GetSpeed(0), VSpeed(0));
        EXPECT_EQ(w->GetRestrictedSpeeds().GetSpeed(1), VSpeed(0));
    }
    // The gauge not assessed: no gauge member, its type-62 mark instead.
    VGeometryRide off(Options(kCdi, {{L"WIDTH_SOURCE", L"стандарт"}, {L"USE_WIDTH", L"Нет"}}));
    VGeometryOverstepDetector detector(off.GeometryContext());
    for (const auto& name : detector.GetDeviationMembers())
        EXPECT_EQ(name.find(L"Width"), std::wstring::npos) << name;
    for (const auto& name : detector.GetDeviationMembers())
        EXPECT_EQ(name.find(L"Widen"), std::wstring::npos) << name;
    EXPECT_EQ(detector.GetServiceMembers(), (std::vector<std::wstring>{L"VFallbackOverstepDetector"}));
}

}  // namespace geometrydetector_test

namespace geometrydetector_test {

// 12 mm more gauge over [2504, 2524] m, reached at 3 mm/m from 2500 m and
// left at 0.3 mm/m up to 2564 m.
double GaugeRise(double x)
{
    if (x <= 2500 || x >= 2564)
        return 0;
    if (x < 2504)
        return 3 * (x - 2500);
    return x <= 2524 ? 12 : 12 - 0.3 * (x - 2524);
}

// The whole milestone ride: the pits above on the left rail, a gauge plateau
// of 1550 mm over [1400, 1405] m with sheer edges, a cross-level plateau of
// 22 mm over [1600, 1630] m on ramps of 40 m (0.55 mm/m) whose mean level
// follows it, a cosine dip of the cross level of 17 mm over [2200, 2210] m
// and one of 16 mm over [2720, 2730] m (their extremes 5 m apart) that the
// mean does not see, and the gauge rise above.
std::vector<VOverstepPtr> MilestoneRide(const std::wstring& instruction)
{
    const VShape levelPlateau = Plateau(1600, 1630, 22, 40);
    return RideWithPits(instruction, Sum({Constant(1520), Plateau(1400, 1405, 30), GaugeRise}),
                        Sum({levelPlateau, Dip(2200, 5, 17), Dip(2720, 5, 16)}), levelPlateau);
}

// What the milestone assertion compares of a deviation.
struct Found {
    uint32_t type;
    int32_t side;
    double coord;
    double value;
    double length;
    int64_t degree;
    int32_t pass;  // the restriction, km/h
    int32_t freight;
    std::wstring comment;

    auto operator<=>(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* os)
{
    *os << "{type " << f.type << ", side " << f.side << ", at " << f.coord << ", value " << f.value << ", extent "
        << f.length << ", degree " << f.degree << ", " << f.pass << "/" << f.freight << ", "
        << testing::PrintToString(f.comment) << "}";
}

std::vector<Found> Sorted(std::vector<Found> found)
{
    std::sort(found.begin(), found.end());
    return found;
}

// The expected records, from the norm tables at {120, 80}:
//
// Pits (type 5, left rail, extent = the 1.5 m between the extremes rounded,
// halves up, to 2 m): as in the pit test above. The 7 m pit under "ЦДИ-436/р" is
// judged as its 6 m end from 1201 to 1207 m: 27 - 27 (1 - cos(pi / 7)) / 2 =
// 25.66, so 26 > 25, degree 4, {60, 60}, marked "*".
//
// Gauge plateau: 1550 - 1520 = 30 mm, above the degree-4 band start of 22
// ("ЦДИ-436/р", 101-120 km/h) and of 16 ("ЦП-617"), and any gauge above 1548
// mm is degree 4 anyway: one widening (type 1) over the 5 m of the plateau,
// at its middle 1402.5 -> 1403, passing forbidden {0, 0}.
// Its sheer edges: under "ЦП-617" the run-off over a 2 m chord is 30 / 2 =
// 15 mm/m for the 8 chords that hold an edge, centred 1399 to 1400.75 m and
// 1404.25 to 1406 m: two run-offs (type 3) of 15 at their middle points 1400
// and 1405 m, extent floor(1.75) = 1. 15 mm/m breaks every run-off band (3 at
// 101-120 down to 5 at 1-25 km/h), so the restriction steps down by 5 km/h
// to the floor of 25: {25, 25}. Under "ЦДИ-436/р" the smallest run-off within
// 1 m either side is 0 at every point (a sheer edge is steep over less than
// 2 m): no run-off.
//
// Gauge rise: the run-off over the chord of 2 m is 3 mm/m for centres 2501
// to 2503 m, falling linearly to 0 within 2 m on either side.
// "ЦП-617": 3 reaches the band from 3 mm/m at 101-120 km/h: one run-off over
// the 9 centres 2501 to 2503, at 2502, extent floor(2) = 2, value 3; the
// restriction steps down by 5 km/h from 120 while the largest speed keeps 3
// in its band: at 100 km/h the band starts at 3.5, {100, 80}.
// "ЦДИ-436/р": the smallest run-off within 1 m either side is 1.5 (x - 2500)
// rising, 1.5 (2504 - x) falling; made 0.5 mm/m steeper it reaches 3 for
// 2.625 and more: 2501.75 to 2502.25, at 2502, extent floor(0.5 + 2) = 2,
// value (the largest smallest run-off) 3; the restriction searched without
// the 0.5: {100, 80} as above.
// The 12 mm of widening are degree 1 ("ЦДИ-436/р", (9, 16]) from a rounded
// gauge of 1530 (1529.5: 2503.25 to 2532.25 m): one record of 1532, extent
// 29, at its middle point 2517.75 -> 2518; and degree 2 ("ЦП-617", (8, 14])
// from 1529 (1528.5: 2503 to 2535.5 m), extent 32.5 -> 33 (halves up), at
// 2519.25 -> 2519. Neither restricts.
//
// Cross-level plateau, bands at 61-120 km/h: "ЦДИ-436/р" (9, 12], (12, 20],
// (20, 25]; "ЦП-617" (8, 20], (20, 25]. Degree 3 holds for a rounded level
// of 21 and up, from 2.73 m down the ramps: frames 1597.5 to 1632.5 m, one
// record (type 9) of 22, extent 35, at 1615, under both.
// "ЦДИ-436/р" (the mean level): the degree-2 pieces (levels 12.5 to 20.5,
// 14.5 m) and the degree-1 pieces (9.5 to 12.5, 5 m) on the ramps are
// shorter than the 20 m an episode keeps: dropped.
// "ЦП-617" (the measured level): degree 2 from 8.5 mm, 24.55 m down the
// ramp: frames 1575.5 to 1597.25 and 1632.75 to 1654.5, two records of 20
// (20.35 rounded), extent 21.75 -> 22, at their middles 1586 and 1644.
// The ramps (40 m between their extremes) are too long for a distortion.
//
// Cross-level dips: each is two half-waves over 5 m, a distortion (type 11)
// apiece, no restriction. 17 mm is just past the degree-3 start of 16, 16 mm
// just inside degree 2 (10, 16], under both instructions.
// A half-wave is found once the line turns after it. The first of the 17 mm
// dip (2200 to 2205, at 2203) leaves the selector 300 m on, alone; the
// second (2205 to 2210, at 2208) ends on the flat line and is found only
// when the line turns down into the 16 mm dip at 2720 m: both are kept. Of
// the 16 mm dip the second half-wave is found only at the end of the data,
// where the selector holds both halves, which touch: it keeps the worse.
// Under "ЦДИ-436/р" of equal value and extent that is the one further on
// (2725 to 2730, at 2728); otherwise, of equal degree and value, the first
// (2720 to 2725, at 2723).
// Under "ЦП-617" the level analyser, flushed at the kilometre change at
// 3000 m, knows neither half of the 16 mm dip yet (the first is still in
// the selector, less than 300 m back): its frames are judged as level, from
// 8.5 mm (2722.75 m) to 8.5 mm (2727.25 m), a degree-2 record of 16, extent
// 4.5 -> 5, at 2725. The 17 mm dip lies within its two distortions.
std::vector<Found> ExpectedMilestone(const std::wstring& instruction)
{
    const int32_t full = 120, freight = 80, sixty = 60, stop = 0, floor25 = 25;
    std::vector<Found> common = {
        {5, -1, 201, 27, 2, 4, sixty, sixty, L""},
        {5, -1, 401, 13, 2, 2, full, freight, L""},
        {5, -1, 2000, 27, 2, 4, sixty, sixty, L""},
        {5, -1, 2901, 27, 2, 4, sixty, sixty, L""},
        {1, 0, 1403, 1550, 5, 4, stop, stop, L""},
        {3, 0, 2502, 3, 2, 0, 100, freight, L""},
        {9, 0, 1615, 22, 35, 3, full, freight, L""},
        {11, 0, 2203, 17, 5, 3, full, freight, L""},
        {11, 0, 2208, 17, 5, 3, full, freight, L""},
    };
    const std::vector<Found> own =
        instruction == kCdi ? std::vector<Found>{
                                  {5, -1, 601, 12, 2, 1, full, freight, L""},
                                  {5, -1, 801, 10, 2, 1, full, freight, L""},
                                  {5, -1, 1204, 26, 6, 4, sixty, sixty, L"*"},
                                  {1, 0, 2518, 1532, 29, 1, full, freight, L""},
                                  {11, 0, 2728, 16, 5, 2, full, freight, L""},
                              }
                            : std::vector<Found>{
                                  {5, -1, 601, 12, 2, 2, full, freight, L""},
                                  {3, 0, 1400, 15, 1, 0, floor25, floor25, L""},
                                  {3, 0, 1405, 15, 1, 0, floor25, floor25, L""},
                                  {9, 0, 1586, 20, 22, 2, full, freight, L""},
                                  {9, 0, 1644, 20, 22, 2, full, freight, L""},
                                  {11, 0, 2723, 16, 5, 2, full, freight, L""},
                                  {9, 0, 2725, 16, 5, 2, full, freight, L""},
                                  {1, 0, 2519, 1532, 33, 2, full, freight, L""},
                              };
    common.insert(common.end(), own.begin(), own.end());
    return Sorted(common);
}

TEST(GeometryRide, MilestoneRideGivesExactlyTheHandComputedDeviations)
{
    for (const std::wstring& instruction : {kCdi, kCp}) {
        SCOPED_TRACE(instruction);
        const auto out = MilestoneRide(instruction);
        std::vector<Found> found;
        std::map<uint32_t, std::vector<double>> byType;
        for (const auto& o : out) {
            found.push_back({o->GetType(), o->GetSide(), o->GetCoord(), o->GetValue(), o->GetLength(),
                             o->GetDegree(), o->GetRestrictedSpeeds().GetSpeed(0).GetValue(),
                             o->GetRestrictedSpeeds().GetSpeed(1).GetValue(), o->GetCommentText()});
            byType[o->GetType()].push_back(o->GetCoord());
        }
        EXPECT_EQ(Sorted(found), ExpectedMilestone(instruction));
        // Each family leaves in travel order. Across families the order
        // holds only within the arranger's 150 m: a wave stays in its
        // detector until the signal turns after it (or the end of the data)
        // and in the selector up to 300 m, a widening in its detector until
        // the next one or a flush.
        for (const auto& [type, coords] : byType)
            EXPECT_TRUE(std::is_sorted(coords.begin(), coords.end())) << type;
    }
}

}  // namespace geometrydetector_test

namespace geometrydetector_test {

// A left curve from 1000 to 1100 m under "ЦДИ-436/р" (transitions of plan
// and level over [1000, 1040) and [1070, 1100), the circular part between)
// on zero lines of radius 600 m, with APPLY_DIFF_WIDTH_OVERSTEPS: the gauge
// norm changes over the first transition, where the gauge rises from 1520 to
// 1544 mm at 1.2 mm/m over [1010, 1030] (the widening norm 1545 mm, so the
// ramp is no widening, and 1.2 + 0.5 mm/m is no run-off either), and the
// front gauge mean lies 6 mm above the others over [1050, 1060].
std::vector<VOverstepPtr> CurveRide(const VOptionsSpec& options)
{
    VGeometryRide ride(options);
    ride.geometry.planSigns = {{1000, -1}, {1100, 0}};
    ride.geometry.levelSigns = ride.geometry.planSigns;
    ride.geometry.planKinds = {{1000, 2}, {1040, 3}, {1070, 2}, {1100, 0}};
    ride.geometry.levelKinds = ride.geometry.planKinds;
    ride.track.Set(&VTrackSituation::GetNormWidthElementKind, 4, VInterval(1000, 1040, true, false));
    ride.track.Set(&VTrackSituation::GetMaxNormWidth, 1545.0);
    ride.track.Set(&VTrackSituation::GetZeroLineRadius, 600.0, VInterval(1000, 1100, true, false));
    VGeometryOverstepDetector detector(ride.GeometryContext());
    VFrameStream stream({.startCoord = 950, .frameStep = 0.25});
    stream.Slot(&VMvImportedParameter::width, Sum({Constant(1520), Plateau(1030, 1200, 24, 20)}))
        .Slot(&VMvImportedParameter::level, Constant(0))
        .Slot(&VMvImportedParameter::pitLeft, Trend(0.001))
        .Slot(&VMvImportedParameter::pitRight, Trend(0.001))
        .Slot(&VMvImportedParameter::richLeft, Trend(0.001))
        .Slot(&VMvImportedParameter::richRight, Trend(0.001));
    stream.Tweak([](std::size_t, VMvParameter& f) {
        const double x = f.correctedAbsCoord;
        for (std::size_t slot : {VMvParameter::kMidLevel, VMvParameter::kMidWidth, VMvParameter::kMidWidthFront,
                                 VMvParameter::kMidWidthBack}) {
            f.computed[slot].value = slot == VMvParameter::kMidLevel ? 0.0f : 1520.0f;
            f.computed[slot].corrupt = f.computed[slot].corruptIn = false;
        }
        if (x >= 1050 && x <= 1060)
            f.computed[VMvParameter::kMidWidthFront].value = 1526;
    });
    return FeedFrames(detector, stream.Frames(801));
}

// The curve is assessed when its last frame has passed (1100 m):
// - transition width (type 93): the least-squares slopes over 25 m of the
//   curve's frames exceed 1.0 mm/m (rounded to tenths) for the windows
//   centred 1017.25 to 1022.75 m (the first at 1.06 -> 1.1): a run of 5.5 m,
//   above 5 m, in the transition (norm element kind 4) at its middle point
//   1020 m; value the steepest slope 1.128 -> 1.1; extent floor(5.5) = 5;
// - width difference (type 83): 6 mm over 10 m, above 5 mm and 5 m, at its
//   first largest point 1050 m; extent 10;
// - curve information (type 95) of the circular part with the level's
//   circular part, at the middle of both, (1040 + 1069.75) / 2 -> 1055.
// The two gauge steps do not ask whether the gauge is assessed: with
// USE_WIDTH "Нет" the summary curve still runs them, but the gauge points
// are corrupt, so no transition width comes out, while the width difference
// comes from the front and back means alone.
TEST(GeometryCurve, TransitionWidthAndWidthDifferenceOfTheCurveAssessment)
{
    struct Case {
        const wchar_t* useWidth;
        const wchar_t* applyDiffWidth;
        std::vector<std::tuple<uint32_t, double, double, double>> records;  // type, coordinate, value, extent
    };
    const Case cases[] = {
        {L"Да", L"Да", {{93, 1020, 1.1, 5}, {83, 1050, 6, 10}, {95, 1055, 0, 0}}},
        {L"Да", L"Нет", {{93, 1020, 1.1, 5}, {95, 1055, 0, 0}}},
        {L"Нет", L"Да", {{83, 1050, 6, 10}, {95, 1055, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.useWidth) + L" " + c.applyDiffWidth);
        const auto out = CurveRide(Options(kCdi, {{L"WIDTH_SOURCE", L"стандарт"},
                                                 {L"USE_WIDTH", c.useWidth},
                                                 {L"APPLY_DIFF_WIDTH_OVERSTEPS", c.applyDiffWidth}}));
        std::vector<std::tuple<uint32_t, double, double, double>> records;
        for (const auto& o : out) {
            records.emplace_back(o->GetType(), o->GetCoord(), o->GetValue(), o->GetLength());
            EXPECT_EQ(o->GetDegree(), 0);
        }
        EXPECT_EQ(records, c.records);
    }
}

}  // namespace geometrydetector_test
