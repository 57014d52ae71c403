#pragma once

// Rail wear on curves, the reduced wear of each rail and the gauge channel
// that counts as the ride's gauge: derived float parameters of the data set,
// each filled into the data set's parameter of its code (N points, a corrupt
// flag per point, millimetres).

#include <cstdint>
#include <string>

class VDataSet;

// The wear of the loaded (outer) or the unloaded (inner) rail of a curve:
// UNI_WEAR, UNI_WEAR_UNLOADED and SUM_WEAR. Straight track gives 0.
class VWear {
public:
    // unloaded: the inner rail (UNI_WEAR_UNLOADED); total: the total wear of
    // the profile meter whatever the wear source says (SUM_WEAR). False, with
    // the status text, without coordinates or corrupt marks.
    static bool Calculate(VDataSet& ds, bool unloaded, bool total, std::wstring& status);
};

// The wear of the loaded rail used for the gauge correction.
class VWidthCorrectionWear {
public:
    static bool Calculate(VDataSet& ds, std::wstring& status);
};

// Vertical wear plus half the total side wear of one rail.
class VReducedWear {
public:
    // side: -1 left (REDUCED_WEAR_LEFT), +1 right (REDUCED_WEAR_RIGHT).
    static bool Calculate(VDataSet& ds, int side, std::wstring& status);
};

// ACTIVE_WIDTH: a copy of the gauge channel WIDTH_SOURCE chooses.
class VWidth {
public:
    static bool CalculateActive(VDataSet& ds, std::wstring& status);
};
