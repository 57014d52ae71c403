#pragma once

// Test support of the chain's stages: a small track situation installed as
// the process-wide one, the calculation options, frames, and a ride recorder
// that keeps what it is handed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calclib/chain/riderecorderaccess.h"
#include "calclib/intake/mvparameter.h"

namespace chain_testing {

// Kilometres 1 to 4 over the absolute coordinates 0 to 4000 m (the decoding
// modes marked initialised when they are not yet); the ride
// values direction and orientation as given.
void InstallSituation(int32_t moveDirection = 1, int32_t carOrientation = 1);

// Sets one option of the calculation options and publishes them.
void SetCalcOption(const std::wstring& name, const std::wstring& value);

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

}  // namespace chain_testing
