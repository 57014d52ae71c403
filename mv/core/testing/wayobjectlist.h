#pragma once

// An object list of the start-of-ride dialog made in memory, as the loading
// makes it from ways of the made-up database (GenerateWays): direction
// "90001" ("Нижнеозёрск - Верхнеозёрск"), ways "1", "2", ... each from 1 km
// 0 m over lengthKm kilometres, a switch at 600 m of every kilometre
// numbered by its position in the whole list with the text "<km> (прав./
// прот.)", and a station "Станция <km>" at every tenth kilometre (start
// km:1, axis km:500, end km+1:1), code 1000 + km.

#include <cstddef>
#include <cstdint>

#include "mv/core/wayobjects.h"

namespace testing_support {

VWayObjectList MakeWayObjectList(size_t ways, int32_t lengthKm, bool withPoints = true);

}  // namespace testing_support
