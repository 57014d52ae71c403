#pragma once

#include <cstdint>
#include <memory>

// The penalty tables of the deviation norms, as the deviation classes ask
// them. The tables belong to the norms; the deviation model lies above them
// only through this interface, which the norms answer.
//
// Lifetime: the process-wide tables are installed once, at the first
// geometry detector, and never replaced, since their contents are constant;
// after that they are read from every thread without a lock.

// The tables in the norms' order (table k of the nine).
enum class VPenaltyTable : int {
    Widen = 1,
    Narrow = 2,
    Narrow1520 = 3,  // narrowing on a 1520 mm norm over the sleepers that call for it
    Distortion = 4,
    ShortDistortion = 5,
    Pit = 6,
    Level = 7,
    Eighth = 8,  // no deviation class uses it
    Rich = 9,
};

class VPenaltyTables {
public:
    virtual ~VPenaltyTables() = default;

    // The points of the first row of the table whose intervals hold the
    // first int (a gauge norm, or 0), the speed (km/h, -1 when not set), the
    // value, the extent (m) and the radius (m); 0 when no row does.
    virtual int GetPoints(VPenaltyTable table, int32_t first, int32_t speed, double value, double extent,
                          double radius) const = 0;
    // The points raised by the length of a level deviation, and of a gauge
    // deviation; the points themselves for a length outside the length
    // classes, 0 for 0 points.
    virtual int ScaleLevelPoints(double length, int points) const = 0;
    virtual int ScaleGaugePoints(double length, int points) const = 0;
};

// Installs the process-wide tables. The first installation holds for the
// life of the process: a later one changes nothing and answers false.
bool InstallPenaltyTables(std::shared_ptr<const VPenaltyTables> tables);
// The process-wide tables; std::runtime_error "Object class VDetectTables is
// not initialaized." before any were installed.
const VPenaltyTables& GetPenaltyTables();
