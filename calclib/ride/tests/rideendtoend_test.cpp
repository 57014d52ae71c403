#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/testing/xlsxreader.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/riderun.h"

namespace rideendtoend_test {

using namespace testing_support;

// The defect ride written once as a frame file, replayed once through the
// file source and run once with the program's chain, detectors and
// kilometre stages, its report in a folder of its own; the tests read that
// run, the determinism test runs the frames again.
class RideEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ride_ = new VGeneratedRide(MakeDefectRideSpec());
        dir_ = new TempDir;
        const std::string path = dir_->file("ride.inm");
        ASSERT_TRUE(ride_->WriteFrameFile(path));
        frames_ = new std::vector<VMvImportedParameter>(ReplayFrameFile(path, ride_->FrameCount()));
        LogCapture log;
        VGeneratedRideScope scope(*ride_);
        outcome_ = new VRideOutcome(Run());
        log_ = new std::vector<std::wstring>(log.Texts());
    }
    static void TearDownTestSuite()
    {
        delete log_;
        delete outcome_;
        delete frames_;
        delete dir_;
        delete ride_;
        log_ = nullptr;
        outcome_ = nullptr;
        frames_ = nullptr;
        dir_ = nullptr;
        ride_ = nullptr;
    }

    static VRideOutcome Run(const std::vector<std::size_t>& chunks = {100})
    {
        return RunRide(*ride_, *frames_, chunks, dir_->wpath() + L"/spooler");
    }

    static std::vector<int32_t> AllFrames()
    {
        std::vector<int32_t> all(frames_->size());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }

    static bool Logged(const std::wstring& part)
    {
        for (const std::wstring& text : *log_)
            if (text.find(part) != std::wstring::npos)
                return true;
        return false;
    }

    static VGeneratedRide* ride_;
    static TempDir* dir_;
    static std::vector<VMvImportedParameter>* frames_;
    static VRideOutcome* outcome_;
    static std::vector<std::wstring>* log_;
};

VGeneratedRide* RideEndToEnd::ride_ = nullptr;
TempDir* RideEndToEnd::dir_ = nullptr;
std::vector<VMvImportedParameter>* RideEndToEnd::frames_ = nullptr;
VRideOutcome* RideEndToEnd::outcome_ = nullptr;
std::vector<std::wstring>* RideEndToEnd::log_ = nullptr;

bool Matches(const VOverstepPtr& o, const VExpectedDeviation& e)
{
    return o->GetKind() == e.kind && o->GetDegree() == e.degree && o->GetWayCoord().km == e.km &&
           std::fabs(o->GetWayCoord().m - e.m) <= 1.0;
}

// Every planted defect comes out once, as a deviation of its class and
// degree at its place, and is filed in its kilometre; nothing else of degree
// 3 or 4 comes out, from the detectors or the express assessment.
TEST_F(RideEndToEnd, PlantedDefectsComeOutOnceAtTheirPlaces)
{
    const VRideOutcome& out = *outcome_;
    const std::vector<VExpectedDeviation> expected = ExpectedDeviations();
    for (const VExpectedDeviation& e : expected) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(e.kind) << " degree " << e.degree << " at km " << e.km
                                        << " " << e.m << " m");
        std::size_t found = 0;
        for (const VOverstepPtr& o : out.deviations)
            found += Matches(o, e);
        EXPECT_EQ(found, 1u);
        std::size_t filed = 0;
        for (const VRideKmPtr& km : out.kilometres)
            for (std::size_t i = 0; i < km->GetOverstepCount(); ++i)
                filed += Matches(km->GetOverstep(i), e) && km->GetKmNum() == e.km;
        EXPECT_EQ(filed, 1u);
    }
    for (const auto* list : {&out.deviations, &out.express})
        for (const VOverstepPtr& o : *list) {
            if (o->GetDegree() < 3)
                continue;
            bool planted = false;
            for (const VExpectedDeviation& e : expected)
                planted = planted || Matches(o, e);
            EXPECT_TRUE(planted) << WStringToUtf8(DescribeDeviations({o}).front());
        }
}

// The file source gives every frame of the file; every frame is bound, goes
// through the default chain to its end (none is taken for rubbish, out of
// the direction or out of time) and reaches the recorder once, in order;
// every kilometre post the operator marked is bound where the way has it.
TEST_F(RideEndToEnd, EveryFrameReachesTheRecorderOnceAndInOrder)
{
    ASSERT_EQ(frames_->size(), ride_->FrameCount());
    const VRideOutcome& out = *outcome_;
    EXPECT_EQ(out.processed, AllFrames());
    EXPECT_EQ(out.recorded, AllFrames());
    EXPECT_EQ(out.chainOut, AllFrames());
    for (int km = 1; km <= 4; ++km) {
        const std::wstring post = L"[км столб 0x" + std::to_wstring(km) + L" с координатой " +
                                  std::to_wstring((km - 1) * 1000) + L" м]";
        EXPECT_TRUE(Logged(L"Привязка: " + post + L" к " + post + L". Поправка: 0.00 м [0.00]")) << km;
    }
    EXPECT_FALSE(Logged(L"Ошибки отметок времени"));
    EXPECT_FALSE(Logged(L"не построено"));
    // Every deviation, the service records of the ride's end among them,
    // found its kilometre.
    EXPECT_FALSE(Logged(L"Не обработано отступление"));
}

// One record per kilometre, in order, each with the frames of its
// kilometre (and the few metres the neighbours share); the three workbooks
// of the report open, the deviation list and the kilometre list holding the
// ride's; the section's logs and end files are where they belong.
TEST_F(RideEndToEnd, KilometreDataAndWorkbooks)
{
    const VRideOutcome& out = *outcome_;
    ASSERT_EQ(out.kilometres.size(), 4u);
    for (int km = 1; km <= 4; ++km) {
        SCOPED_TRACE(km);
        const VMVKmData& data = *out.kilometres[km - 1];
        EXPECT_EQ(data.GetKmNum(), km);
        EXPECT_GE(data.GetFrameCount(), 4000u);
        EXPECT_LE(data.GetFrameCount(), 4000u + 2 * 61u);
    }

    const std::string folder = WStringToUtf8(out.rideFolder + L"/" + out.rideFileName);
    for (const char* suffix : {"_apr_markers.log", "_options.log", "_switches.csv"})
        EXPECT_TRUE(std::filesystem::exists(folder + suffix)) << suffix;
    for (const char* name : {"zeroLinePlan.tmp", "zeroLineLevel.tmp"})
        EXPECT_TRUE(std::filesystem::exists(WStringToUtf8(out.recordingFolder) + "/" + name)) << name;
    const XlsxSheet deviations = ReadXlsxSheet(folder + "_oversteps.xlsx");
    const XlsxSheet kilometres = ReadXlsxSheet(folder + "_km.xlsx");
    const XlsxSheet control = ReadXlsxSheet(folder + "_control.xlsx");
    ASSERT_FALSE(deviations.empty());
    ASSERT_FALSE(control.empty());
    // A header and a row per kilometre.
    ASSERT_EQ(kilometres.size(), 5u);
    for (std::size_t row = 1; row <= 4; ++row)
        EXPECT_EQ(RowTexts(kilometres, row).at(0), std::to_wstring(row));
    // Each planted defect has its row: kilometre, metre, degree.
    const std::vector<std::wstring> header = RowTexts(deviations, 0);
    auto column = [&](const std::wstring& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t kmColumn = column(L"Км"), mColumn = column(L"м"), degreeColumn = column(L"Степень");
    ASSERT_LT(degreeColumn, header.size());
    for (const VExpectedDeviation& e : ExpectedDeviations()) {
        std::size_t rows = 0;
        for (std::size_t row = 1; row < deviations.size(); ++row) {
            const std::vector<std::wstring> cells = RowTexts(deviations, row);
            rows += cells.size() > degreeColumn && cells[kmColumn] == std::to_wstring(e.km) &&
                    std::fabs(std::stod(cells[mColumn]) - e.m) <= 1.0 && cells[degreeColumn] == std::to_wstring(e.degree);
        }
        EXPECT_EQ(rows, 1u) << e.km << " km " << e.m << " m";
    }
}

// A ride's result depends on its frames and settings only: the same frames
// twice in one process, and once handed to the collector in chunks of other
// sizes, give the same deviations, kilometres and recorded frames.
TEST_F(RideEndToEnd, ReplayIsDeterministic)
{
    LogCapture log;
    VGeneratedRideScope scope(*ride_);
    const VRideOutcome& first = *outcome_;
    const VRideOutcome second = Run({100});
    const VRideOutcome chunked = Run({1, 7, 333, 4096, 50});
    ASSERT_FALSE(first.deviations.empty());
    ASSERT_FALSE(first.kilometres.empty());
    for (const VRideOutcome* other : {&second, &chunked}) {
        EXPECT_EQ(DescribeDeviations(other->deviations), DescribeDeviations(first.deviations));
        EXPECT_EQ(DescribeDeviations(other->express), DescribeDeviations(first.express));
        EXPECT_EQ(DescribeKilometres(other->kilometres), DescribeKilometres(first.kilometres));
        EXPECT_EQ(other->recorded, first.recorded);
    }
    EXPECT_EQ(first.recorded, AllFrames());
}

// A wild first frame 1000 m ahead of the ride, marked as a kilometre post,
// as the program takes it: it once made the good frames after it rollbacks
// and its mark bound the coordinate correction. It is dropped with its mark,
// and the ride comes out as without it.
TEST_F(RideEndToEnd, WildFirstFrameWithAPostCostsOnlyItself)
{
    std::vector<VMvImportedParameter> frames = *frames_;
    VMvImportedParameter wild = frames.front();
    wild.absCoord += 1000.0;
    wild.buttons |= 0x40;  // the operator's kilometre-post button
    frames.insert(frames.begin(), wild);
    LogCapture log;
    VGeneratedRideScope scope(*ride_);
    const VRideOutcome out = RunRide(*ride_, frames, {100}, dir_->wpath() + L"/spooler-wild");
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Абс.координата первого кадра"), 1u);
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Откат"), 0u);
    EXPECT_EQ(out.processed, AllFrames());
    EXPECT_EQ(out.chainOut, AllFrames());
    EXPECT_EQ(DescribeDeviations(out.deviations), DescribeDeviations(outcome_->deviations));
    EXPECT_EQ(DescribeKilometres(out.kilometres), DescribeKilometres(outcome_->kilometres));
}

// The results of a short generated ride (the benchmark's ride of 3 km, fed
// as bench/ride_bench feeds it) pinned by their digest: a change of any
// deviation or kilometre shows here when it happens. A change made on
// purpose gives the new digest, which "build/bench/bench/ride_bench 3"
// prints too.
TEST(RideDigest, AShortGeneratedRideKeepsItsResults)
{
    constexpr uint64_t kDigest = 0x09bddf1b50fa2fe4ull;
    TempDir dir;
    const VGeneratedRide ride(MakeLongRideSpec(3));
    VGeneratedRideScope scope(ride);
    LogCapture log;
    VRideSession session(ride, dir.wpath());
    const std::size_t perKm = static_cast<std::size_t>(1000.0 / VGeneratedRide::kFrameStep);
    std::vector<VMvImportedParameter> frames;
    for (std::size_t k = 0; k < 3; ++k) {
        frames.clear();
        for (std::size_t i = 0; i < perKm; ++i)
            frames.emplace_back(ride.Maker().Frame(k * perKm + i));
        session.Feed(frames.data(), frames.size(), {100});
    }
    session.End();
    EXPECT_GT(session.DeviationCount(), 0u);
    EXPECT_EQ(session.KilometreCount(), 3u);
    EXPECT_EQ(session.ResultDigest(), kDigest) << std::hex << session.ResultDigest();
    session.Processor().FinalizeRecording();
    DeleteSegmentFolder(session.Outcome().recordingFolder);
}

}  // namespace rideendtoend_test
