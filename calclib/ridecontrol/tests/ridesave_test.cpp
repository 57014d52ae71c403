// A ride's parts from their closing to their saved files, as the window
// saves them: restarts of registration a few frames apart in a fast replay,
// parts opened within one second, and the process killed before, during and
// after the saves, then started again.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/testing/childwait.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/mainfile.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/riderecovery.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/riderunner.h"
#include "calclib/ridecontrol/testing/fakerideoutput.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "calclib/ridecontrol/testing/hookedrecorder.h"
#include "calclib/ridecontrol/testing/restartingride.h"
#include "vztlib/datafile.h"

namespace ridesave_test {

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::TempDir;

fs::path P(const std::wstring& w) { return fs::path(WStringToUtf8(w)); }

using testing_support::TestRideStart;
using testing_support::VHookedRideRecorder;

// A broadcast hook that keeps what was sent.
struct Sent {
    std::mutex mutex;
    std::vector<std::wstring> texts;
};

// The points of each data file, in order.
std::vector<uint64_t> PointsOf(const std::vector<VFileName>& files)
{
    std::vector<uint64_t> points;
    for (const VFileName& f : files) {
        VDataSet ds;
        points.push_back(ds.Open(f, VDataSet::OpenedForReading) ? ds.GetPointCount() : 0);
    }
    return points;
}

uint64_t Sum(const std::vector<uint64_t>& values)
{
    uint64_t sum = 0;
    for (const uint64_t v : values)
        sum += v;
    return sum;
}

// The files of the folder by name: the data files, or with `all` any.
std::vector<std::string> DataFilesIn(const std::string& folder, bool all = false)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (all || (name.size() > 4 && name.substr(name.size() - 4) == ".vzt"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The types of the file's blocks in their order when they run whole from its
// header to its end, as a save leaves a file; empty when it does not open or
// a block is missing or torn (a file cut short still opens, with the blocks
// before the cut).
std::vector<uint32_t> WholeBlocks(const std::string& path)
{
    VDataSet ds;
    if (!ds.Open(VFileName(Utf8ToWString(path)), VDataSet::OpenedForReading))
        return {};
    const VMainFile& file = ds.GetFile();
    std::vector<uint32_t> types;
    uint64_t end = kDataFileHeaderSize;
    for (uint64_t i = 0; i < file.GetBlockCount(); ++i) {
        const VDataFileBlockEntry& block = file.GetBlockEntry(i);
        if (block.offset != end)
            return {};
        types.push_back(block.GetTypeCode());
        end = block.offset + kBlockHeaderSize + block.GetStoredSize();
    }
    if (end != file.GetFileSize())
        return {};
    return types;
}

// The segment folders of the temporary folder.
std::vector<fs::path> SegmentFolders()
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(P(GetSegmentFolder(0)).parent_path(), ec))
        if (e.path().filename().string().rfind("mv.", 0) == 0)
            found.push_back(e.path());
    return found;
}

// A kilometre of the generated ride, its frame file written once for the
// file's tests.
class RideSave : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir();
        ride_ = new testing_support::VGeneratedRide(testing_support::OneKilometreSpec());
        ASSERT_TRUE(ride_->WriteFrameFile(dir_->file("ride.inm")));
    }
    static void TearDownTestSuite()
    {
        delete ride_;
        delete dir_;
        ride_ = nullptr;
        dir_ = nullptr;
    }

    RideSave() : process_(*ride_)
    {
        VAppFolders::Instance();
        testing_support::RemoveSegmentFolders();
    }
    ~RideSave() override { testing_support::RemoveSegmentFolders(); }

    // The folder, made.
    std::string Folder(const std::string& name)
    {
        fs::create_directories(dir_->file(name));
        return dir_->file(name);
    }

    // A controller's setup whose recorder restarts as the plan says.
    VRideControlSetup Setup(const std::string& work)
    {
        return testing_support::MakeRestartingRideSetup(Utf8ToWString(Folder(work)), plan_, recorder_);
    }

    std::shared_ptr<VMvRideDescr> Describe() const
    {
        return testing_support::DescribeGeneratedRide(*ride_, dir_->file("ride.inm"), TestRideStart());
    }

    // The whole ride through the runner into the rides folder.
    VRideRunResult Run(VRideControlSetup setup, const std::string& rides, std::shared_ptr<VMvRideDescr> descr)
    {
        VRideRunner runner(std::move(setup), Utf8ToWString(Folder(rides)));
        plan_->request = &runner.Control().restartRequest;
        VRideRunResult result = runner.Run(std::move(descr));
        plan_->request = nullptr;
        return result;
    }

    static TempDir* dir_;
    static testing_support::VGeneratedRide* ride_;
    testing_support::VRideProcessScope process_;
    std::shared_ptr<testing_support::VRestartPlan> plan_ = std::make_shared<testing_support::VRestartPlan>();
    testing_support::VRecorderHolder recorder_ = std::make_shared<std::shared_ptr<VHookedRideRecorder>>();
};

TempDir* RideSave::dir_ = nullptr;
testing_support::VGeneratedRide* RideSave::ride_ = nullptr;

// Parts closed faster than the window polls: every part has its data file,
// together they hold every frame recorded, and no recording is left behind.
TEST_F(RideSave, RestartsAFewFramesApartSaveEveryPartOnce)
{
    for (const int apart : {1, 2, 50}) {
        SCOPED_TRACE(apart);
        plan_->apart = apart;
        plan_->restarts = 3;
        const std::string rides = "apart" + std::to_string(apart);
        const VRideRunResult result = Run(Setup("work"), rides, Describe());
        ASSERT_FALSE(result.failed) << WStringToUtf8(result.failure);
        const VHookedRideRecorder& recorder = **recorder_;
        EXPECT_EQ(recorder.Parts(), 4u);
        ASSERT_EQ(result.dataFiles.size(), 4u);
        std::set<std::wstring> paths;
        for (const VFileName& f : result.dataFiles)
            paths.insert(f.GetPath());
        EXPECT_EQ(paths.size(), 4u);
        EXPECT_EQ(DataFilesIn(dir_->file(rides), true).size(), 4u);
        const std::vector<uint64_t> points = PointsOf(result.dataFiles);
        for (const uint64_t p : points)
            EXPECT_GT(p, 0u);
        EXPECT_EQ(Sum(points), static_cast<uint64_t>(recorder.Frames()));
        EXPECT_EQ(static_cast<int64_t>(Sum(points)), result.frames);
        EXPECT_TRUE(SegmentFolders().empty());
    }
}

// Three parts within one second by a clock that stands still: three
// identities, three files, each announced under the name of its own file,
// and each part's notices and pages under that name.
TEST_F(RideSave, PartsOfOneSecondHaveIdentitiesAndFilesOfTheirOwn)
{
    plan_->apart = 1;
    plan_->restarts = 2;
    VRideControlSetup setup = Setup("work");
    setup.clock = [] { return TestRideStart().ToTimeT(); };
    auto sent = std::make_shared<Sent>();
    setup.broadcast = [sent](std::uint16_t, const std::wstring& text) {
        std::lock_guard<std::mutex> lock(sent->mutex);
        sent->texts.push_back(text);
    };
    auto outputs = std::make_shared<testing_support::FakeRideOutput>();
    setup.makeOutputs = [outputs] { return outputs; };
    auto descr = Describe();
    descr->formText = L"json";
    descr->dataFolder = Utf8ToWString(dir_->file("second"));
    const VRideRunResult result = Run(std::move(setup), "second", descr);
    ASSERT_FALSE(result.failed) << WStringToUtf8(result.failure);
    ASSERT_EQ(result.dataFiles.size(), 3u);

    // The data files, with the identity each holds.
    std::vector<std::pair<std::wstring, std::wstring>> ids;
    std::set<std::wstring> paths;
    for (const VFileName& f : result.dataFiles) {
        VDataSet ds;
        ASSERT_TRUE(ds.Open(f, VDataSet::OpenedForReading));
        const VHeaderAddon& h = ds.GetHeaderAddon();
        ids.emplace_back(h.Get(h.SESSION_ID), h.Get(h.RIDE_ID));
        paths.insert(f.GetPath());
        EXPECT_FALSE(ids.back().second.empty());
    }
    const std::set<std::pair<std::wstring, std::wstring>> identities(ids.begin(), ids.end());
    EXPECT_EQ(identities.size(), 3u);
    EXPECT_EQ(paths.size(), 3u);

    // One announcement a part, naming that part's own file and identity.
    std::vector<std::wstring> texts;
    {
        std::lock_guard<std::mutex> lock(sent->mutex);
        texts = sent->texts;
    }
    ASSERT_EQ(texts.size(), 3u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        std::istringstream in(WStringToUtf8(texts[i]));
        boost::property_tree::ptree tree;
        ASSERT_NO_THROW(boost::property_tree::read_json(in, tree));
        const boost::property_tree::ptree& section = tree.get_child("common.livetra");
        EXPECT_EQ(Utf8ToWString(section.get<std::string>("vzt")), result.dataFiles[i].GetPath());
        EXPECT_EQ(Utf8ToWString(section.get<std::string>("fragid")), ids[i].second);
    }

    // Each part's outputs start before its messages and under its file's
    // name; a restart starts the new part's too.
    std::vector<std::wstring> started;
    for (const std::wstring& call : outputs->Calls())
        if (call.rfind(L"start ", 0) == 0)
            started.push_back(call.substr(call.rfind(L' ') + 1));
    ASSERT_EQ(started.size(), 3u);
    for (std::size_t i = 0; i < started.size(); ++i)
        EXPECT_EQ(started[i] + L".vzt", P(result.dataFiles[i].GetPath()).filename().wstring()) << i;
}

// ---------------------------------------------------------------------------
// The process killed and started again. The ride saver, a program of its
// own, rides and saves as the window would, reporting through a pipe; the
// test kills it at a stage and then starts again as the program does: the
// recovery at start-up.

// The ride saver with its pipes, started with the arguments that follow its
// path: the ride to its end with its parts' recordings kept, reported with
// their number and the frames recorded; then, on the word 's', each part
// saved, reported; then it waits to be killed.
class RideChild {
public:
    explicit RideChild(std::vector<std::string> args)
    {
        int reports[2];
        int words[2];
        if (pipe2(reports, O_CLOEXEC) != 0)
            return;
        reports_ = reports[0];
        if (pipe2(words, O_CLOEXEC) != 0) {
            close(reports[1]);
            return;
        }
        words_ = words[1];
        args.insert(args.begin(), MV_RIDE_SAVER);
        pid_ = testing_support::StartHelperProgram(args, failure_, words[0], reports[1]);
        close(words[0]);
        close(reports[1]);
    }
    ~RideChild()
    {
        Kill();
        if (reports_ >= 0)
            close(reports_);
        if (words_ >= 0)
            close(words_);
    }

    // Why it did not start, if it did not.
    const std::string& Failure() const { return failure_; }
    bool Started() const { return pid_ > 0; }
    // The next report: its kind, and two values.
    bool Next(int64_t& kind, int64_t& first, int64_t& second)
    {
        int64_t r[3] = {};
        if (!testing_support::WaitReadable(reports_)) {
            ADD_FAILURE() << "the ride's process reported nothing within " << testing_support::kChildBound.count()
                          << " s";
            return false;
        }
        if (read(reports_, r, sizeof r) != sizeof r) {
            ADD_FAILURE() << "the ride's process ended without its report";
            return false;
        }
        kind = r[0];
        first = r[1];
        second = r[2];
        return true;
    }
    void Say(char word) { (void)!write(words_, &word, 1); }
    void Kill()
    {
        if (pid_ <= 0)
            return;
        const testing_support::VChildEnd end = testing_support::KillChild(pid_);
        EXPECT_TRUE(end.ended) << end.failure;
        pid_ = -1;
    }

private:
    long pid_ = -1;
    int reports_ = -1;
    int words_ = -1;
    std::string failure_;
};

// Killed before the saves: the next start recovers each part once. Killed
// after them: it recovers nothing. Killed during them: no piece of a part is
// under its name, and the next start leaves one whole file a part.
TEST_F(RideSave, KilledBeforeDuringOrAfterTheSavesEachPartEndsInOneFile)
{
    enum Stage { Before, After, During };
    std::mt19937 rng(std::random_device{}());
    double saveSeconds = 0.0;
    std::vector<uint32_t> partBlocks;
    for (const Stage stage : {Before, After, During}) {
        SCOPED_TRACE(stage);
        testing_support::RemoveSegmentFolders();
        const std::string rides = dir_->file("killed");
        fs::remove_all(rides);
        fs::create_directories(rides);
        int64_t kind = 0, parts = 0, frames = 0, none = 0;
        {
            // Restarts 50 frames into a part, twice.
            RideChild child({dir_->file("ride.inm"), Folder("work"), rides, "50", "2"});
            ASSERT_TRUE(child.Started()) << child.Failure();
            ASSERT_TRUE(child.Next(kind, parts, frames));
            ASSERT_EQ(kind, testing_support::kRideSaverRidden);
            ASSERT_EQ(parts, 3);
            if (stage == After) {
                const auto begin = std::chrono::steady_clock::now();
                child.Say('s');
                ASSERT_TRUE(child.Next(kind, none, none));
                ASSERT_EQ(kind, testing_support::kRideSaverSaved);
                saveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                EXPECT_EQ(DataFilesIn(rides).size(), 3u);
            } else if (stage == During) {
                child.Say('s');
                std::uniform_real_distribution<double> at(0.0, saveSeconds);
                std::this_thread::sleep_for(std::chrono::duration<double>(at(rng)));
            }
            child.Kill();
        }
        // Under a part's name only its whole file, if anything (a file cut
        // short has a temporary name).
        for (const std::string& name : DataFilesIn(rides))
            EXPECT_FALSE(WholeBlocks(rides + "/" + name).empty()) << name;
        const std::size_t before = DataFilesIn(rides).size();

        const std::vector<VRecoveredSegment> recovered =
            RecoverOrphanedSegments(Utf8ToWString(rides), Utf8ToWString(rides), VRideFileContext());
        if (stage == Before) {
            EXPECT_EQ(recovered.size(), 3u);
        } else if (stage == After) {
            EXPECT_TRUE(recovered.empty());
        }
        EXPECT_EQ(before + recovered.size(), 3u);
        // Nothing but the parts' files.
        EXPECT_EQ(DataFilesIn(rides, true), DataFilesIn(rides));
        std::vector<VFileName> files;
        for (const std::string& name : DataFilesIn(rides)) {
            EXPECT_EQ(name.find("-2"), std::string::npos) << name;
            files.emplace_back(Utf8ToWString(rides + "/" + name));
            // Every part's file has the blocks of the first whole one.
            const std::vector<uint32_t> blocks = WholeBlocks(rides + "/" + name);
            if (partBlocks.empty())
                partBlocks = blocks;
            EXPECT_FALSE(blocks.empty()) << name;
            EXPECT_EQ(blocks, partBlocks) << name;
        }
        ASSERT_EQ(files.size(), 3u);
        EXPECT_EQ(static_cast<int64_t>(Sum(PointsOf(files))), frames);
        EXPECT_TRUE(SegmentFolders().empty());
        EXPECT_TRUE(RecoverOrphanedSegments(Utf8ToWString(rides), Utf8ToWString(rides), VRideFileContext()).empty());
    }
}

}  // namespace ridesave_test
