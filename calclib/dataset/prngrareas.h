#pragma once

// Rail cant and head tilt areas of a ride (PR_NGR_AREAS): the ride cut into
// stretches of one rail type and one rail fastening of the a-priori data,
// each with the smallest, mean and largest value, the corrupt share and the
// lengths beyond the outer class bounds 100/11 and 100/61 of the rail cant
// and head tilt of both rails.
//
// Errors: Load returns false with "Необходимый параметр не загружен" for a
// missing input; an area whose rail type or fastening is missing, ambiguous
// or without a name is left out.

#include <array>
#include <cstdint>
#include <string>

#include "baselib/waycoord.h"
#include "vztlib/indexlist.h"

class VAprinfo;
class VDataSet;
class VSidewayList;
class VSituation;

// One parameter over an area; lengths in metres, the corrupt share in percent
// of all the area's points.
struct VPrNgrValues {
    double min = 0;
    double mean = 0;
    double max = 0;
    double corruptPercent = 0;
    double aboveLength = 0;  // counted points above 100/11
    double belowLength = 0;  // counted points below 100/61
};

struct VPrNgrAreaDescr {
    double begin = 0;
    double end = 0;
    VRideSection section;
    int32_t railType = 0;
    int32_t fastening = 0;
    std::wstring railTypeName;
    std::wstring fasteningName;
    int32_t topSpeed = -1;  // km/h, -1 when no speed is set
    // PPR_POD_LEFT, PPR_POD_RIGHT, PPR_NAK_LEFT, PPR_NAK_RIGHT in this order.
    std::array<VPrNgrValues, 4> values{};
};

class VPrNgrAreas : public VIndexList<VPrNgrAreaDescr> {
public:
    static constexpr double kUpperBound = 100.0 / 11;
    static constexpr double kLowerBound = 100.0 / 61;

    // Builds the areas in ascending order; true at once when the list holds
    // areas already (a second call does not append them again). Counted
    // points: not corrupt in the parameter, not at a switch, not in a
    // declared side-track section. The situation is taken and not consulted.
    bool Load(const VAprinfo& aprinfo, const VAbsCoordData& abs, const VParameter& podLeft,
              const VParameter& podRight, const VParameter& nakLeft, const VParameter& nakRight,
              const VSituation& situation, const VSidewayList& sideways);

    void Clear() { Reset(); }
};

// The data set's loader (its inputs loaded before).
bool LoadPrNgrAreasOfDataSet(VDataSet& ds, int32_t code, uint16_t key, std::wstring& status);
