#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calclib/oversteps/overstep_analysis.h"

class VBaseDataFile;
class VDetectOptions;

// Stored deviations and corrupt-flag blocks made by the project's own
// writers, for the tests, the benchmark and the fuzz seeds.

namespace testing_support {

// Decoding modes with the INSTRUCTION value given.
std::shared_ptr<const VDetectOptions> InstructionOptions(const std::wstring& instruction);

// The stored form of a live deviation at the coordinate, through the
// constructor the ride recorder uses (instruction "ЦДИ-436/р").
VOverstepAnalysisPtr StoredDeviation(VOverstepData data);

// A deviation with every value the stored forms carry set: excluded with a
// reason, three speed sets, comments, a prefix, GNSS positions, odometer
// counts, correction numbers, edited.
VOverstepAnalysisPtr FullStoredDeviation(double coord);

// `count` deviations along a ride from the seed: several types (some with
// flag words), three speed sets, comments and prefixes, some excluded, and
// repeats (same content, so the same hash): every tenth deviation repeats
// the one before, and every twentieth row of repeats has a third record
// with number in row 5, which a load drops.
std::vector<VOverstepAnalysisPtr> GeneratedDeviations(size_t count, uint32_t seed);

// Writes a corrupt-flag block as the data-file writer does: one record per
// word of recordSize bytes (2 or 4), element type ULong, the tag in the
// header, not compressed. False when the block could not be written.
bool WriteFlagBlock(VBaseDataFile& file, int type, const std::vector<uint32_t>& words, int recordSize, int tag);

}  // namespace testing_support
