#include "calclib/detectors/wavecheck.h"

#include "calclib/detectors/waverecord.h"

#include <cmath>

void VWaveCheckBase::Grade(const VWave& wave, double splitLength)
{
    // Most waves find nothing: the findings are touched only when they hold
    // some (left over only when a test threw).
    if (!findings_.empty())
        findings_.clear();
    if (splitLength > 0) {
        const auto [head, tail] = wave.Split(splitLength);
        TestWave(*head, findings_, true);
        TestWave(*tail, findings_, true);
    } else {
        TestWave(wave, findings_, false);
    }
    if (findings_.empty())
        return;
    // A wave of values that are no finite numbers is measured by nothing,
    // though one of its ends may be.
    if (std::isfinite(wave.GetAmplitude())) {
        if (VOverstepPtr worst = PickWorstFinding(findings_, *context_.options))
            output_.push_back(std::move(worst));
    }
    findings_.clear();
}

void VWaveCheckBase::GradeUpTo(const VWave& wave, double longLimit, double shortLimit, double splitLength,
                               bool splitValidOnly)
{
    const double length = GetRoundedWaveLength(wave);
    const bool cdi436 = context_.IsCdi436();
    if (length > (cdi436 ? longLimit : shortLimit))
        return;
    const bool split = length > splitLength && cdi436 && wave.LiesWithinPoints() && (!splitValidOnly || wave.IsValid());
    if (split && !MayFindInEnds(wave))
        return;
    Grade(wave, split ? splitLength : 0.0);
}
