#pragma once

// A-priori data for the coordinate server's tests, fuzz target and
// benchmark: a plain way with its identification, one track distance over
// its whole length, stations every two kilometres and the EKASUI code of
// its road.

#include "calclib/aprinfo/aprinfo.h"

namespace testing_support {

// kilometres of 1000 m from km 100 at absolute coordinate 0, pickets
// built; direction "17001" "Южная - Северная", way "1", direction type 0;
// track distance "ПЧ-7" "Южная дистанция" of road 17 "Северная";
// stations "Ст. Станция N" on even kilometres, stretches between; EKASUI
// code "100200300" for road "17". Loaded.
VAprinfo MakeCoordWay(int kilometres = 5);

}  // namespace testing_support
