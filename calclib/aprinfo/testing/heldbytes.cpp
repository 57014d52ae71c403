/*
 * Measures the memory held by a data set's record lists, so tests can compare it with the size of
 * the input that produced the data. One generic helper handles every list and the nested vectors
 * inside its records. GetHeldListBytes applies that helper to each list of the data set and adds
 * up the results.
 */
#include "calclib/aprinfo/testing/heldbytes.h"

#include "calclib/aprinfo/aprinfo.h"

namespace testing_support {

namespace {

template <class T>
uint64_t Bytes(const VAprinfoParameter<T>& list)
{
    // Counts capacity, not size, so reserved but unused slots count too. For example, 16 slots of
    // a 40-byte record give 640 bytes even if only 3 records are stored.
    uint64_t bytes = list.records.capacity() * sizeof(T);
    for (const T& r : list.records) {
        // Each requires-check compiles in only for record types that have that member, so one
        // template serves records with and without nested labels, radii or pickets.
        if constexpr (requires { r.labels; })
            bytes += r.labels.capacity() * sizeof(r.labels[0]);
        if constexpr (requires { r.radius; })
            bytes += r.radius.capacity() * sizeof(r.radius[0]);
        if constexpr (requires { r.pk; })
            bytes += r.pk.capacity() * sizeof(r.pk[0]);
    }
    return bytes;
}

}  // namespace

uint64_t GetHeldListBytes(const VAprinfo& a)
{
    uint64_t bytes = Bytes(a.kmList) + Bytes(a.pchList) + Bytes(a.divisionList) + Bytes(a.wayCatList) +
                     Bytes(a.lineClassList) + Bytes(a.pntList) + Bytes(a.bridgeList) + Bytes(a.tonnelList) +
                     Bytes(a.switchList) + Bytes(a.speedList) + Bytes(a.speedExpList) + Bytes(a.speedTmpList) +
                     Bytes(a.speedProjList) + Bytes(a.nwidthStraightList) + Bytes(a.nlevelStraightList) +
                     Bytes(a.threadStraightList) + Bytes(a.spalaList) + Bytes(a.holeList) + Bytes(a.routeList) +
                     Bytes(a.wobLeftList) + Bytes(a.wobRightList) + Bytes(a.profList) + Bytes(a.repairList) +
                     Bytes(a.crossingList) + Bytes(a.chamJointList) + Bytes(a.testrunList) + Bytes(a.chrouteList) +
                     Bytes(a.railsType) + Bytes(a.railsBrace) + Bytes(a.insJointList) + Bytes(a.trafficList) +
                     Bytes(a.rfidList) + Bytes(a.subgradeList) + Bytes(a.wayClassList) + Bytes(a.gnssList);
    // Each check-section type has its own list, and each of those lists is counted.
    for (const auto& [type, list] : a.checkSections)
        bytes += Bytes(list);
    // Both curve sets share one layout, so one loop counts all seven lists of each set.
    for (const VAprinfoCurveSet* set : {&a.crvPassport, &a.crvFact})
        bytes += Bytes(set->curvePlanList) + Bytes(set->curveLevelList) + Bytes(set->zlLevelList) +
                 Bytes(set->zlPlanList) + Bytes(set->zlRichList) + Bytes(set->widthList) + Bytes(set->threadList);
    return bytes;
}

}  // namespace testing_support
