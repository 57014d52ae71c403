#pragma once

// The tuning values of the ".debug" file that the detector stages read,
// resolved into plain fields once when a ride starts, so that no stage asks
// a process-wide object per frame and a test can give a ride other values.
struct VDetectionTuning {
    // WAVE_SELECTOR_DISTANCE: the near distance of the worst-deviation
    // selector (m), and the pit selector's group distance.
    double waveSelectorDistance = 4.0;
    // OVERSTEP_VALUE_ROUND_TO_LESS: deviation values round towards the
    // smaller deviation.
    bool roundToLess = false;
    // TEST_RUN_TOTAL_RESTRICT.
    bool testRunTotalRestrict = false;
    // FORCE_CONTROL_SECTION_SKO: a control area's deviation record is output
    // even when its passport deviation is 0.
    bool forceControlSectionSko = false;
};

// The values of the tuning file (each read once per process, on first use).
VDetectionTuning ResolveDetectionTuning();
