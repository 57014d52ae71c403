/*
 * Saves one recording through SaveSegmentFolder, then logs and broadcasts the outcome; a worker
 * thread runs such saves one after another. Add queues a job under the mutex and starts a thread
 * when none runs. Run takes jobs until the queue is empty, then clears running_ under the same
 * lock, so a later Add starts a fresh thread. Results collect in results_ until TakeResults swaps
 * them out.
 */
#include "mv/core/partsaver.h"

#include <optional>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/ridecontrol/controlmessages.h"

#include "mv/core/programlog.h"

namespace {

using mv_log::Log;

void Send(const VBroadcastSender& send, const std::optional<std::wstring>& message)
{
    // A message that could not be made, or an empty sender, is skipped without a log line.
    if (message && send)
        send(kRegistrationPort, *message);
}

}  // namespace

VPartSaveResult SaveRidePart(const VPartSaveJob& job, const VBroadcastSender& send)
{
    VPartSaveResult result;
    result.folder = job.folder;
    VRideFileResult file;
    try {
        file = SaveSegmentFolder(job.folder, job.outputFolder, job.fallbackFolder, job.context);
    } catch (const std::exception& e) {
        Log(VLOG_ERROR, TextToWStringLenient(e.what()));
        file.written = false;
        file.empty = false;
    }
    result.written = file.written;
    result.empty = file.empty;
    result.dataFile = file.dataFile;
    const std::wstring path = file.dataFile.GetPath();
    // A recording without a frame has no file to write and nothing to lose:
    // it is gone, and neither a file nor a failure is announced.
    if (file.empty)
        return result;
    if (file.written) {
        Log(VLOG_INFO, L"Записан файл: " + path + L" [" + std::to_wstring(file.frameCount) + L" кадров]");
        Send(send, MakeSaveResultMessage(job.formText, path, true));
        Send(send, MakeSavedFileMessage(job.formText, file.answer));
    } else {
        Log(VLOG_INFO, L"Сбой при записи файла: " + path);
        Send(send, MakeSaveResultMessage(job.formText, path, false));
        Send(send, MakeSaveFailedMessage(job.formText, path, file.answer));
    }
    return result;
}

VPartSaveWorker::~VPartSaveWorker() { Wait(); }

void VPartSaveWorker::Add(VPartSaveJob job)
{
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    // Run checks for an empty queue and clears running_ under this same lock, so a job is never
    // left queued with no thread to take it.
    if (running_)
        return;
    // The thread of an earlier batch has left its loop (running_ false).
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    thread_ = std::thread(&VPartSaveWorker::Run, this);
}

bool VPartSaveWorker::IsBusy() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

void VPartSaveWorker::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

std::vector<VPartSaveResult> VPartSaveWorker::TakeResults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<VPartSaveResult> results;
    // The swap leaves results_ empty, so each result is handed out once.
    results.swap(results_);
    return results;
}

void VPartSaveWorker::Run()
{
    for (;;) {
        VPartSaveJob job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (jobs_.empty()) {
                running_ = false;
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        VPartSaveResult result;
        result.folder = job.folder;
        // If SaveRidePart throws, the result keeps only the folder, with written and empty false,
        // so Saved() reports the recording as still to save.
        try {
            result = SaveRidePart(job, send_);
        } catch (...) {
            Log(VLOG_ERROR, L"Сбой при записи файла: " + job.folder);
        }
        // The lock is retaken only to publish the result. The save ran without it, so Add, IsBusy
        // and TakeResults are not held up by a long write.
        std::lock_guard<std::mutex> lock(mutex_);
        results_.push_back(std::move(result));
    }
}
