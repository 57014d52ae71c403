/*
 * Copies the four debug options into a VDetectionTuning, replacing every default, so detector
 * stages read plain fields instead of the options.
 */
#include "calclib/detection/detectiontuning.h"

#include "baselib/debugoption.h"

VDetectionTuning ResolveDetectionTuning()
{
    VDetectionTuning tuning;
    tuning.waveSelectorDistance = WAVE_SELECTOR_DISTANCE::Instance().value;
    tuning.roundToLess = OVERSTEP_VALUE_ROUND_TO_LESS::Instance().value;
    tuning.testRunTotalRestrict = TEST_RUN_TOTAL_RESTRICT::Instance().value;
    tuning.forceControlSectionSko = FORCE_CONTROL_SECTION_SKO::Instance().value;
    return tuning;
}
