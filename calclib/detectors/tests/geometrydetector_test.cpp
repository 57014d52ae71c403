#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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

std::vector<Seen> RidePits(const std::wstring& instruction, std::vector<double>& coords)
{
    VGeometryRide ride(Options(instruction, {{L"WIDTH_SOURCE", L"стандарт"}}));
    VGeometryOverstepDetector detector(ride.GeometryContext());
    VFrameStream stream({.startCoord = 0, .frameStep = 0.25});
    std::vector<VShape> shapes = {Trend(0.001)};
    for (const RidePit& p : kRidePits)
        shapes.push_back(Dip(p.start, p.length, p.depth));
    stream.Slot(&VMvImportedParameter::pitLeft, Sum(shapes));
    // Flat: the cross level and its mean 0, the other rail and the
    // alignments on the same slight trend.
    // The gauge at its norm of 1520 mm throughout.
    stream.Slot(&VMvImportedParameter::width, Constant(1520));
    stream.Slot(&VMvImportedParameter::level, Constant(0))
        .Slot(&VMvImportedParameter::pitRight, Trend(0.001))
        .Slot(&VMvImportedParameter::richLeft, Trend(0.001))
        .Slot(&VMvImportedParameter::richRight, Trend(0.001));
    stream.Tweak([](std::size_t, VMvParameter& f) {
        f.computed[VMvParameter::kMidLevel].value = 0;
        f.computed[VMvParameter::kMidLevel].corrupt = f.computed[VMvParameter::kMidLevel].corruptIn = false;
    });
    const auto out = FeedFrames(detector, stream.Frames(12001));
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
