#pragma once

// What the geometry calculations need of a recorded ride. The ride data set
// lives in a library above this one and implements this interface; tests use
// the fake of calclib/geometry/testing/fakedataset.h.
//
// Errors, for the whole geometry library: wrong use (an input not loaded, a
// window longer than its data) throws (VException family); a stretch that
// cannot be computed is marked corrupt and logged, never thrown from a stage;
// stored forms (curve lists, zero lines) are read with a bool and a log line.

#include <cstdint>
#include <vector>

#include "baselib/vtime.h"
#include "vztlib/indexlist.h"
#include "vztlib/parameters.h"

class VAprinfo;
class VBaseDataFile;
class VCurveList;
class VPlanElemList;
class VPlan;
class VIdealPlan;
class VStraightMarkSource;
class VSidewaySource;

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

    // The double parameter of the code (GNSS latitude and longitude, radians).
    virtual VTemplateParameter<double>& GetDoubleParameter(int32_t code) = 0;
    // The stored reference longitude (radians); 0 when none is stored.
    virtual double GetReferenceLongitude() = 0;
    // The plan elements (93, PLAN_ELEM_LIST, or 97, MODEL_PLAN_ELEM_LIST).
    virtual VPlanElemList& GetPlanElemList(int32_t code) = 0;
    // Builds into list the plan elements over the curve list of the code
    // (22 or 23) with every curve split at its plan marks into circular
    // parts and transitions; false when it cannot.
    virtual bool BuildDetailedPlanElemList(int32_t curveListCode, VPlanElemList& list) = 0;
    // The straight marks (19, LINE_MARKS) and the side-track sections (20,
    // SIDEWAYS) the plan elements are built from; a data set that keeps
    // none answers lists that are not loaded.
    virtual const VStraightMarkSource& GetStraightMarkSource();
    virtual const VSidewaySource& GetSidewaySource();
    // The measured plan (91, PLAN).
    virtual VPlan& GetPlan() = 0;
    // The ideal plan (92, IDEAL_PLAN, or 95, MODEL_IDEAL_PLAN).
    virtual VIdealPlan& GetIdealPlan(int32_t code) = 0;

    // What the coordinate markers of a recorded ride read besides. A data
    // set that keeps none of these answers empty, unloaded containers.
    //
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

    // What the joint assessment reads besides. A data set that keeps none
    // of these answers empty, unloaded containers and no file.
    //
    // The unsigned parameter of the code (10, DPP: the path-sensor counter).
    virtual const VTemplateParameter<unsigned int>& GetUlongParameter(int32_t code)
    {
        static const VTemplateParameter<unsigned int> none;
        return none;
    }
    // The rail-gap list of the code (ZAZOR_LEFT, PPR_ZAZOR_RIGHT ...).
    virtual const VZazorList& GetZazorList(int32_t code)
    {
        static const VZazorList none;
        return none;
    }
    // The picture list of the code (PICTURES, RA_PICTURES ...); for a code
    // that is no picture list, VSimpleException "Параметр <key> не может
    // быть возвращен как VPictureList" (MakeNotPictureListError).
    virtual const VPictureList& GetPictureList(int32_t code);
    // The ride's open data file; null when there is none.
    virtual VBaseDataFile* GetDataFile() { return nullptr; }
};

// The error of a picture-list request for a code that is no picture list.
VSimpleException MakeNotPictureListError(int32_t code);
// Whether the code names a picture list (PICTURES, PPR_GRAPH, TRACKMEASURE, RA_PICTURES).
bool IsPictureListCode(int32_t code);
