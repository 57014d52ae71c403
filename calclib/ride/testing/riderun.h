#pragma once

// A generated ride run the way the program runs it: the frame file replayed
// by the file source, the frames handed to the measurement collector in
// chunks, bound by the coordinate binder and put through the ride processor
// with the ride's chain, the writer recording with the ride recorder into
// the segment folders of the program's temporary folder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/singleton.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/importedparameter.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/situation/situation.h"

namespace testing_support {

// The frames of a frame file as the file source queues them (a fast replay
// of the whole file); empty when it cannot be replayed.
std::vector<VMvImportedParameter> ReplayFrameFile(const std::string& path, std::size_t frames);

// What a ride gave, in the order it came.
struct VRideOutcome {
    std::vector<VOverstepPtr> deviations;
    std::vector<VOverstepPtr> express;
    std::vector<VRideKmPtr> kilometres;
    // The frame numbers put into the processor, those the recorder was
    // handed, and those that came out at the end of the processing chain
    // (into the kilometre processor).
    std::vector<int32_t> processed;
    std::vector<int32_t> recorded;
    std::vector<int32_t> chainOut;
    // The section's ride folder, the base name of its files and its
    // recording's folder.
    std::wstring rideFolder;
    std::wstring rideFileName;
    std::wstring recordingFolder;
};

// What the recorder was handed of a frame and of a deviation.
struct VRecordedFrame {
    double absCoord = 0;
    float level = 0;
    float width = 0;
    float speed = 0;
};
struct VRecordedDeviation {
    double coord = 0;
    uint32_t type = 0;
    int64_t degree = 0;
    double value = 0;
};

// One line per deviation (class, degree, place, value, length, side,
// speeds, comment) and per kilometre (number, frames, deviations, score,
// mark): equal lines, equal results.
std::vector<std::wstring> DescribeDeviations(const std::vector<VOverstepPtr>& deviations);
std::vector<std::wstring> DescribeKilometres(const std::vector<VRideKmPtr>& kilometres);

// The process-wide state a ride started by the program reads, for the life
// of the object: fresh option sets with the given decoding modes, the
// coordinate correction, the penalty tables and the ride's way as the
// situation (until BuildChain makes the section's own).
class VGeneratedRideScope {
public:
    VGeneratedRideScope(const VGeneratedRide& ride,
                        const std::vector<std::pair<std::wstring, std::wstring>>& detectOptions = {});
    ~VGeneratedRideScope();
    VGeneratedRideScope(const VGeneratedRideScope&) = delete;
    VGeneratedRideScope& operator=(const VGeneratedRideScope&) = delete;

private:
    ScopedOptions options_;
    VSingleton<VSituation>::VScopedOverride situation_;
    VScopedCoordCorrection correction_;
};

// One ride of one route section as the program runs it: a ride processor
// with the express detector, the ride recorder and the section's real
// detectors and kilometre stages, opened by BuildChain over the ride's way
// with its ride folder under `spooler`; the frames go to the collector in
// chunks, each chunk released and bound before the next, and each frame the
// binder gives is put through the processor and its results taken. Needs a
// VGeneratedRideScope for its life.
class VRideSession {
public:
    VRideSession(const VGeneratedRide& ride, const std::wstring& spooler);
    ~VRideSession();
    VRideSession(const VRideSession&) = delete;
    VRideSession& operator=(const VRideSession&) = delete;

    // The frames `chunks[0]`, `chunks[1]`, ... at a time (the list repeated;
    // empty: all at once).
    void Feed(const VMvImportedParameter* frames, std::size_t count, const std::vector<std::size_t>& chunks);
    // The rest of the collector, then the processor's Finish.
    void End();

    // With `keep` false only the counts grow (a long ride).
    void KeepResults(bool keep);
    const VRideOutcome& Outcome();
    std::size_t DeviationCount() const { return deviationCount_; }
    std::size_t KilometreCount() const { return kilometreCount_; }
    std::size_t RailGapCount() const { return railGapCount_; }
    // A hash of the deviations', express deviations' and kilometres'
    // descriptions, each list in its own order, kept also when the results
    // are not: equal digests, equal results.
    uint64_t ResultDigest() const;
    std::size_t RecordedCount() const;
    // The values of the frames and the deviations the recorder was handed
    // (kept while the results are).
    const std::vector<VRecordedFrame>& RecordedFrames() const;
    const std::vector<VRecordedDeviation>& RecordedDeviations() const;
    VMvRideProcessor& Processor();

private:
    struct Parts;
    void Pass(bool ending);
    void Take();

    std::unique_ptr<Parts> parts_;
    VRideOutcome outcome_;
    bool keep_ = true;
    std::size_t deviationCount_ = 0;
    std::size_t kilometreCount_ = 0;
    std::size_t railGapCount_ = 0;
    uint64_t digests_[3] = {};
};

// A whole ride: a session fed all frames and ended, its outcome; the report
// writes its workbooks as the session ends.
VRideOutcome RunRide(const VGeneratedRide& ride, const std::vector<VMvImportedParameter>& frames,
                     const std::vector<std::size_t>& chunks, const std::wstring& spooler);

}  // namespace testing_support
