#pragma once

// Distortions: changes of the cross level over a short length, one detector
// for the track.
//
// A wave of the level stream is measured against the working level zero
// line (the value U of GetZeroLineWaveValue; a wave over two or more break
// points gives nothing) and graded from degree 4 down to 1 at the speeds in
// force at its middle. Under "ЦДИ-436/р" a wave longer than 30 m, elsewhere
// one longer than 20 m, is ignored; under "ЦДИ-436/р" a wave of 21 to 30 m
// whose extremes lie within its samples is tested as its two 20 m ends.
//
// The record keeps the rounded value and the length rounded up, and takes
// its restriction, flags and marks by the instruction in force, among them
// the freight rule: freight above 60 km/h, shorter than 10 m and above
// 18 mm lowers freight to 60 with "гр" and bit 26.

#include <cstdint>
#include <memory>

#include "calclib/detectors/wavecheck.h"
#include "calclib/detectors/waveconditions.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/oversteps/overstep_classes.h"

// The distortion record of a wave: value U and the rounded length.
std::shared_ptr<VDistortionOverstep> MakeDistortionOverstep(const VWave& wave, double value, double length,
                                                            int64_t degree, const VWaveContext& context);

class VCheckDistortion : public VWaveCheckBase {
public:
    explicit VCheckDistortion(const VWaveContext& context) : VWaveCheckBase(context) {}

    void Put(const VWavePtr& wave) override { GradeUpTo(*wave, 30, 20, 20); }
    void TestWave(const VWave& wave, std::deque<VOverstepPtr>& findings, bool split) const override;
};

class VDistortionOverstepDetector : public VWaveOverstepDetector {
public:
    explicit VDistortionOverstepDetector(const VWaveContext& context)
        : VWaveOverstepDetector(VWaveFamily::Distortion, 0, std::make_unique<VCheckDistortion>(context), context)
    {
    }
};
