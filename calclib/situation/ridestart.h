#pragma once

// The ride context of a ride that the program starts, taken from the
// process-wide objects that own the settings and the neighbours: the edge
// between the options dialog and the program's start, which change them, and
// the ride, which reads only its context.

#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"

// The published snapshots of the decoding modes (the not-initialised error
// before they are loaded) and of the calculation options (their defaults
// before they are loaded), the process-wide track situation as its reading
// and writing roles (null before one is installed), the process-wide
// coordinate correction, and the penalty tables, condition makers and
// kilometre assessment installed now (null or empty when none are), and
// the published program configuration's printing switches. The
// situation is handed the ride's decoding modes (VSituation::SetRideOptions),
// so that its answers follow the ride, not the options published later.
VRideContext MakeProcessRideContext();

class VSituation;

// The same over the ride's own situation instead of the process-wide one
// (told the ride's decoding modes likewise); null: the context has none.
// The ride's copy of the decoding modes takes the choice's values; the
// published snapshot is left as it is.
VRideContext MakeProcessRideContext(VSituation* situation, const VRideOptionChoice& choice = {});

// The printing switches of the program configuration published last (the
// settings dialog publishes it); the process ride context's sheetPrinting.
VSheetPrinting ReadPublishedSheetPrinting();
