#pragma once

// The degree norms of pits (dips of the longitudinal level), distortion
// (twist) and cross level, one row carrying the bands of all three: NormTable
// under every instruction but "ЦП-617", NormTableCP617 under "ЦП-617". Rows are
// sorted by Speeds.Lower, descending, and within a speed band by degree.
// Values in mm, speeds in km/h, extents in m.

#include <array>
#include <cstdint>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

class VDetectOptions;

struct VNormRecord {
    VInterval Pit;
    VInterval Distortion;
    VInterval Level;
    VSpeedInterval FreightSpeeds;
    VSpeedInterval Speeds;
    int64_t Degree = 0;
};

extern const std::array<VNormRecord, 30> NormTable;
extern const std::array<VNormRecord, 15> NormTableCP617;

// The band of the degree at the speeds, found by the common search in the
// table of the instruction of `options`; EmptyNormInterval when no row
// matches. The pit look-up gives EmptyNormInterval for an extent outside
// [0, 6] or NaN, the distortion look-up for one outside (0, 20] or NaN, before
// the instruction is asked.
const VInterval& FindPitNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds, double extent);
const VInterval& FindDistortionNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds,
                                    double extent);
const VInterval& FindLevelNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds);
// The same under the instruction the caller resolved once (cp617: "ЦП-617"),
// for the stages that look a norm up at every frame.
const VInterval& FindLevelNorm(bool cp617, int64_t degree, const VSpeeds& speeds);
// The same searches with the instruction asked and the speeds read once by
// the caller, for many degrees of one place (cp617: the instruction is
// "ЦП-617").
struct VNormSpeeds;
const VInterval& FindPitNorm(bool cp617, int64_t degree, const VNormSpeeds& speeds, double extent);
const VInterval& FindDistortionNorm(bool cp617, int64_t degree, const VNormSpeeds& speeds, double extent);
// The quick tests of a grader before its look-ups by degree: whether the pit
// (distortion) look-up takes the extent at all, and the least value a pit
// (distortion) band of either table holds: no band of any degree, at any
// speeds, under any instruction, holds a smaller value.
inline bool IsPitNormExtent(double extent)
{
    return extent >= 0 && extent <= 6;
}
inline bool IsDistortionNormExtent(double extent)
{
    return extent > 0 && extent <= 20;
}
extern const double LeastPitNorm;
extern const double LeastDistortionNorm;
