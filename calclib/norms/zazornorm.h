#pragma once

#include "baselib/speeds.h"

// The rail-gap limit in mm for the greatest speed g of the set: 25 above
// 100 km/h, 27 above 60, 31 above 25, else 36 (also when g is not set).
double GetZazorNorm(const VSpeeds& speeds);
