#pragma once

// Frames for the recorder, kept apart from the rest of the segment support:
// the dead recorder program (deadrecorder.cpp), which that support starts,
// makes them too.

#include <cstdint>

class VMvParameter;

namespace testing_support {

// A frame as the chain hands it to the recorder: number, coordinate (the
// computer's, the bound and the corrected one alike), path passed and speed
// as given, the value slots 0 and without fault flags.
VMvParameter MakeRecorderFrame(int32_t number, double absCoord, int32_t curve = 0);

}  // namespace testing_support
