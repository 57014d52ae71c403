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
};

// The values of the tuning file (each read once per process, on first use).
VDetectionTuning ResolveDetectionTuning();
