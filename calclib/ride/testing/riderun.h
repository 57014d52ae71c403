#pragma once

// A generated ride run the way the program runs it: the frame file replayed
// by the file source, the frames handed to the measurement collector in
// chunks, bound by the coordinate binder and put through the ride processor
// with the ride's chain, the writer recording into a recorder fake.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/singleton.h"
#include "calclib/chain/riderecorderaccess.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/importedparameter.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/situation/situation.h"
#include "calclib/chain/parameterwriter.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/intake/coordbinder.h"
#include "calclib/intake/measurecollector.h"

class VOperatorNotifier;

namespace testing_support {

// The frames of a frame file as the file source queues them (a fast replay
// of the whole file); empty when it cannot be replayed.
std::vector<VMvImportedParameter> ReplayFrameFile(const std::string& path, std::size_t frames);

// What a ride gave, in the order it came.
struct VRideOutcome {
    std::vector<VOverstepPtr> deviations;
    std::vector<VOverstepPtr> express;
    std::vector<VRideKmPtr> kilometres;
    // The frame numbers the recorder was handed, and those put into the
    // processor.
    std::vector<int32_t> recorded;
    std::vector<int32_t> processed;
    // Those that came out at the end of the processing chain.
    std::vector<int32_t> chainOut;
};

// One line per deviation (class, degree, place, value, length, side,
// speeds, comment) and per kilometre (number, frames, deviations, score,
// mark): equal lines, equal results.
std::vector<std::wstring> DescribeDeviations(const std::vector<VOverstepPtr>& deviations);
std::vector<std::wstring> DescribeKilometres(const std::vector<VRideKmPtr>& kilometres);

// The processor's detectors and kilometre stages of one section, around the
// frame chains already in `stages`.
using VSectionDetectorsMaker = std::function<void(const VRideContext& context, VRideSectionStages& stages)>;
using VExpressDetectorMaker = std::function<std::shared_ptr<VRideDetector>(const VRideContext& context)>;

// The program's own: the section's stages of the process-wide situation,
// the report writing "<rideFileName>_oversteps.xlsx" and the others into
// the folder when the processor lets it go.
VSectionDetectorsMaker SectionDetectors(const std::wstring& rideFolder, const std::wstring& rideFileName);

// The process-wide state a ride started by the program reads, for the life
// of the object: fresh option sets with the given decoding modes, the
// ride's way as the situation, the coordinate correction initialised from
// its posts, the penalty tables and the condition makers installed.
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

// One ride through a new context, chains and processor: the frames go to
// the collector in chunks, each chunk released and bound before the next,
// and each frame the binder gives is put through the processor and its
// results taken. Needs a VGeneratedRideScope for its life.
class VRideSession {
public:
    // `tapChain`: a stage at the end of the processing chain notes the
    // frames that come out there (VRideOutcome::chainOut).
    VRideSession(const VGeneratedRide& ride, const VSectionDetectorsMaker& detectors,
                 const VExpressDetectorMaker& express, std::shared_ptr<VOperatorNotifier> notifier = nullptr,
                 bool tapChain = true);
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
    // Frames handed to the recorder.
    std::size_t RecordedCount() const;
    const VRideOutcome& Outcome() const { return outcome_; }
    std::size_t DeviationCount() const { return deviationCount_; }
    std::size_t KilometreCount() const { return kilometreCount_; }
    std::size_t RailGapCount() const { return railGapCount_; }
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
};

// A whole ride: the session fed all frames, ended, its outcome.
VRideOutcome RunRide(const VGeneratedRide& ride, const std::vector<VMvImportedParameter>& frames,
                     const std::vector<std::size_t>& chunks, const VSectionDetectorsMaker& detectors,
                     const VExpressDetectorMaker& express);

}  // namespace testing_support
