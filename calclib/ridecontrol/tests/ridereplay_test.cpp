// The whole ride headless, as the office replays it: the generated ride's
// frame file and its track database through the runner into a data file,
// which is opened again and compared with what the controller published.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include <filesystem>
#include <fstream>
#include <map>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/generatedridedb.h"
#include "calclib/ridecontrol/riderunner.h"
#include "calclib/ridecontrol/testing/fakerideoutput.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "dblib/testing/fbtest.h"
#include "vztlib/paramtypes.h"

namespace ridereplay_test {

using testing_support::TempDir;

VTime RideTime() { return testing_support::TestRideStart(); }

// The generated ride, its frame file and its track database, built once for
// every test of the file.
class RideReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir();
        ride_ = new testing_support::VGeneratedRide(testing_support::MakeDefectRideSpec());
        ASSERT_TRUE(ride_->WriteFrameFile(dir_->file("ride.inm")));
        const std::string sql = std::filesystem::path(testing_support::SqlScriptPath("create_base.sql")).parent_path();
        testing_support::WriteGeneratedRideDatabase(*ride_, dir_->file("ride.fdb"), sql);
    }
    static void TearDownTestSuite()
    {
        delete ride_;
        delete dir_;
        ride_ = nullptr;
        dir_ = nullptr;
    }

    RideReplay() : process_(*ride_) {}

    testing_support::VReplayRequest Request(const std::string& frameFile) const
    {
        testing_support::VReplayRequest request;
        request.frameFile = frameFile;
        request.database = dir_->file("ride.fdb");
        request.way = testing_support::GetGeneratedWayKey(*ride_);
        request.time = RideTime();
        return request;
    }

    // A whole ride through the runner, its messages counted by kind.
    VRideRunResult Run(const testing_support::VReplayRequest& request, const std::string& rides,
                       std::map<int, int64_t>* kinds = nullptr, VHostInfo* ids = nullptr,
                       const std::function<void(VMvRideControl&)>& during = {},
                       std::vector<VMvMessageData>* recorded = nullptr)
    {
        std::wstring error;
        std::shared_ptr<VMvRideDescr> descr = testing_support::DescribeReplay(request, error);
        EXPECT_TRUE(descr) << WStringToUtf8(error);
        if (!descr)
            return VRideRunResult{true, error, {}, 0, 0, 0};
        std::filesystem::create_directories(dir_->file(rides) + "/work");
        VRideControlSetup setup = testing_support::MakeTestRideSetup(Utf8ToWString(dir_->file(rides) + "/work"));
        auto outputs = std::make_shared<testing_support::FakeRideOutput>();
        setup.makeOutputs = [outputs] { return outputs; };
        if (during) {
            // A clock a second on at every reading, so that the parts made
            // during one ride have fragments of their own.
            auto seconds = std::make_shared<std::atomic<time64_t>>(RideTime().ToTimeT());
            setup.clock = [seconds] { return seconds->fetch_add(1); };
        }
        VRideRunner runner(std::move(setup), Utf8ToWString(dir_->file(rides)));
        std::thread window;
        if (during)
            window = std::thread([&runner, &during] { during(runner.Control()); });
        VRideRunResult result = runner.Run(descr);
        if (window.joinable())
            window.join();
        if (kinds)
            for (const VMvMessageData& m : outputs->Recorded())
                ++(*kinds)[m.kind];
        if (recorded)
            *recorded = outputs->Recorded();
        if (ids)
            *ids = runner.Control().rideId.get();
        return result;
    }

    static TempDir* dir_;
    static testing_support::VGeneratedRide* ride_;
    testing_support::VRideProcessScope process_;
};

TempDir* RideReplay::dir_ = nullptr;
testing_support::VGeneratedRide* RideReplay::ride_ = nullptr;

TEST_F(RideReplay, RestartGivesTwoDataFilesTheFirstSavedDuringTheRide)
{
    testing_support::LogCapture log;
    bool firstSavedDuringRide = false;
    const VRideRunResult result =
        Run(Request(dir_->file("ride.inm")), "parts", nullptr, nullptr, [&](VMvRideControl& control) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (control.frameCount.get() < 200 && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            control.restartRequest.set();
            // The runner saves the closed part and clears part finished
            // while the second part runs.
            while (std::chrono::steady_clock::now() < limit && !control.finished.get()) {
                if (!control.partFinished.get() && !control.closedPartFolder.get().empty()) {
                    firstSavedDuringRide = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    ASSERT_FALSE(result.failed) << WStringToUtf8(result.failure);
    EXPECT_TRUE(firstSavedDuringRide);
    ASSERT_EQ(result.dataFiles.size(), 2u);
    EXPECT_NE(result.dataFiles[0].GetPath(), result.dataFiles[1].GetPath());
    std::vector<std::wstring> rideIds;
    for (const VFileName& f : result.dataFiles) {
        VDataSet ds;
        ASSERT_TRUE(ds.Open(f, VDataSet::OpenedForReading)) << WStringToUtf8(ds.GetLastMessage());
        const VHeaderAddon& h = ds.GetHeaderAddon();
        rideIds.push_back(h.Get(h.RIDE_ID));
        EXPECT_FALSE(rideIds.back().empty());
    }
    EXPECT_NE(rideIds[0], rideIds[1]);
    EXPECT_EQ(log.Count(VLOG_INFO, L"ID участка поездки: "), 2u);
}

TEST_F(RideReplay, FrameFileAndDatabaseIntoOneDataFile)
{
    testing_support::LogCapture log;
    std::map<int, int64_t> kinds;
    VHostInfo ids;
    const VRideRunResult result = Run(Request(dir_->file("ride.inm")), "first", &kinds, &ids);
    ASSERT_FALSE(result.failed) << WStringToUtf8(result.failure);
    ASSERT_EQ(result.dataFiles.size(), 1u);
    EXPECT_GT(result.frames, static_cast<int64_t>(ride_->FrameCount()) * 9 / 10);
    EXPECT_EQ(result.deviations, kinds[kMessageDeviation]);
    EXPECT_EQ(result.kilometres, kinds[kMessageKilometre]);
    EXPECT_EQ(result.kilometres, ride_->Spec().kilometres);
    EXPECT_GE(result.deviations, static_cast<int64_t>(testing_support::ExpectedDeviations().size()));

    VDataSet ds;
    ASSERT_TRUE(ds.Open(result.dataFiles[0], VDataSet::OpenedForReading)) << WStringToUtf8(ds.GetLastMessage());
    ASSERT_TRUE(ds.Load(ABS_COORD)) << WStringToUtf8(ds.GetLastMessage());
    EXPECT_EQ(static_cast<int64_t>(ds.GetAbsCoord().GetCount()), result.frames);
    ASSERT_TRUE(ds.Load(OVRS3)) << WStringToUtf8(ds.GetLastMessage());
    EXPECT_EQ(static_cast<int64_t>(ds.GetRecordedOversteps().size()), result.deviations);
    const VHeaderAddon& h = ds.GetHeaderAddon();
    EXPECT_FALSE(ids.fragment.empty());
    EXPECT_FALSE(ids.guid.empty());
    EXPECT_EQ(h.Get(h.RIDE_ID), ids.fragment);
    EXPECT_EQ(h.Get(h.SESSION_ID), ids.guid);

    // The same ride again: the same results.
    const VRideRunResult second = Run(Request(dir_->file("ride.inm")), "second");
    ASSERT_FALSE(second.failed) << WStringToUtf8(second.failure);
    EXPECT_EQ(second.frames, result.frames);
    EXPECT_EQ(second.deviations, result.deviations);
    EXPECT_EQ(second.kilometres, result.kilometres);
}

TEST_F(RideReplay, DamagedFramesEndTheRideWithWhatWasGood)
{
    testing_support::LogCapture log;
    // Twenty frames in the middle overwritten.
    const std::string damaged = dir_->file("damaged.inm");
    std::filesystem::copy_file(dir_->file("ride.inm"), damaged, std::filesystem::copy_options::overwrite_existing);
    const auto size = std::filesystem::file_size(damaged);
    {
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size - 8000 * 512));
        const std::string junk(20 * 512, '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const VRideRunResult result = Run(Request(damaged), "damaged");
    ASSERT_FALSE(result.failed) << WStringToUtf8(result.failure);
    ASSERT_EQ(result.dataFiles.size(), 1u);
    EXPECT_GT(result.frames, static_cast<int64_t>(ride_->FrameCount()) / 2);
    VDataSet ds;
    ASSERT_TRUE(ds.Open(result.dataFiles[0], VDataSet::OpenedForReading)) << WStringToUtf8(ds.GetLastMessage());
    ASSERT_TRUE(ds.Load(ABS_COORD));
    EXPECT_EQ(static_cast<int64_t>(ds.GetAbsCoord().GetCount()), result.frames);
}

TEST_F(RideReplay, WhatCannotBeReplayedIsSaid)
{
    std::wstring error;
    EXPECT_FALSE(testing_support::DescribeReplay(Request(dir_->file("missing.inm")), error));
    EXPECT_NE(error.find(L"missing.inm"), std::wstring::npos);
    testing_support::VReplayRequest other = Request(dir_->file("ride.inm"));
    other.way.wayCode = L"9";
    error.clear();
    EXPECT_FALSE(testing_support::DescribeReplay(other, error));
    EXPECT_FALSE(error.empty());
}

// The frames count from 0 on the measuring computer, while the track
// database lays the way from 1 km 1 m at 1001 m. Bound at that start point,
// the ride places them 1001 m further on, every planted defect a metre or
// two past its place; bound by their own coordinates (kilometre 0 for the
// first 1000 m), they stay where they are and their first kilometre lies
// before the way. Either way the data file's coordinates are those the ride
// placed its frames by: its deviations and kilometres lie among them, every
// frame on the way reaches the kilometres, none outside it makes one.
TEST_F(RideReplay, DataFileLiesWhereTheRidePlacedTheFrames)
{
    struct Case {
        const char* name;
        bool byComputer;
        bool hasStart;
        double firstCoord;  // of the data file, m
        std::vector<int32_t> kilometres;
        bool atThePlantedPlaces;
    };
    const Case cases[] = {
        {"start point", false, true, 1001.0, {1, 2, 3, 4}, true},
        {"computer's coordinate", true, false, 0.0, {1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        testing_support::VReplayRequest request = Request(dir_->file("ride.inm"));
        request.byComputer = c.byComputer;
        request.hasStart = c.hasStart;
        request.start = VWayCoord(1, 1.0f);
        std::vector<VMvMessageData> recorded;
        const VRideRunResult result =
            Run(request, c.byComputer ? "computer" : "start", nullptr, nullptr, {}, &recorded);
        ASSERT_FALSE(result.failed) << WStringToUtf8(result.failure);
        ASSERT_EQ(result.dataFiles.size(), 1u);
        VDataSet ds;
        ASSERT_TRUE(ds.Open(result.dataFiles[0], VDataSet::OpenedForReading)) << WStringToUtf8(ds.GetLastMessage());
        ASSERT_TRUE(ds.Load(ABS_COORD)) << WStringToUtf8(ds.GetLastMessage());
        const VAbsCoordData& abs = ds.GetAbsCoord();
        ASSERT_EQ(static_cast<int64_t>(abs.GetCount()), result.frames);
        ASSERT_TRUE(ds.Load(APRINFO)) << WStringToUtf8(ds.GetLastMessage());
        const VAprinfo& way = ds.GetAprinfo();
        // From where the ride started (the first frame handed out, a marker
        // correction of a metre), the header's section with it.
        EXPECT_NEAR(abs.GetItem(0), c.firstCoord, 1.5);
        const VRideSection section = ds.GetRideSection();
        const VWayCoord first = way.GetRealCoord(abs.GetItem(0));
        EXPECT_EQ(section.start.km, first.km);
        EXPECT_FLOAT_EQ(section.start.m, first.m);
        if (c.hasStart) {
            EXPECT_EQ(section.start.km, 1);
            EXPECT_NEAR(section.start.m, 1.0f, 1.5f);
        }

        // The kilometres hold every frame of the data file that lies on the
        // way, and only those (a frame at a kilometre's end may belong to
        // both kilometres).
        std::vector<double> onTheWay;
        for (uint64_t i = 0; i < abs.GetCount(); ++i)
            if (way.IsInDirection(abs.GetItem(i)))
                onTheWay.push_back(abs.GetItem(i));
        std::vector<int32_t> kilometres;
        std::vector<double> inKilometres;
        std::vector<const VBasicOverstep*> deviations;
        for (const VMvMessageData& m : recorded) {
            if (m.kind == kMessageKilometre) {
                kilometres.push_back(m.kilometre->GetKmNum());
                for (size_t i = 0; i < m.kilometre->GetFrameCount(); ++i)
                    inKilometres.push_back(m.kilometre->GetFrame(i).correctedAbsCoord);
            } else if (m.kind == kMessageDeviation) {
                deviations.push_back(m.deviation.get());
            }
        }
        EXPECT_EQ(kilometres, c.kilometres);
        std::sort(inKilometres.begin(), inKilometres.end());
        inKilometres.erase(std::unique(inKilometres.begin(), inKilometres.end()), inKilometres.end());
        EXPECT_EQ(inKilometres, onTheWay);
        // The deviations lie among the data file's coordinates, the first
        // kilometre's with them.
        ASSERT_FALSE(deviations.empty());
        int firstKilometre = 0;
        for (const VBasicOverstep* d : deviations) {
            EXPECT_GE(d->GetCoord(), abs.GetItem(0));
            EXPECT_LE(d->GetCoord(), abs.GetItem(abs.GetCount() - 1));
            EXPECT_NE(d->GetWayCoord().km, 0);
            firstKilometre += d->GetWayCoord().km == c.kilometres.front() ? 1 : 0;
        }
        EXPECT_GT(firstKilometre, 0);
        if (c.atThePlantedPlaces)
            for (const testing_support::VExpectedDeviation& e : testing_support::ExpectedDeviations()) {
                const auto there = [&e](const VBasicOverstep* d) {
                    return d->GetKind() == e.kind && d->GetDegree() == e.degree && d->GetWayCoord().km == e.km &&
                           std::fabs(d->GetWayCoord().m - (e.m + 1.0)) <= 2.0;
                };
                EXPECT_EQ(std::count_if(deviations.begin(), deviations.end(), there), 1)
                    << e.km << " km " << e.m << " m, degree " << e.degree;
            }
        ASSERT_TRUE(ds.Load(OVRS3)) << WStringToUtf8(ds.GetLastMessage());
        for (const VOverstepAnalysis& d : ds.GetRecordedOversteps()) {
            EXPECT_GE(d.GetCoord(), abs.GetItem(0));
            EXPECT_LE(d.GetCoord(), abs.GetItem(abs.GetCount() - 1));
        }
    }
}

}  // namespace ridereplay_test
