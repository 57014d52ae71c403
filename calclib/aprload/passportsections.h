#pragma once

// The passport sections of the main loader after the kilometres and the
// norms, each reading its table through the load's frame into its list of
// the a-priori data: check sections, stations and order speeds; structures,
// joints, crossings and switches; welded rails, sleepers, threads, bolt holes
// and the choice of the curve source; repairs, rails, fastenings and
// chamfered joints; traffic, way and line classes and GNSS marks.
//
// Errors: a failing statement is recorded by the frame and leaves its list
// as it was; a row that cannot be read is reported and skipped.

class VAprinfoLoadFrame;
class VDetectOptions;

void LoadCheckSections(VAprinfoLoadFrame& frame);
void LoadStations(VAprinfoLoadFrame& frame);
// cdi436: the instruction is "ЦДИ-436/р" (the procedure is told 0, else 1).
void LoadOrderSpeeds(VAprinfoLoadFrame& frame, bool cdi436);

void LoadBridges(VAprinfoLoadFrame& frame);
void LoadTunnels(VAprinfoLoadFrame& frame);
void LoadInsulatedJoints(VAprinfoLoadFrame& frame);
void LoadProfileMarks(VAprinfoLoadFrame& frame);
void LoadCrossings(VAprinfoLoadFrame& frame);
void LoadSwitches(VAprinfoLoadFrame& frame);

void LoadWeldedRails(VAprinfoLoadFrame& frame);
void LoadSleepers(VAprinfoLoadFrame& frame);
void LoadStraightThreads(VAprinfoLoadFrame& frame);
void LoadBoltHoles(VAprinfoLoadFrame& frame);
// The passport curves from the source that PASSPORT names.
void LoadCurveSource(VAprinfoLoadFrame& frame, const VDetectOptions& options);

// oldRepairs: the repair sections of the database's procedure (the tuning
// switch LOAD_OLD_REPAIRS), else the way's repair projects that no later one
// overlaps.
void LoadRepairs(VAprinfoLoadFrame& frame, bool oldRepairs);
void LoadRailTypes(VAprinfoLoadFrame& frame);
void LoadFastenings(VAprinfoLoadFrame& frame);
void LoadChamferedJoints(VAprinfoLoadFrame& frame);

void LoadTraffic(VAprinfoLoadFrame& frame);
void LoadWayClasses(VAprinfoLoadFrame& frame);
void LoadLineClasses(VAprinfoLoadFrame& frame);
void LoadGnssMarks(VAprinfoLoadFrame& frame);
