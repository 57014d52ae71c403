/*
 * Tests RecoverLeftRides, which finds a ride recording left behind by a dead process, writes it
 * into the base's rides folder and otherwise into the spooler folder, and reports each result.
 * Setup and teardown clear the segment folders so that recordings from another test are not picked
 * up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "dblib/baselist.h"
#include "mv/core/leftrides.h"

namespace leftrides_test {

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

VAprinfo Way()
{
    // This builds a way for the test recording; the direction code and way name are set explicitly
    // here.
    VAprinfo way = MakeWay(101, 3);
    way.dirCode = L"15201";
    way.wayName = L"1";
    return way;
}

class LeftRidesTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveSegmentFolders(); }
    void TearDown() override { RemoveSegmentFolders(); }
    TempDir dir_;
};

TEST_F(LeftRidesTest, RecordingOfADeadProcessGoesIntoTheCurrentBasesRidesFolder)
{
    // A recording of 300 frames is left by a process that is no longer alive.
    ASSERT_GT(RecordInDeadProcess(Way(), 300), 0);
    VBaseListEntry base;
    base.ridesFolder = dir_.wpath() + L"/rides";
    fs::create_directories(WStringToUtf8(base.ridesFolder));
    LogCapture log;
    const auto recovered = RecoverLeftRides(&base, dir_.wpath());
    ASSERT_EQ(recovered.size(), 1u);
    ASSERT_TRUE(recovered[0].written);
    EXPECT_EQ(recovered[0].frameCount, 300u);
    // The returned folder carries a trailing slash, hence the appended "/".
    EXPECT_EQ(recovered[0].dataFile.GetFolder(), base.ridesFolder + L"/");
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Восстановлен файл поездки: " + recovered[0].dataFile.GetPath()));
    // Recovered once only.
    EXPECT_TRUE(RecoverLeftRides(&base, dir_.wpath()).empty());
}

TEST_F(LeftRidesTest, WithoutARidesFolderTheSpoolerFolderTakesIt)
{
    const std::wstring spooler = VAppFolders::Instance().GetSpoolerFolder().GetPath();
    const VBaseListEntry noFolder;
    // A null base and a base with an empty rides folder both fall back to the spooler folder.
    for (const VBaseListEntry* base : {static_cast<const VBaseListEntry*>(nullptr), &noFolder}) {
        ASSERT_GT(RecordInDeadProcess(Way(), 200), 0);
        const auto recovered = RecoverLeftRides(base, spooler);
        ASSERT_EQ(recovered.size(), 1u);
        ASSERT_TRUE(recovered[0].written);
        EXPECT_EQ(recovered[0].dataFile.GetFolder(), spooler + L"/");
        // The written file is removed so the second pass recovers only its own recording.
        fs::remove(WStringToUtf8(recovered[0].dataFile.GetPath()));
    }
}

}  // namespace

}  // namespace leftrides_test
