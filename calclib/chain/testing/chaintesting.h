#pragma once

// Test support of the chain's stages: a small track situation installed as
// the process-wide one, frames, and a ride recorder that keeps what it is
// handed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/singleton.h"
#include "calclib/chain/riderecorderaccess.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/situation/situation.h"

namespace testing_support {

// For the life of the object, new option sets (the decoding modes marked
// initialised) and, as the process-wide situation, kilometres 1 to 4 over the
// absolute coordinates 0 to 4000 m with the ride values direction and
// orientation as given. What was there before is back when it ends.
class ScopedSituation {
public:
    explicit ScopedSituation(int32_t moveDirection = 1, int32_t carOrientation = 1);
    ScopedSituation(const ScopedSituation&) = delete;
    ScopedSituation& operator=(const ScopedSituation&) = delete;

private:
    ScopedOptions options_;
    VSingleton<VSituation>::VScopedOverride situation_;
};

// A frame numbered n at the coordinate (absolute, bound and corrected alike).
std::shared_ptr<VMvParameter> MakeFrame(int32_t number, double coord = 0.0);

// Frame numbers of a sequence of frames.
std::vector<int32_t> Numbers(const std::vector<std::shared_ptr<VMvParameter>>& frames);

// Keeps the frame numbers and the deviations it is handed, in order.
class RecordingRecorder : public VRideRecorderAccess {
public:
    void WriteFrame(const VMvParameter& frame) override;
    void WriteOverstep(const VBasicOverstep& overstep) override;

    std::vector<int32_t> frames;
    std::vector<const VBasicOverstep*> oversteps;
};

}  // namespace testing_support
