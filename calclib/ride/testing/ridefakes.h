#pragma once

// Fakes of the ride processor's neighbours that keep what they are handed,
// and a ride description to build a ride's chain with.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "calclib/acquisition/ridedescr.h"
#include "calclib/chain/riderecordercontrol.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ride/sheetaccess.h"

namespace testing_support {

// A recorder whose recordings are folders "segment<N>" under the given
// folder (made when the recording starts), each started one second after the
// one before from `firstStart` (seconds since 1970). It keeps the frame
// numbers (or, with keepFrames false, only counts the frames) and deviations
// written, the starts, the identifiers and the finalisations.
class FakeRideRecorder : public VRideRecorderControl {
public:
    explicit FakeRideRecorder(std::wstring folder, time64_t firstStart = 1700000000);

    void WriteFrame(const VMvParameter& frame) override;
    void WriteOverstep(const VBasicOverstep& overstep) override;
    VTime AddSegment(const VAprinfo& aprinfo, const VRecordingStart& start) override;
    std::wstring GetLastSegmentFolder() const override;
    VTime GetStartTime(std::size_t index) const override;
    void WriteRideId(const VHostInfo& ids) override;
    void FinalizeAll() override;

    struct Segment {
        std::wstring folder;
        std::wstring dirCode;  // of the a-priori data it was started with
        std::wstring wayName;
        VRecordingStart start;
        VTime startTime;
        bool open = true;
        std::vector<std::wstring> ids;  // guids written while it was open
    };
    std::vector<Segment> segments;
    std::vector<int32_t> frames;
    std::size_t frameCount = 0;
    bool keepFrames = true;
    std::vector<const VBasicOverstep*> oversteps;
    int finalizeCalls = 0;

private:
    std::wstring folder_;
    time64_t firstStart_;
};

// One page per kilometre handed in, holding the kilometre; the printing
// switches as set last and how often they were set.
class FakeSheets : public VSheetProcessorAccess {
public:
    struct Page : VSheetPage {
        std::shared_ptr<VMVKmData> km;
    };

    void Put(const std::shared_ptr<VMVKmData>& km) override;
    bool Ready() const override { return !pages_.empty(); }
    bool Empty() const override { return pages_.empty(); }
    const VSheetPagePtr& Front() const override { return pages_.front(); }
    void Pop() override { pages_.pop_front(); }
    void SetPrintGeometry(bool print) override;
    void SetPrintExtra(bool print) override { printExtra = print; }
    void SetPrintExtra2230(bool print) override { printExtra2230 = print; }

    std::vector<std::shared_ptr<VMVKmData>> kms;
    bool printGeometry = false;
    bool printExtra = false;
    bool printExtra2230 = false;
    int switchSettings = 0;

private:
    std::deque<VSheetPagePtr> pages_;
};

class FakePrintQueue : public VPrintQueueAccess {
public:
    void Put(const VSheetPagePtr& page) override { pages.push_back(page); }
    std::vector<VSheetPagePtr> pages;
};

// A new kilometre every `perKm` frames; the open one comes out at the Flush.
// Keeps the frame numbers and the deviations it gets.
class FakeKmProcessor : public VRideKmProcessor {
public:
    explicit FakeKmProcessor(int perKm) : perKm_(perKm) {}

    void Put(const VRideFramePtr& frame) override;
    void Put(const VOverstepPtr& overstep) override { oversteps.push_back(overstep); }
    bool Ready() const override { return !out_.empty(); }
    bool Empty() const override { return out_.empty(); }
    const VRideKmPtr& Front() const override { return out_.front(); }
    void Pop() override { out_.pop_front(); }
    void Flush() override;

    std::vector<int32_t> frames;
    std::size_t frameCount = 0;
    bool keepFrames = true;
    std::vector<VOverstepPtr> oversteps;

private:
    void Close();

    int perKm_;
    int open_ = 0;
    std::deque<VRideKmPtr> out_;
};

// An express detector that keeps the frame numbers and gives nothing.
class FakeExpressDetector : public VQueuedDataProcessor<VRideFramePtr, VOverstepPtr> {
public:
    void Put(const VRideFramePtr& frame) override;
    std::vector<int32_t> frames;
    std::size_t frameCount = 0;
    bool keepFrames = true;
};

// A section maker giving a FakeKmProcessor of `perKm` frames and a
// pass-through rater and nothing else; it keeps what it was asked with and
// the kilometre processors it made.
struct FakeSectionStages {
    explicit FakeSectionStages(int perKm = 4000) : perKm(perKm) {}
    VSectionStageMaker Maker();

    int perKm;
    std::vector<VSectionStageStart> starts;
    std::vector<std::shared_ptr<FakeKmProcessor>> kmProcessors;
};

// A ride description of `sections` route sections, each on a way of the
// direction "27001" numbered from 1, started at `start`, of ride type
// `typeOfTrail`.
VMvRideDescr MakeRideDescr(std::size_t sections, const VTime& start, int32_t typeOfTrail = 0);

}  // namespace testing_support
