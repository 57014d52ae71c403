#pragma once

// Short irregularities of the longitudinal profile (JAGGY_PROFILE, mm: ten
// times the profile's deviation from its mean over a speed-dependent base),
// the vertical car-body acceleration they cause at the permitted speed
// (JAGGY_ACCELERATION_VERTICAL, m/s²), and the two deviation lists found in
// them (JAGGY_PROFILE_OVERSTEP, ACCELERATION_VERTICAL_OVERSTEP). A half-wave
// or an acceleration run still open at the last point of the ride is judged
// like any other (rideend.h).
//
// Errors: the calculators return false without throwing; the deviation
// lists never fail.

#include <cstdint>
#include <string>

#include "vztlib/parameters.h"

class VAprinfo;
class VDataSet;
struct VDerivedOverstepQueue;

// The tuning values the calculations read, given to them (the data set's
// loaders take them from the ".debug" file once per process).
struct VJaggyProfileSettings {
    bool curves = true;             // JAGGY_PROFILE_CURVES
    double derivativeBase = 20.0;   // ACCELERATION_DERIVATE_BASE, m
    double accelerationLength = 10; // ACCELERATION_LENGTH, m

    static VJaggyProfileSettings FromTuning();
};

class VJaggyProfile : public VParameter {
public:
    // From the profile integrated anew (never tied to references); a point
    // whose half base touches a side track, an incomplete curve or (with the
    // curves switched off) a vertical curve of the profile elements is 0
    // and corrupt. False, the status as it was, when no profile integrates.
    bool Calculate(VDataSet& ds, const VJaggyProfileSettings& settings);
};

class VAccelerationVertical : public VParameter {
public:
    // The second difference of JAGGY_PROFILE over the derivative base times
    // the permitted speed squared, from its first defined point up to (not
    // including) its last; corrupt where the base holds a corrupt point.
    bool Calculate(VDataSet& ds, const VJaggyProfileSettings& settings);
};

// Acceleration runs of the vertical condition longer than the settings'
// length, cut at side tracks and incomplete curves. Always true.
bool CalcAccelerationVerticalOversteps(VDerivedOverstepQueue& list, VDataSet& ds,
                                       const VJaggyProfileSettings& settings);
// The half-waves of JAGGY_PROFILE between its sign changes, judged by
// CheckJaggyProfileWave; loaded.
void CalcJaggyProfileOversteps(VDerivedOverstepQueue& list, VDataSet& ds);
// Appends the half-wave's deviation when its speed band, length and
// amplitude (mm) give a degree.
void CheckJaggyProfileWave(double begin, double end, double coord, double amplitude, double slope,
                           const VAprinfo& aprinfo, VDerivedOverstepQueue& list);
// The degree (1, 2, or 0 for none) of a half-wave by the largest permitted
// speed (km/h, -1 for none), its length (m) and amplitude (mm).
int32_t GetJaggyProfileDegree(int32_t speed, double length, double amplitude);

// The data set's loaders (their inputs loaded before).
bool LoadJaggyProfileOfDataSet(VDataSet& ds, int32_t code, uint16_t key, std::wstring& status);
bool LoadAccelerationVerticalOfDataSet(VDataSet& ds, int32_t code, uint16_t key, std::wstring& status);
bool LoadJaggyProfileOverstepsOfDataSet(VDataSet& ds, int32_t code, uint16_t key, std::wstring& status);
bool LoadAccelerationVerticalOverstepsOfDataSet(VDataSet& ds, int32_t code, uint16_t key, std::wstring& status);
