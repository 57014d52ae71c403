/*
 * Holds the out-of-line virtual destructor of the picture source interface.
 */
#include "calclib/ridecontrol/imagesource.h"

VImageSource::~VImageSource() = default;
