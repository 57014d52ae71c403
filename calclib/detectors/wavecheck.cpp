#include "calclib/detectors/wavecheck.h"

#include "calclib/detectors/waverecord.h"

void VWaveCheckBase::Grade(const VWave& wave, double splitLength)
{
    findings_.clear();
    if (splitLength > 0) {
        const auto [head, tail] = wave.Split(splitLength);
        TestWave(*head, findings_, true);
        TestWave(*tail, findings_, true);
    } else {
        TestWave(wave, findings_, false);
    }
    if (VOverstepPtr worst = PickWorstFinding(findings_, *context_.options))
        output_.push_back(std::move(worst));
    findings_.clear();
}
