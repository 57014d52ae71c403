#pragma once

// The ride description the start-of-ride dialog hands back after OK: the
// route of the chosen mode, the start point placed at the start coordinate
// the last check read, the database of every section and the ride's own
// copy of the program settings.
//
// Errors: nothing here throws.

#include <cstdint>

#include "baselib/vtime.h"
#include "baselib/waycoord.h"

class VMvRideDescr;
class VRouteItem;
struct VMvConfig;

struct VRideCompletion {
    int32_t mode = 0;  // VMvSelectionMode
    // The direction the last check read (+1/-1); 0 when the coordinate
    // check box kept it from being read: the sections keep their points and
    // the direction comes from the first section.
    int32_t direction = 0;
    VWayCoord start;     // the start coordinate the last check read
    int32_t binding = 0; // "Привязка координат" when enabled, else 0
    VTime rideClock;
    int32_t typeOfTrail = 0;
};

// The section chosen on the main-way or station-way page (ignored in the
// route mode; may be null there).
void CompleteRideDescr(VMvRideDescr& descr, const VRouteItem* currentSection, const VRideCompletion& completion,
                       const VMvConfig& config);
