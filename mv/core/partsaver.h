#pragma once

// Saving one closed recording of a ride into its data file, with the log
// lines and the answer to the registration system the ride's form takes,
// and the worker that does it while the ride goes on: writing a long part
// takes seconds, which the window must not wait for. The worker saves one
// recording at a time, in the order they were handed to it.
//
// A recording is deleted once its data file is written (or when it holds
// no frame); one whose file could not be written stays, so that a later
// save (or the recovery at the next start) tries it again.
//
// Errors: nothing is thrown; an exception of a save is logged and counts as
// a failed save.
//
// Threads: the worker's members are called from the window's thread; the
// saves and their broadcasts run on the worker's thread.

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "baselib/filename.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/ridecontrol/broadcast.h"

struct VPartSaveJob {
    // The recording's folder.
    std::wstring folder;
    // Where the data file goes, and where when it cannot go there.
    std::wstring outputFolder;
    std::wstring fallbackFolder;
    VRideFileContext context;
    // The ride's form: "xml", "json" or empty.
    std::wstring formText;
};

struct VPartSaveResult {
    std::wstring folder;
    bool written = false;
    // The recording held no frame: there was nothing to write, and it is
    // deleted.
    bool empty = false;
    VFileName dataFile;

    // Nothing of the recording is left to save.
    bool Saved() const { return written || empty; }
};

// Writes, logs ("Записан файл: " path " [" N " кадров]", or "Сбой при записи
// файла: " path), answers by the form through send, and deletes the
// recording once written. A recording without a frame is deleted with
// neither a file nor an answer.
VPartSaveResult SaveRidePart(const VPartSaveJob& job, const VBroadcastSender& send);

class VPartSaveWorker {
public:
    explicit VPartSaveWorker(VBroadcastSender send) : send_(std::move(send)) {}
    // Waits for the saves handed over.
    ~VPartSaveWorker();
    VPartSaveWorker(const VPartSaveWorker&) = delete;
    VPartSaveWorker& operator=(const VPartSaveWorker&) = delete;

    // Queues the save; the worker's thread starts when none runs.
    void Add(VPartSaveJob job);
    // A save is queued or running.
    bool IsBusy() const;
    // Returns once every save handed over is done.
    void Wait();
    // The results of the saves done since the last call, in their order.
    std::vector<VPartSaveResult> TakeResults();

private:
    void Run();

    VBroadcastSender send_;
    mutable std::mutex mutex_;
    std::deque<VPartSaveJob> jobs_;
    std::vector<VPartSaveResult> results_;
    bool running_ = false;
    std::thread thread_;
};
