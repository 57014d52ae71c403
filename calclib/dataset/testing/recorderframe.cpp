/*
 * Builds one recorder frame with the given number, coordinate and curve side, clearing both fault
 * flags of every listed value slot, including the ppr group's.
 */
#include "calclib/dataset/testing/recorderframe.h"

#include "calclib/intake/mvparameter.h"

namespace testing_support {

namespace {

void Clear(VFloatSlot& s) { s.corrupt = s.corruptIn = false; }

}  // namespace

VMvParameter MakeRecorderFrame(int32_t number, double absCoord, int32_t curve)
{
    VMvParameter f;
    f.frameNumber = number;
    f.absCoord = f.boundAbsCoord = f.correctedAbsCoord = absCoord;
    // A quarter metre per frame number: frame 8 gives 2.0.
    f.wayPassed = number * 0.25;
    f.speed = 60.0f;
    f.curveSide = curve;
    // Clear resets only the two flags of each slot. The values stay as VMvParameter's construction
    // leaves them.
    for (VFloatSlot* s : {&f.pitLeft, &f.pitRight, &f.richLeft, &f.richRight, &f.width, &f.widthFront, &f.widthBack,
                          &f.wearLeft, &f.wearRight, &f.level, &f.gradient, &f.curv, &f.kurs, &f.zazorLeft,
                          &f.zazorRight, &f.magZazorLeft, &f.magZazorRight, &f.pprIznVertLeft, &f.pprIznVertRight,
                          &f.ppr.width, &f.ppr.nakLeft, &f.ppr.nakRight, &f.ppr.podLeft, &f.ppr.podRight,
                          &f.ppr.iznLeft, &f.ppr.iznRight, &f.ppr.iznIntLeft, &f.ppr.iznIntRight, &f.ppr.iznExtLeft,
                          &f.ppr.iznExtRight, &f.ppr.stepVertLeft, &f.ppr.stepVertRight, &f.ppr.stepHorLeft,
                          &f.ppr.stepHorRight, &f.ppr.impulseLeft, &f.ppr.impulseRight, &f.ppr.ballastArmLeft,
                          &f.ppr.ballastArmRight, &f.ppr.sleeperBoxLeft, &f.ppr.sleeperBoxRight})
        Clear(*s);
    return f;
}

}  // namespace testing_support
