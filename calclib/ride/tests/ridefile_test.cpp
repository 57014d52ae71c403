/*
 * Records the generated defect ride as the program does, writes its finalized segment into a data
 * file and reads that file back. It checks that frames, deviations, header fields and history come
 * back unchanged. The frames come from a frame file replayed through the file source, and the
 * session feeds them in chunks of 100 and then ends. The ride ids are saved before the recording
 * is finalized. The segment folder is written and then deleted, so every later read rests on the
 * data file alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/options/detectoptions.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/riderun.h"
#include "vztlib/paramtypes.h"

namespace ridefile_test {

using namespace testing_support;

// The ride as the program records and saves it: the generated ride through
// the file source, the intake and the ride processor with the ride
// recorder, the recording closed, its segment assembled into the data file
// and the file opened again.
TEST(RideFile, RecordedRideSavesAndReadsBack)
{
    TempDir dir;
    const VGeneratedRide ride(MakeDefectRideSpec());
    const std::string path = dir.file("ride.inm");
    ASSERT_TRUE(ride.WriteFrameFile(path));
    const std::vector<VMvImportedParameter> frames = ReplayFrameFile(path, ride.FrameCount());
    // Sets the VPS value that the data file's header is later expected to carry.
    VGeneratedRideScope scope(ride, {{L"VPS", L"ВПС-1"}});
    VRideSession session(ride, dir.wpath() + L"/spooler");
    session.Feed(frames.data(), frames.size(), {100});
    session.End();
    VHostInfo ids;
    ids.hostId = L"host-7";
    ids.guid = L"session-guid";
    ids.fragment = L"fragment-3";
    // These ids come back as the header's machine, session and ride fields, and the guid also
    // appears in the write's answer.
    session.Processor().SaveRideIds(ids);
    session.Processor().FinalizeRecording();

    const std::vector<VRecordedFrame>& recorded = session.RecordedFrames();
    const std::vector<VRecordedDeviation>& deviations = session.RecordedDeviations();
    ASSERT_FALSE(recorded.empty());
    ASSERT_FALSE(deviations.empty());
    const std::wstring folder = session.Outcome().recordingFolder;
    // The recording's own folder is a finalized segment (other tests of the
    // process may have left theirs beside it).
    std::vector<std::wstring> finalized;
    // Lists only finalized segments, and the session's own recording folder must be among them.
    for (const uint64_t i : ListSegments(true))
        finalized.push_back(GetSegmentFolder(i));
    EXPECT_NE(std::find(finalized.begin(), finalized.end(), folder), finalized.end());

    VRideFileContext context;
    context.options = VSingleton<VDetectOptions>::Snapshot();
    // The ride runs at one speed: kept although constant.
    context.writeZeros = 1;
    // Captures texts from warning level up, but only error texts fail the test.
    LogCapture log(VLOG_WARN);
    const VRideFileResult r = WriteSegmentFolderFile(folder, dir.wpath() + L"/rides", dir.wpath() + L"/fallback", context);
    for (const std::wstring& text : log.TextsAtLevel(VLOG_ERROR))
        ADD_FAILURE() << WStringToUtf8(text);
    ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
    EXPECT_EQ(r.frameCount, recorded.size());
    // Deleting the source folder here shows that the data file stands on its own for the reads
    // that follow.
    DeleteSegmentFolder(folder);
    EXPECT_FALSE(std::filesystem::exists(WStringToUtf8(folder)));

    VDataSet ds;
    ASSERT_TRUE(ds.Open(r.dataFile, VDataSet::OpenedForReading)) << WStringToUtf8(ds.GetLastMessage());
    ASSERT_TRUE(ds.Load(ABS_COORD));
    const VAbsCoordData& abs = ds.GetAbsCoord();
    ASSERT_EQ(abs.GetCount(), recorded.size());
    for (const int32_t code : {LEVEL, WIDTH, SPEED})
        ASSERT_TRUE(ds.Load(code)) << WStringToUtf8(ds.GetLastMessage());
    for (uint64_t i = 0; i < recorded.size(); ++i) {
        if (i > 0) {
            // Absolute coordinates must rise strictly from one frame to the next.
            ASSERT_GT(abs.GetItem(i), abs.GetItem(i - 1)) << i;
        }
        // Coordinate, level, width and speed must match the recorded frame exactly, with no
        // tolerance.
        ASSERT_EQ(abs.GetItem(i), recorded[i].absCoord) << i;
        ASSERT_EQ(ds.GetParameter(LEVEL).GetItem(i), recorded[i].level) << i;
        ASSERT_EQ(ds.GetParameter(WIDTH).GetItem(i), recorded[i].width) << i;
        ASSERT_EQ(ds.GetParameter(SPEED).GetItem(i), recorded[i].speed) << i;
    }

    ASSERT_TRUE(ds.Load(OVRS3)) << WStringToUtf8(ds.GetLastMessage());
    const auto& stored = ds.GetRecordedOversteps();
    ASSERT_EQ(stored.size(), deviations.size());
    for (size_t k = 0; k < stored.size(); ++k) {
        EXPECT_EQ(stored[k].GetType(), deviations[k].type) << k;
        EXPECT_EQ(stored[k].GetDegree(), deviations[k].degree) << k;
        // A stored deviation's coordinate may differ by up to half a metre, while its type, degree
        // and value must match exactly.
        EXPECT_NEAR(stored[k].GetCoord(), deviations[k].coord, 0.5) << k;
        EXPECT_DOUBLE_EQ(stored[k].GetValue(), deviations[k].value) << k;
    }

    const VHeaderAddon& h = ds.GetHeaderAddon();
    EXPECT_EQ(h.Get(h.VPS), L"ВПС-1");
    EXPECT_EQ(h.Get(h.PROG_VERSION), GetFullVersion());
    EXPECT_EQ(h.Get(h.MACHINE_ID), L"host-7");
    EXPECT_EQ(h.Get(h.SESSION_ID), L"session-guid");
    EXPECT_EQ(h.Get(h.RIDE_ID), L"fragment-3");
    ASSERT_TRUE(ds.Load(HISTORY));
    bool created = false;
    for (uint64_t k = 0; k < ds.GetHistory().GetCount(); ++k) {
        const std::wstring& text = ds.GetHistory().GetItem(k).text;
        // One history entry must start with the creation text and name this program's full
        // version.
        created = created || (text.rfind(L"Файл создан ", 0) == 0 &&
                              text.find(L" программой Мирвал версии " + GetFullVersion()) != std::wstring::npos);
    }
    EXPECT_TRUE(created);
    // The write's answer text carries the session guid as a quoted field.
    EXPECT_NE(r.answer.find(L"\"guid\": \"session-guid\""), std::wstring::npos);
    EXPECT_NE(r.answer.find(L"\"upnom\": \"27001\""), std::wstring::npos);
}

}  // namespace ridefile_test
