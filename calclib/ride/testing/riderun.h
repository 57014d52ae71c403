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
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/importedparameter.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/situation/situation.h"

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

// One run of the frames: a new context, chains and processor; the frames
// go to the collector `chunks[0]`, `chunks[1]`, ... at a time (the list
// repeated), each chunk released and bound before the next. `onFrame`, when
// given, is called after each frame put into the processor.
class VRideRunner {
public:
    VRideRunner(const VGeneratedRide& ride, VSectionDetectorsMaker detectors, VExpressDetectorMaker express);

    VRideOutcome Run(const std::vector<VMvImportedParameter>& frames, const std::vector<std::size_t>& chunks,
                     const std::function<void(std::size_t processed)>& onFrame = {});

    std::shared_ptr<VOperatorNotifier> notifier;

private:
    const VGeneratedRide& ride_;
    VSectionDetectorsMaker detectors_;
    VExpressDetectorMaker express_;
};

}  // namespace testing_support
