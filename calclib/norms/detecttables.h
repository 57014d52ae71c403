#pragma once

// Errors: GetDetectTables throws std::runtime_error before the tables are
// installed; nothing else here throws but a failed allocation.

#include "calclib/norms/penaltytables.h"

// The eight penalty tables of the geometry deviations.
//
// Lifetime: one process-wide object, built once and never assigned again
// (its contents are constants, so a second copy would only be equal).
// InstallDetectTables marks it installed, as the first geometry detector
// does; from then on every thread reads it without a lock. A ride refers to
// this object, never to a copy.
class VDetectTables {
public:
    static constexpr const char* kClassName = "class VDetectTables";

    // Builds the eight tables in member order.
    VDetectTables();

    const VPenaltyTable& GetWidenTable() const { return WidenTable; }
    const VPenaltyTable& GetNarrowTable() const { return NarrowTable; }
    const VPenaltyTable& GetNarrow1520Table() const { return Narrow1520Table; }
    const VPenaltyTable& GetDistortionTable() const { return DistortionTable; }
    const VPenaltyTable& GetShortDistortionTable() const { return ShortDistortionTable; }
    const VPenaltyTable& GetPitTable() const { return PitTable; }
    const VPenaltyTable& GetLevelTable() const { return LevelTable; }
    const VPenaltyTable& GetRichTable() const { return RichTable; }

private:
    const VPenaltyTable WidenTable;  // gauge widening, by gauge norm, speed, length and radius
    const VPenaltyTable NarrowTable;  // gauge narrowing, by gauge norm and speed
    const VPenaltyTable Narrow1520Table;  // narrowing on a 1520 mm norm over the sleepers that call for it, up to 200 km/h
    const VPenaltyTable DistortionTable;  // distortion up to 20 m
    const VPenaltyTable ShortDistortionTable;  // distortion under 10 m at 61-120 km/h, freight 61-90 km/h
    const VPenaltyTable PitTable;
    const VPenaltyTable LevelTable;  // cross level
    const VPenaltyTable RichTable;  // alignment, by speed and length
};

// The builders of the tables, each a new table with its rows in order.
VPenaltyTable MakeWidenTable();
VPenaltyTable MakeNarrowTable();
VPenaltyTable MakeNarrow1520Table();
VPenaltyTable MakeDistortionTable();
VPenaltyTable MakeShortDistortionTable();
VPenaltyTable MakePitTable();
VPenaltyTable MakeLevelTable();
VPenaltyTable MakeRichTable();

// Builds the process-wide tables on the first call and marks them installed
// (release ordering); true on that call. A later call changes nothing and
// answers false. Safe from any thread.
bool InstallDetectTables();

// The process-wide tables once installed; before that std::runtime_error
// "Object class VDetectTables is not initialaized.". No lock.
const VDetectTables& GetDetectTables();
