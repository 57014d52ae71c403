#pragma once

// The generated ride as a data file: the generated data set given one of
// every stored container kind, and saved through VDataSet::Save, for the
// tests and benchmarks of loading and saving and the fuzz seeds.

#include <cstdint>
#include <string>

class VDataSet;

namespace testing_support {

struct VStoredKinds {
    // Recorded deviations (OVRS3).
    uint64_t deviations = 20;
};

// Fills, besides what MakeGeneratedDataSet made (and marks each changed):
// the 44 stored floats with corrupt marks (CURV, LEVEL, KURS and WIDTH kept)
// and the marks themselves as CORRUPT_BLOCK and CORRUPT_EXT_BLOCK (every
// flagged parameter corrupt at each point i with i % 97 == 5); the 4-byte floats TEMP_LEFT,
// TEMP_RIGHT, RA_TEMP_LEFT, RA_TEMP_RIGHT, USK_VERT; the unsigned LSF_NAME_LEFT,
// RA_SYSCOORD, LOCAL_TIME, RIDE_TIME; GPS_TIME; GPS_STATUS; the index lists
// OP_MARKS, MAG_ZAZOR, UGON_LEFT, UGON_RIGHT, BEACONS_LEFT, SLEEPERS, RFID;
// the gap lists ZAZOR_LEFT and ZAZOR_RIGHT (a gap every 25 m; the lists
// hold at least eight entries on a short ride); COMMENT,
// HISTORY, REPAIR_ESTIMATION; MODEL_CURVES (the curves as models);
// ZEROLINE_PLAN; OVRS3; HEADER_ADDON; SIDEWAYS (a kind-3 section before each
// curve); CONTROL_AREA (one every 10 km, at least one); LINE_MARKS (one on
// the straight before each curve).
void AddStoredKinds(VDataSet& dataSet, const VStoredKinds& kinds = VStoredKinds());

// The first point of the generated curve k of n over count points (the
// straight marks and side tracks stand before it).
uint64_t GeneratedCurveStart(uint64_t k, uint64_t curves, uint64_t count);

// Gives the data set the way identification of a ride file and saves it as a
// new data file at path (VDataSet::Save); the data set is then open on it.
bool SaveGeneratedDataFile(VDataSet& dataSet, const std::wstring& path);

}  // namespace testing_support
