/*
 * Ride data set for tests: the geometry fake's Load runs for every code first, then OVRS3 and
 * JOINT_DEFECTS report whether their lists have entries, and SITUATION always succeeds.
 */
#include "calclib/joints/testing/fakejointdataset.h"

#include "vztlib/paramtypes.h"

namespace testing_support {

bool VFakeJointDataSet::Load(int32_t code)
{
    const bool base = VFakeDataSet::Load(code);
    if (code == OVRS3)
        return !oversteps_.empty();
    if (code == SITUATION)
        return true;
    if (code == JOINT_DEFECTS)
        return !defects_.GetRecords().empty();
    return base;
}

}  // namespace testing_support
