#pragma once

// The two halves of VSituation's state, shared by its source files.

#include <map>
#include <unordered_set>

#include "calclib/geometry/zeroline.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/situation.h"

// The a-priori picture: built once by SetAprinfo and never changed after it
// is installed, so any number of threads may read it. The three searched
// lists and the picket speed cache guard their own mutable parts.
struct VSituation::Data {
    VAprinfo aprinfo{1};
    bool hasSpeeds = false;
    std::vector<VAprinfoKmRecord> sectionKms;
    VCachedRecordList<VAprinfoKmRecord> kmList;
    VCachedRecordList<VAprinfoDivisionRecord> divisionList;
    VCachedRecordList<VAprinfoSpeedRecord> speedList;
    std::vector<VAprinfoSwitchRecord> switches;
    std::vector<VAprinfoChamJointRecord> chamJoints;
    std::vector<VAprinfoBasicLabel> insJoints;
    std::vector<VAprinfoGNSSLabel> gnssLabels;
    VZeroLine passportLevelLine;
    VZeroLine passportPlanLine;
    VZeroLine gaugeNormLine;
    VZeroLine wearNormLine;
    VZeroLine workingLevelLine;
    VZeroLine workingPlanLine;
    std::deque<VMarkerList> markerLists;

    mutable std::mutex pkMutex;
    mutable std::map<std::pair<int32_t, int32_t>, VSpeeds> pkSpeeds;

    Data() = default;
    // The lists' remembered positions are not copied; the picket speed cache
    // is.
    Data(const Data& other);
    Data& operator=(const Data&) = delete;
};

// What the ride changes: guarded by VSituation::mutex_.
struct VSituation::RideState {
    std::wstring vps;
    std::wstring vpsVendor;
    std::wstring vpsModel;
    int32_t carOrientation = 0;
    int32_t moveDirection = 0;
    double startGpsTime = 0.0;
    uint32_t rideTime = 0;
    int32_t rideKind = -1;
    std::vector<VCorrectedSwitch> switches;
    std::vector<VAprinfoBasicLabel> insJoints;
    std::unordered_set<double> correctedJoints;
    std::deque<VJointCorrectionEvent> jointEvents;
    std::shared_ptr<const VZeroLine> workingLevelLine;
    std::shared_ptr<const VZeroLine> workingPlanLine;
};

// The point extractors of the situation's own queries (the geometry corrupt
// flag, the curve fits) over the published decoding modes and this
// situation: kept per thread and made again only when new options have been
// published or another situation asks, so the per-frame query neither locks
// nor allocates. The not-initialised error before the options are loaded.
const VPointExtractors& PublishedPointExtractors(const VSituation& situation);
