#pragma once

// The two halves of VSituation's state, shared by its source files.

#include <map>
#include <optional>
#include <unordered_set>

#include "calclib/geometry/zeroline.h"
#include "calclib/geometry/zerolinetraits.h"
#include "calclib/situation/frametime.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/situation.h"

// The a-priori picture: built once by SetAprinfo and never changed after it
// is installed, so any number of threads may read it. The three searched
// lists guard their own mutable parts.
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

    // The largest speeds of each picket by (kilometre, picket), in ascending
    // order (of equal keys the first of the list), and those of a place in
    // no picket: worked out with the picture, so that the per-frame query
    // neither locks nor allocates.
    using PkKey = std::pair<int32_t, int32_t>;
    std::vector<std::pair<PkKey, VSpeeds>> pkSpeeds;
    VSpeeds noPkSpeeds;

    Data() = default;
    // The lists' remembered positions are not copied.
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

// What the situation's queries read of the decoding modes, resolved once.
struct VSituation::Settings {
    std::shared_ptr<const VDetectOptions> options;
    bool cdi436 = false;
    bool cp617 = false;
    bool prjDisabled = false;       // ENABLE_PRJ "Нет"
    bool useP50Correction = false;  // USE_P50_CORRECTION
    double maxSwitchCorrectionDistance = 0;  // MAX_SWITCH_CORRECTION_DISTANCE
    int switchSideCorrection = -1;           // SWITCH_SIDE_CORRECTION, as VRideSettings has it
    VZeroLineSwitches zeroLineSwitches;      // what the zero-line fits read
    VFrameTimeSource time = VFrameTimeSource::RideStart;
    // The point extractors of the geometry corrupt flag and the curve fits,
    // over these options and the situation.
    std::optional<VPointExtractors> points;

    Settings(std::shared_ptr<const VDetectOptions> detect, const VSituation& situation);
};

// The settings of the published options for the situation: kept per thread
// and made again only when new options have been published or another
// situation asks, so a per-frame query neither locks nor allocates. The
// not-initialised error before the options are loaded.
const VSituation::Settings& PublishedSettings(const VSituation& situation);
