/*
 * Returns the parts of the stored railway data that fall in a coordinate range, either a range [a,
 * b] given by the caller or the section bounds absCoordBase..absCoordEnd. Almost every method
 * hands its range to a list's Select together with a record predicate and a boolean built from a
 * clip argument or fixed in the call. The Section variants only forward absCoordBase and
 * absCoordEnd to the ranged version. SelectLineClasses alone scans its records by hand and trims
 * them itself.
 */
#include "calclib/aprinfo/aprinfo.h"

namespace {

// Accepts every record, for lists where Select needs a predicate but this file filters nothing
// out.
template <class T>
bool All(const T&)
{
    return true;
}

// Keeps only records whose isThere flag is set.
template <class T>
bool Present(const T& record)
{
    return record.isThere;
}

// Only a value of exactly 1 passes; a record with value 2 or 0 is rejected.
bool IsStructure(const VAprinfoIndexRecord& record)
{
    return record.value == 1;
}

// The conditional operator needs both function pointers to have a common type for auto to deduce
// one return type; true selects IsStructureOrApproach, false selects IsStructure.
auto StructurePredicate(bool withApproaches)
{
    return withApproaches ? &IsStructureOrApproach : &IsStructure;
}

}  // namespace

// ------------------------------------------------------------- the section

bool VAprinfo::IsInSection(const VAprinfoBasicLabel& label) const
{
    // Inclusive at both ends: with section 10..20, labels at 10 and at 20 are inside, a label at
    // 20.5 is not.
    return absCoordBase <= label.coord && label.coord <= absCoordEnd;
}

bool VAprinfo::IsInSection(const VAprinfoBasicRecord& record) const
{
    // Strict overlap test: a record 5..15 overlaps section 10..20, but a record whose end equals
    // absCoordBase only touches it and is outside.
    return record.base < absCoordEnd && absCoordBase < record.end;
}

// -------------------------------------------------------------- selections

std::vector<VAprinfoIndexRecord> VAprinfo::SelectBridges(double a, double b, bool withApproaches) const
{
    // Bridges and tunnels share the same predicate choice and always pass false as the last
    // argument.
    return bridgeList.Select(a, b, StructurePredicate(withApproaches), false);
}

std::vector<VAprinfoIndexRecord> VAprinfo::SelectSectionBridges(bool withApproaches) const
{
    return SelectBridges(absCoordBase, absCoordEnd, withApproaches);
}

std::vector<VAprinfoIndexRecord> VAprinfo::SelectTunnels(double a, double b, bool withApproaches) const
{
    return tonnelList.Select(a, b, StructurePredicate(withApproaches), false);
}

std::vector<VAprinfoIndexRecord> VAprinfo::SelectSectionTunnels(bool withApproaches) const
{
    return SelectTunnels(absCoordBase, absCoordEnd, withApproaches);
}

std::vector<VAprinfoChamJointRecord> VAprinfo::SelectChamJoints(double a, double b) const
{
    return chamJointList.Select(a, b, IsValueSet, false);
}

std::vector<VAprinfoChamJointRecord> VAprinfo::SelectSectionChamJoints() const
{
    return SelectChamJoints(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoObjectDescrRecord> VAprinfo::SelectSubgrades(double a, double b) const
{
    return subgradeList.Select(a, b, Present<VAprinfoObjectDescrRecord>, false);
}

std::vector<VAprinfoDivisionRecord> VAprinfo::SelectDivisions(double a, double b, int clip) const
{
    // The int clip becomes a bool, so any nonzero value, such as 2 or -1, passes true.
    return divisionList.Select(a, b, Present<VAprinfoDivisionRecord>, clip != 0);
}

std::vector<VAprinfoDivisionRecord> VAprinfo::SelectSectionDivisions() const
{
    // Section divisions pass clip 1, while SelectSectionSpeeds passes 0, so the two section
    // queries call Select with different flags.
    return SelectDivisions(absCoordBase, absCoordEnd, 1);
}

std::vector<VAprinfoGNSSLabel> VAprinfo::SelectGnssLabels(double a, double b) const
{
    return gnssList.Select(a, b);
}

std::vector<VAprinfoGNSSLabel> VAprinfo::SelectSectionGnssLabels() const
{
    return SelectGnssLabels(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoBasicLabel> VAprinfo::SelectSectionInsJoints() const
{
    // Insulated joints are offered only over the section; there is no ranged variant here.
    return insJointList.Select(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoProfLabel> VAprinfo::SelectProfLabels(double a, double b) const
{
    return profList.Select(a, b);
}

std::vector<VAprinfoPlanCurve> VAprinfo::SelectPassportPlanCurves(double a, double b) const
{
    return crvPassport.curvePlanList.Select(a, b, Present<VAprinfoPlanCurve>, false);
}

std::vector<VAprinfoPlanCurve> VAprinfo::SelectSectionPassportPlanCurves() const
{
    return SelectPassportPlanCurves(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoLevelCurve> VAprinfo::SelectSectionPassportLevelCurves() const
{
    return crvPassport.curveLevelList.Select(absCoordBase, absCoordEnd, Present<VAprinfoLevelCurve>, false);
}

std::vector<VAprinfoWidthRecord> VAprinfo::SelectSectionPassportWidths() const
{
    return crvPassport.widthList.Select(absCoordBase, absCoordEnd, All<VAprinfoWidthRecord>, false);
}

std::vector<VAprinfoPntRecord> VAprinfo::SelectStations(double a, double b) const
{
    return pntList.Select(a, b, All<VAprinfoPntRecord>, false);
}

std::vector<VAprinfoIndexDescrRecord> VAprinfo::SelectRailBraces(double a, double b, int clip) const
{
    return railsBrace.Select(a, b, All<VAprinfoIndexDescrRecord>, clip != 0);
}

std::vector<VAprinfoRailRecord> VAprinfo::SelectRailTypes(double a, double b, int clip) const
{
    return railsType.Select(a, b, All<VAprinfoRailRecord>, clip != 0);
}

std::vector<VAprinfoRepairRecord> VAprinfo::SelectRepairs(double a, double b, int clip) const
{
    return repairList.Select(a, b, Present<VAprinfoRepairRecord>, clip != 0);
}

std::vector<VAprinfoSpeedRecord> VAprinfo::SelectSpeeds(double a, double b, int clip) const
{
    return speedList.Select(a, b, All<VAprinfoSpeedRecord>, clip != 0);
}

std::vector<VAprinfoSpeedRecord> VAprinfo::SelectSectionSpeeds() const
{
    return SelectSpeeds(absCoordBase, absCoordEnd, 0);
}

std::vector<VAprinfoTempSpeedRecord> VAprinfo::SelectTempSpeeds(double a, double b, int clip) const
{
    // Temporary speed records are filtered by HasPassOrFreightSpeed rather than by isThere.
    return speedTmpList.Select(a, b, HasPassOrFreightSpeed, clip != 0);
}

std::vector<VAprinfoTestrunRecord> VAprinfo::SelectTestruns(double a, double b) const
{
    return testrunList.Select(a, b, Present<VAprinfoTestrunRecord>, false);
}

std::vector<VAprinfoIndexRecord> VAprinfo::SelectLevelNorms(double a, double b, int clip) const
{
    return nlevelStraightList.Select(a, b, All<VAprinfoIndexRecord>, clip != 0);
}

std::vector<VAprinfoWobRecord> VAprinfo::SelectWobLeft(double a, double b) const
{
    return wobLeftList.Select(a, b, Present<VAprinfoWobRecord>, false);
}

std::vector<VAprinfoWobRecord> VAprinfo::SelectWobRight(double a, double b) const
{
    return wobRightList.Select(a, b, Present<VAprinfoWobRecord>, false);
}

std::vector<VAprinfoSwitchRecord> VAprinfo::GetValidSwitches() const
{
    return switchList.Select(absCoordBase, absCoordEnd, Present<VAprinfoSwitchRecord>, false);
}

std::vector<VAprinfoLineClassRecord> VAprinfo::SelectLineClasses(double a, double b) const
{
    std::vector<VAprinfoLineClassRecord> result;
    // Results keep the order of lineClassList.records, since every record is tested in turn.
    for (const auto& record : lineClassList.records) {
        // Strict comparisons skip a record ending exactly at a or starting exactly at b; records
        // with value_line_spec of zero or less are dropped too.
        if (record.base < b && record.end > a && record.value_line_spec > 0) {
            // Trimming works on a copy, so the stored list is left unchanged.
            VAprinfoLineClassRecord copy = record;
            // A record 5..30 queried with a = 10 and b = 20 is returned as 10..20.
            if (copy.end > b)
                copy.end = b;
            if (copy.base < a)
                copy.base = a;
            result.push_back(copy);
        }
    }
    return result;
}

std::vector<VAprinfoCrossing> VAprinfo::GetCrossings(double begin, double end) const
{
    // Passes no predicate or flag, like the GNSS and profile label queries.
    return crossingList.Select(begin, end);
}

std::vector<VAprinfoCrossing> VAprinfo::GetCrossings() const
{
    return GetCrossings(absCoordBase, absCoordEnd);
}
