#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "calclib/intake/measurementframe.h"
#include "calclib/intake/testing/ridemaker.h"

namespace testing_support {

// A recorded frame file: raw 512-byte frames back to back from offset 0, as
// the replay of a recorded ride reads them. False when the file cannot be
// written whole.
bool WriteFrameFile(const std::string& path, const std::vector<VMeasurementFrame>& frames);
// The frames first ... first + count - 1 of the ride, made one at a time.
bool WriteFrameFile(const std::string& path, const VRideMaker& ride, std::size_t count, std::size_t first = 0);

}  // namespace testing_support
