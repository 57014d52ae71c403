#pragma once

// The plan of a recorded ride: the corrected course, the course integrated
// from either rail's alignment, the measured plan as a polyline in a local
// plane, the ideal course and ideal plan over the plan elements, and the
// offsets of the measured plan from the ideal one. Each is derived on demand
// from the ride's data set and never written to the data file.
//
// Every Load returns true when the result is (now) loaded; a loaded result
// answers true at once. A missing input gives false with the status
// "Необходимый параметр не загружен"; nothing is thrown, except for a point
// index beyond a point vector (std::out_of_range).

#include <cstdint>
#include <vector>

#include "baselib/mathlib.h"
#include "vztlib/parameters.h"

class VDataSetAccess;

// A float parameter computed from others: created unloaded, marked loaded
// once its computation has succeeded.
class VDerivedParameter : public VParameter {
public:
    // Clears the values: not loaded, "Загрузка не производилась".
    void Reset() { Unload(); }

protected:
    // n zeros with clear corrupt flags, not yet loaded.
    void CreateUnloaded(uint64_t n);
    void MarkLoaded();
    // Not loaded with the missing-input status; returns false.
    bool FailMissingInput();
};

// The corrected course (radians): the measured course angle plus the
// meridian convergence, with one-point spikes repaired.
class VCourse : public VDerivedParameter {
public:
    bool Load(VDataSetAccess& dataSet);
};

// The course integrated from the alignment of one rail (side -1 left, +1
// right), starting at the measured course angle of the first frame.
class VCourseRich : public VDerivedParameter {
public:
    bool Load(VDataSetAccess& dataSet, int side);
};

// The ideal course: a straight line over each straight, each circular part
// and each transition of the curves of the list chosen by the model flag.
class VIdealCourse : public VDerivedParameter {
public:
    explicit VIdealCourse(int model = 1) : model_(model) {}
    bool Load(VDataSetAccess& dataSet);
    int GetModel() const { return model_; }

private:
    int model_;
};

// A parameter with one plane point (x, y in metres) per frame. x grows with
// the sine of the course and y with its cosine.
class VPointParameter : public VParameterProto<point_t> {
public:
    uint64_t GetCount() const override { return points_.size(); }
    point_t& GetItem(uint64_t index) override { return points_.at(index); }
    const point_t& GetItem(uint64_t index) const override { return points_.at(index); }

    // n points (0, 0), loaded (for a caller that fills the points itself).
    void Create(uint64_t n);
    // No points, not loaded.
    void Reset();

protected:
    std::vector<point_t> points_;
};

// The measured plan from the corrected course.
class VPlan : public VPointParameter {
public:
    bool Load(VDataSetAccess& dataSet);
    // The first and the last point whose x and y are both non-zero; -1 when
    // there is none. Searched once, then kept until the plan is rebuilt.
    int64_t GetFirstNonZeroIndex();
    int64_t GetLastNonZeroIndex();

private:
    void FindNonZero();
    bool searched_ = false;
    int64_t first_ = -1;
    int64_t last_ = -1;
};

// The ideal plan over the plan elements: chords over the straights, the
// curve model integrated over the curves, copies elsewhere, each element
// pinned to the measured plan at its ends and the joints smoothed.
// Model 0 uses CURVE_MARKS and PLAN_ELEM_LIST, 1 MODEL_CURVES and
// MODEL_PLAN_ELEM_LIST.
class VIdealPlan : public VPointParameter {
public:
    explicit VIdealPlan(int model) : model_(model) {}
    bool Load(VDataSetAccess& dataSet);
    int GetModel() const { return model_; }

private:
    void CorrectEnds(const VPointParameter& plan, uint64_t f, uint64_t l);
    int model_;
};

class VIdealPlanReal : public VIdealPlan {
public:
    VIdealPlanReal() : VIdealPlan(0) {}
};

class VIdealPlanModel : public VIdealPlan {
public:
    VIdealPlanModel() : VIdealPlan(1) {}
};

// The signed distance (cm) of the measured plan from the ideal plan.
class VPlanOffset : public VDerivedParameter {
public:
    explicit VPlanOffset(int model) : model_(model) {}
    bool Load(VDataSetAccess& dataSet);
    int GetModel() const { return model_; }

private:
    int model_;
};

class VPlanOffsetReal : public VPlanOffset {
public:
    VPlanOffsetReal() : VPlanOffset(0) {}
};

class VPlanOffsetModel : public VPlanOffset {
public:
    VPlanOffsetModel() : VPlanOffset(1) {}
};

// The meridian convergence (radians) added to the course at latitude phi
// (radians) and longitudes lambda, lambda0 in degrees. lambda0 of 0 means
// the central meridian of lambda's 6-degree zone.
double CalcMeridianConvergence(double phi, double lambdaDegrees, double lambda0Degrees);
