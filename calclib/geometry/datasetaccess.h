#pragma once

// What the geometry calculations need of a recorded ride. The ride data set
// lives in a library above this one and implements this interface; tests use
// the fake of calclib/geometry/testing/fakedataset.h.

#include <cstdint>

class VAbsCoordData;
class VAprinfo;
class VCurveList;
class VParameter;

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
};
