#pragma once

// The generated ride's way as a track database: an embedded Firebird file
// built from the project's SQL scripts, with the direction, the way, its
// kilometres, its track distance and division, and its order speeds of the
// generated way written into it with bound parameters. Loading that way back
// (LoadAprinfo) gives the a-priori data a ride of the generated frames is
// run over, as the program loads it. The way's texts and numbers are read
// from the generated ride itself, so the two cannot drift apart.

#include <string>

#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinforecords.h"

class VAprinfo;

namespace testing_support {

class VGeneratedRide;

// The periods written hold every date from 2000 to 2099.
void WriteGeneratedRideDatabase(const VGeneratedRide& ride, const std::string& path, const std::string& sqlFolder);

// The direction and way codes and the stretch of the generated way, as a
// ride over it asks for them.
struct VGeneratedWayKey {
    std::wstring dirCode;
    std::wstring wayCode;
    VWayRange stretch;
};
VGeneratedWayKey GetGeneratedWayKey(const VGeneratedRide& ride);

}  // namespace testing_support
