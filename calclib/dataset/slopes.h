#pragma once

// Profile elements and the ideal profile. From the profile marks, and from
// the kilometres and pickets of the a-priori data, the data set builds five
// lists of elements (straight chords or circular vertical curves) that state
// the slopes of the profile (PROFILE_SLOPE_ELEMENT, _KM, _PK, _HPK,
// _FICTION); from the marked elements it builds the ideal profile
// (APROX_PROFILE, cm) with its joints smoothed, and the profile's deviation
// from it (DIFF_PROFILE, mm).
//
// Errors: the builders return false with "Необходимый параметр не загружен"
// for a missing input; nothing in the marks makes them throw (three points
// of a vertical curve on one line make a straight chord).

#include <cstdint>
#include <string>

#include "vztlib/indexlist.h"
#include "vztlib/parameters.h"

class VAprinfo;
class VDataSet;
class VProfileMarkList;
struct VProfileMark;

// One profile element: heights in cm, coordinates in m.
struct VSlope {
    uint64_t begin = 0;
    uint64_t end = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool verticalCurve = false;
    // The centre of a vertical curve and its tangent length; 0 for a chord.
    double cx = 0, cy = 0;
    double tangent = 0;

    // Between two marks, their coordinates and heights rounded to whole
    // units; a vertical-curve mark makes a circular curve through its ends
    // and the profile at the middle point (a straight chord when the three
    // lie on one line or the middle is not a point of the profile).
    static VSlope FromMarks(const VProfileMark& m1, const VProfileMark& m2, const VParameter& profile);
    // A straight element between two points of the profile.
    static VSlope FromIndices(uint64_t i1, uint64_t i2, const VParameter& profile, const VAbsCoordData& abs);
    // The radius (m) of a vertical curve, else 0.
    double GetRadius() const;
    bool Holds(double x) const { return x1 <= x && x <= x2; }
};

class VSlopeList : public VIndexList<VSlope> {
public:
    // Builds the list of the code (104 to 108). True at once when loaded;
    // without any element the list stays not loaded (and true is returned).
    bool Build(const VParameter& profile, const VProfileMarkList& marks, const VAbsCoordData& abs,
               const VAprinfo& aprinfo, int32_t code);
    // The first element holding x; -1 for none.
    int64_t FindElement(double x) const;
    // The height (cm) of the elements at x; 0 outside them. Consecutive calls
    // with rising x follow the cached element (at a joint the later one).
    double GetValue(double x);

    void Clear()
    {
        Reset();
        cached_ = -1;
    }

private:
    void Append(const VSlope& slope)
    {
        items_.push_back(slope);
        loaded_ = true;
    }

    int64_t cached_ = -1;
};

// The ideal profile: the element list's heights, each joint smoothed by a
// quadratic Bézier curve over at most 35 m (and at most half the element)
// to either side.
class VAproxProfile : public VParameter {
public:
    bool Calculate(const VParameter& profile, const VAbsCoordData& abs, VSlopeList& elements);
    // Smooths the joint between elements a and a + 1.
    void SmoothJoints(const VAbsCoordData& abs, VSlopeList& elements, uint64_t a);
};

// Ten times the profile less the ideal profile, where the ideal profile is
// defined (from its first to its last value other than 0).
class VDiffProfile : public VParameter {
public:
    bool Calculate(const VParameter& profile, const VParameter& ideal);
};

// The data set's loaders (their inputs loaded before).
bool LoadSlopeListOfDataSet(VDataSet& ds, int32_t code, uint16_t key, std::wstring& status);
bool LoadAproxProfileOfDataSet(VDataSet& ds, int32_t code, uint16_t key, std::wstring& status);
bool LoadDiffProfileOfDataSet(VDataSet& ds, int32_t code, uint16_t key, std::wstring& status);
