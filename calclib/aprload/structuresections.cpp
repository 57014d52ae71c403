// Bridges and tunnels with their approach zones, insulated joints, profile
// marks, level crossings and switches.

#include "calclib/aprinfo/aprinfolists.h"
#include "calclib/aprload/loadframe.h"
#include "calclib/aprload/passportsections.h"

namespace {

// Structures lying wholly in the section with their approach zones; the list
// then becomes the zone partition of the section.
void LoadStructures(VAprinfoLoadFrame& frame, const std::wstring& table, const std::wstring& tail,
                    VAprinfoParameter<VAprinfoIndexRecord>& list)
{
    // Coordinates are compared with the section's absolute bounds, which must already be set on
    // apr.
    VAprinfo& apr = frame.Apr();
    // The table name builds both the period table and its key column, so each table passed in
    // needs a <table>_period table and a <table>_period_id column; tail is the ordering placed
    // after the query.
    const uint64_t count = frame.RunForPeriod(L"select t.name, t.start_km, t.start_m, t.end_km, t.end_m from " +
                                                  table + L" t inner join " + table + L"_period p " + L"on t." +
                                                  table + L"_period_id = p.id ",
                                              tail);
    frame.ReadRows([&](uint64_t row) {
        frame.ReadString(row, 0);
        VAprinfoIndexRecord structure;
        structure.base = frame.ReadAbsCoord(row, 1, 2);
        structure.end = frame.ReadAbsCoord(row, 3, 4);
        // A structure must lie wholly within the section; one crossing either bound is dropped,
        // not clipped.
        if (structure.base < apr.absCoordBase || structure.end > apr.absCoordEnd)
            return;
        // Value 1 marks the structure record itself, with its approach zones added after it.
        structure.value = 1;
        list.Add(structure);
        // The approach zones computed from the structure's two bounds follow it into the list
        // before the partition is rebuilt.
        list.AddRange(MakeApproachZones(structure.base, structure.end));
    });
    // The partition is rebuilt only when the query returned rows; with none the list stays as it
    // was.
    if (count > 0)
        RebuildZones(list, apr.absCoordBase, apr.absCoordEnd);
}

}  // namespace

void LoadBridges(VAprinfoLoadFrame& frame)
{
    // Bridges are read in order of their start and go into bridgeList.
    LoadStructures(frame, L"bld_bridge_section", L" order by t.start_km, t.start_m", frame.Apr().bridgeList);
}

void LoadTunnels(VAprinfoLoadFrame& frame)
{
    // Tunnels go into tonnelList by the same route as bridges.
    LoadStructures(frame, L"bld_tunnel_section", L" order by t.start_km, t.start_m;", frame.Apr().tonnelList);
}

void LoadInsulatedJoints(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    frame.RunForPeriod(std::wstring(L"select t.km, t.m ") +
                           L"from apr_insulated_joint t inner join apr_insulated_joint_period p " +
                           L"on t.apr_insulated_joint_period_id = p.id ",
                       L" order by t.km, t.m;");
    frame.ReadRows([&](uint64_t row) {
        VAprinfoBasicLabel joint;
        joint.coord = frame.ReadAbsCoord(row, 0, 1);
        // A joint is kept only when its single coordinate lies in the section.
        if (apr.IsInSection(joint))
            apr.insJointList.Add(joint);
    });
}

void LoadProfileMarks(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    frame.RunForPeriod(std::wstring(L"select t.profil, t.km, t.m ") +
                           L"from apr_profmarks t inner join apr_profmarks_period p " +
                           L"on t.apr_profmarks_period_id = p.id ",
                       L" order by t.km, t.m");
    frame.ReadRows([&](uint64_t row) {
        VAprinfoProfLabel mark;
        mark.coord = frame.ReadAbsCoord(row, 1, 2);
        // The section check comes first, so rows outside it never have their profile value read.
        if (!apr.IsInSection(mark))
            return;
        // The profile value comes from column 0 as a double and is stored narrowed to float.
        mark.value = static_cast<float>(frame.Result().GetField(row, 0).GetDouble());
        apr.profList.Add(mark);
    });
}

void LoadCrossings(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    frame.RunForPeriod(std::wstring(L"select t.name, t.start_km, t.start_m, t.end_km, t.end_m, t.enu_side_id ") +
                           L"from apr_crossings t inner join apr_crossings_period p " +
                           L"on t.apr_crossings_period_id = p.id ",
                       L" order by t.start_km, t.start_m");
    frame.ReadRows([&](uint64_t row) {
        // Both ends are converted to absolute coordinates before the midpoint and length are taken
        // from them.
        const double start = frame.ReadAbsCoord(row, 1, 2);
        const double end = frame.ReadAbsCoord(row, 3, 4);
        VAprinfoCrossing crossing;
        // The middle decides whether the crossing belongs to the section.
        crossing.coord = (start + end) * 0.5;
        if (!apr.IsInSection(crossing))
            return;
        crossing.name = frame.ReadString(row, 0);
        // SideSign turns the side id from column 5 into the stored side.
        crossing.side = SideSign(frame.Result().GetField(row, 5).GetInteger());
        // The length is the difference of the absolute ends, so a crossing over a kilometre
        // boundary is measured in absolute metres.
        crossing.len = end - start;
        apr.crossingList.Add(crossing);
    });
}

void LoadSwitches(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    frame.RunForPeriod(
        std::wstring(L"select t.km, t.m, t.enu_switch_dir_id, t.enu_side_id, t.num, e.mark, e.len, e.itype, t.id ") +
            L"from tpl_switch t inner join tpl_switch_period p on t.tpl_switch_period_id = p.id " +
            L"inner join enu_cross_mark e on t.enu_cross_mark_id = e.id ",
        L" order by t.km, t.m;");
    frame.ReadRows([&](uint64_t row) {
        const VIBDataHandlerParameter& r = frame.Result();
        // The switch's own key from column 8 becomes its uid, cast to 32 bits.
        const uint32_t uid = static_cast<uint32_t>(r.GetField(row, 8).GetInteger());
        const std::wstring crossMark = frame.ReadString(row, 5);
        const std::wstring number = frame.ReadString(row, 4);
        const double point = frame.ReadAbsCoord(row, 0, 1);
        const int32_t side = frame.ReadInt32(row, 3);
        const int32_t direction = frame.ReadInt32(row, 2);
        // The constructor takes the fields in another order than the select: direction from column
        // 2, side from 3, the position from 0–1, the number from 4 and the cross mark from 5.
        const VAprinfoSwitchRecord record(direction, side, point, number, crossMark, uid);
        if (apr.IsInSection(record))
            apr.switchList.Add(record);
    });
}
