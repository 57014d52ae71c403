#pragma once

// What the geometry calculations need of a recorded ride. The ride data set
// lives in a library above this one and implements this interface; tests use
// the fake of calclib/geometry/testing/fakedataset.h.

#include <cstdint>
#include <vector>

#include "baselib/vtime.h"
#include "vztlib/indexlist.h"
#include "vztlib/parameters.h"

class VAprinfo;
class VCurveList;

// One sleeper tag read during the ride: the frame and the tag's code.
struct VRfidEntry {
    uint64_t index = 0;
    uint32_t code = 0;
};

class VDataSetAccess {
public:
    virtual ~VDataSetAccess() = default;

    // The absolute coordinate (m) of every frame; empty until loaded.
    virtual const VAbsCoordData& GetAbsCoord() = 0;
    // Loads or derives the parameter of the code; false when it cannot.
    virtual bool Load(int32_t code) = 0;
    // The float parameter of the code (empty, not loaded, when never loaded).
    virtual VParameter& GetParameter(int32_t code) = 0;
    // The a-priori data of the ride's way.
    virtual const VAprinfo& GetAprinfo() = 0;
    // The marked curves (code 22, CURVE_MARKS) or the model curves (23).
    virtual VCurveList& GetCurveList(int32_t code) = 0;
    // A plan mark of the list's active curve may stand at the frame.
    virtual bool CanPlacePlanMark(uint64_t index, int32_t listCode) = 0;
    // A level mark of the list's active curve may stand at the frame.
    virtual bool CanPlaceLevelMark(uint64_t index, int32_t listCode) = 0;

    // What the coordinate markers of a recorded ride read besides. A data
    // set that keeps none of these answers empty, unloaded containers.
    //
    // The double parameter of the code (GPS_LATITUDE, GPS_LONGITUDE); Load
    // tells whether it is there.
    virtual const VTemplateParameter<double>& GetDoubleParameter(int32_t code)
    {
        static const VTemplateParameter<double> none;
        return none;
    }
    // The operator marks (OP_MARKS); Load tells whether they are there.
    virtual const VOpMarkList& GetOpMarks()
    {
        static const VOpMarkList none;
        return none;
    }
    // The sleeper tags of the ride, in frame order.
    virtual const std::vector<VRfidEntry>& GetRfidList()
    {
        static const std::vector<VRfidEntry> none;
        return none;
    }
    // The date and time of the ride.
    virtual VTime GetRideTime() { return VTime::Zero(); }
    // The ride's direction of movement: +1 or -1.
    virtual int GetMoveDirection() { return 1; }
};
