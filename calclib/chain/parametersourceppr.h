#pragma once

// The rail-profile data source: the first stage of the main chain when the
// rail-profile unit's data are asked for. Besides the values that travel in
// every frame, the unit keeps further values per frame (joint impulses and
// steps, ballast and sleeper-box values, rail gaps, rail temperatures,
// equivalent conicity) in files of its own and serves them from its data
// server. Each frame names its file (PPR_FILE_CODE) and its row in it
// (PPR_KADR_CODE). The stage holds back the frames of one file; when the
// file changes it asks the server for nineteen arrays of that file, writes
// each frame's row of them into the frame's rail-profile block (slots 12 to
// 30) and releases the frames in their order.
//
// While the server cannot be reached frames pass straight through, with the
// slots as the decoders left them. A failed query closes the connection; the
// stage connects again at the next file, at most once per file, so an
// absent or silent server costs at most one time-out per file. A failure
// that repeats is logged once.
//
// Threads: the queries run in the ride thread; each waits at most 1 s.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "baselib/processing.h"
#include "calclib/chain/datasourceppr.h"

class VCalcOptions;
class VMvParameter;

class VParameterSourcePPR
    : public VQueuedDataProcessor<std::shared_ptr<VMvParameter>, std::shared_ptr<VMvParameter>> {
public:
    // Connects to the server of the ride's calculation options, which the
    // stage keeps for the files after a lost connection; a failure is logged
    // at level error and the stage starts unconnected.
    explicit VParameterSourcePPR(const VCalcOptions& options);
    // Frames still held are reported ("VParameterSourcePPR: Необработанные
    // данные...").
    ~VParameterSourcePPR() override;

    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Processes the frames of the file held.
    void Flush() override;

    // The number of the file's arrays, in the order they are asked.
    static constexpr int kArrayCount = 19;

private:
    void TryConnect();
    void ProcessBatch();
    void ReleasePending();

    std::deque<std::shared_ptr<VMvParameter>> pending_;
    // PPR_SERVER_ADDRESS and PPR_SERVER_PORT of the ride.
    std::wstring host_;
    std::wstring port_;
    VDataSourceAsyncPPR source_;
    std::optional<int32_t> lastFile_;  // file code of the last frame put
    std::wstring lastConnectError_;    // logged already; empty after a success
};
