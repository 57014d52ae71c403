/*
 * Checks saving a closed ride recording, both directly through SaveRidePart and queued through
 * VPartSaveWorker. Each test records frames with a VRideRecorder into a temp folder and builds a
 * VPartSaveJob with output and fallback folders. It captures every answer the saver broadcasts
 * through a sender lambda. The tests cover where the data file lands, what the log says, and
 * whether the recording folder is deleted or kept. They also check how the job's formText picks
 * the answer: JSON, XML, or none when it is empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/testing/scopedoptions.h"
#include "mv/core/partsaver.h"

namespace partsaver_test {

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Builds a filesystem path from the UTF-8 form of a wide path, so the tests can probe files whose
// wide names come from the code under test.
fs::path P(const std::wstring& path) { return fs::path(WStringToUtf8(path)); }

class PartSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called in both SetUp and TearDown, so a test neither starts with nor leaves behind what
        // RemoveSegmentFolders clears.
        RemoveSegmentFolders();
        aprinfo_.dirCode = L"15201";
        aprinfo_.wayName = L"1";
        aprinfo_.dirName = L"Москва - Тверь";
        // Fixed ride start and ride id, so the guid can be searched for in the JSON answer.
        start_.rideStart.Assign(1700000000);
        start_.rideId.guid = L"guid-1";
        start_.rideId.fragment = L"frag-1";
        out_ = dir_.wpath() + L"/rides";
        fallback_ = dir_.wpath() + L"/fallback";
        // Both folders exist before any job points at them.
        fs::create_directories(P(out_));
        fs::create_directories(P(fallback_));
    }
    void TearDown() override { RemoveSegmentFolders(); }

    // A closed recording of `count` frames; its folder.
    std::wstring Record(int count)
    {
        // Each call opens a new segment. Frame numbers carry on through frame_, so Record(30)
        // twice writes frames 0 to 29 and then 30 to 59, at coordinates 100 to 129 and 130 to 159.
        recorder_.AddSegment(aprinfo_, start_);
        for (int i = 0; i < count; ++i)
            recorder_.WriteFrame(MakeRecorderFrame(frame_ + i, 100.0 + frame_ + i, 0));
        frame_ += count;
        // The segment is closed before its folder is handed out, because the saver works only on a
        // finished recording.
        recorder_.FinalizeAll();
        return recorder_.GetLastSegmentFolder();
    }

    VPartSaveJob Job(const std::wstring& folder, const std::wstring& form)
    {
        VPartSaveJob job;
        job.folder = folder;
        job.outputFolder = out_;
        job.fallbackFolder = fallback_;
        job.context.writeZeros = 0;
        job.formText = form;
        return job;
    }

    VBroadcastSender Sender()
    {
        // The worker calls the sender from its own thread, so the captured vectors are guarded by
        // sentMutex_.
        return [this](uint16_t port, const std::wstring& text) {
            std::lock_guard<std::mutex> lock(sentMutex_);
            ports_.push_back(port);
            sent_.push_back(text);
        };
    }

    ScopedOptions options_;
    TempDir dir_;
    VAprinfo aprinfo_ = MakeWay(101, 3);
    VRecordingStart start_;
    VRideRecorder recorder_;
    int frame_ = 0;
    std::wstring out_;
    std::wstring fallback_;
    std::mutex sentMutex_;
    std::vector<uint16_t> ports_;
    std::vector<std::wstring> sent_;
};

}  // namespace

TEST_F(PartSaverTest, SavedPartIsAnsweredByItsFormAndItsRecordingDeleted)
{
    const std::wstring folder = Record(50);
    LogCapture log;
    // A successful save deletes the recording, writes under the output folder and logs the path
    // with the frame count.
    const VPartSaveResult result = SaveRidePart(Job(folder, L"json"), Sender());
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.folder, folder);
    EXPECT_FALSE(fs::exists(P(folder)));
    const std::wstring path = result.dataFile.GetPath();
    // rfind at position 0 returns 0 only when the path starts with out_, meaning the file was
    // written to the output folder and not to the fallback.
    EXPECT_EQ(path.rfind(out_, 0), 0u) << WStringToUtf8(path);
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Записан файл: " + path + L" [50 кадров]"));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(ports_[0], kRegistrationPort);
    // The JSON answer for a written part carries code "3" and the ride's guid. The failure case
    // below answers with code "-1".
    EXPECT_NE(sent_[0].find(L"\"code\": \"3\""), std::wstring::npos) << WStringToUtf8(sent_[0]);
    EXPECT_NE(sent_[0].find(L"\"guid\": \"guid-1\""), std::wstring::npos) << WStringToUtf8(sent_[0]);
    VDataSet data;
    EXPECT_TRUE(data.Open(result.dataFile, VDataSet::OpenedForReading));
}

TEST_F(PartSaverTest, XmlAnswerByteForByte)
{
    const VPartSaveResult result = SaveRidePart(Job(Record(20), L"xml"), Sender());
    ASSERT_TRUE(result.written);
    ASSERT_EQ(sent_.size(), 1u);
    // The XML answer is compared whole: the written file's path and saveStatus 1.
    EXPECT_EQ(sent_[0], L"<?xml version='1.0' encoding='UTF-8'?><registrationInfo><vzt>" + result.dataFile.GetPath() +
                           L"</vzt><saveStatus>1</saveStatus></registrationInfo>");
}

TEST_F(PartSaverTest, FailedPartIsKeptAndAnsweredWithItsError)
{
    const std::wstring folder = Record(20);
    // Without the absCoord file the part cannot be written.
    fs::remove(P(GetSegmentFileName(folder, L"absCoord").GetPath()));
    LogCapture log;
    const VPartSaveResult json = SaveRidePart(Job(folder, L"json"), Sender());
    EXPECT_FALSE(json.written);
    EXPECT_TRUE(fs::exists(P(folder)));
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Сбой при записи файла: "));
    const VPartSaveResult xml = SaveRidePart(Job(folder, L"xml"), Sender());
    EXPECT_FALSE(xml.written);
    // An empty formText sends no answer, which is why three failed saves leave only two answers.
    EXPECT_TRUE(SaveRidePart(Job(folder, L""), Sender()).written == false);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_NE(sent_[0].find(L"\"code\": \"-1\""), std::wstring::npos) << WStringToUtf8(sent_[0]);
    EXPECT_NE(sent_[0].find(L"Сбой при записи файла: "), std::wstring::npos) << WStringToUtf8(sent_[0]);
    EXPECT_NE(sent_[1].find(L"<saveStatus>0</saveStatus>"), std::wstring::npos) << WStringToUtf8(sent_[1]);
    // The recording survives every failed attempt, so it can be saved again later.
    EXPECT_TRUE(fs::exists(P(folder)));
}

// A recording closed before its first frame has nothing to save: it goes,
// announced neither as a file nor as a failure.
TEST_F(PartSaverTest, PartWithoutFramesIsDeletedUnannounced)
{
    const std::wstring folder = Record(0);
    // Even with no frames the absCoord file is present, so the outcome below comes from the frame
    // count and not from a missing file.
    ASSERT_TRUE(fs::exists(P(GetSegmentFileName(folder, L"absCoord").GetPath())));
    LogCapture log;
    const VPartSaveResult result = SaveRidePart(Job(folder, L"json"), Sender());
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.empty);
    // Saved() holds for an empty part although nothing was written.
    EXPECT_TRUE(result.Saved());
    EXPECT_FALSE(fs::exists(P(folder)));
    EXPECT_TRUE(sent_.empty());
    EXPECT_FALSE(log.Contains(L"Сбой при записи файла"));
}

TEST_F(PartSaverTest, WorkerSavesOneAtATimeInOrder)
{
    const std::wstring first = Record(30);
    const std::wstring second = Record(30);
    ASSERT_NE(first, second);
    VPartSaveWorker worker(Sender());
    worker.Add(Job(first, L"json"));
    worker.Add(Job(second, L"json"));
    // Wait returns once both queued jobs are done, and results come back in the order the jobs
    // were added.
    worker.Wait();
    EXPECT_FALSE(worker.IsBusy());
    const std::vector<VPartSaveResult> results = worker.TakeResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].folder, first);
    EXPECT_EQ(results[1].folder, second);
    EXPECT_TRUE(results[0].written && results[1].written);
    // TakeResults hands results over once; a second call finds none.
    EXPECT_TRUE(worker.TakeResults().empty());
    ASSERT_EQ(sent_.size(), 2u);
    // A later batch starts a new thread.
    worker.Add(Job(Record(10), L""));
    // A job added after the first batch finished still runs: Wait returns and one result comes
    // back.
    worker.Wait();
    EXPECT_EQ(worker.TakeResults().size(), 1u);
}

}  // namespace partsaver_test
