/*
 * Builds one a-priori data set whose record lists all hold the same seven spans, then checks every
 * range and section selector against tables of expected spans or label coordinates. Fill and
 * FillLabels populate the lists, Data assembles the set over the section (100, 900), and Spans and
 * Points flatten results into plain vectors so each table row is a single EXPECT_EQ. The record at
 * [250, 300) fails each list's own filter, so a table shows whether a selector filters, and the
 * expected tables also show that records only touching a range end are left out while clipped
 * variants cut spans to the range. Further tests cover approach zones on bridges and tunnels, and
 * IsInSection at the section bounds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"

namespace aprinfo_select_test {

namespace {

using Ranges = std::vector<std::pair<double, double>>;
using Coords = std::vector<double>;

// Every record list gets the same pattern; the record at [250, 300) fails the
// selection's predicate where there is one.
//   [50, 120) [120, 200) [150, 250) [250, 300)* [400, 600) [500, 700) [800, 1000)
template <class T, class Mark>
void Fill(VAprinfoParameter<T>& list, Mark mark)
{
    // The spans overlap ([120, 200) with [150, 250), [400, 600) with [500, 700)) and reach past
    // both section ends, so overlap and clipping are both exercised.
    const Ranges pattern = {{50, 120}, {120, 200}, {150, 250}, {250, 300}, {400, 600}, {500, 700}, {800, 1000}};
    for (auto [b, e] : pattern) {
        T r;
        r.base = b;
        r.end = e;
        // mark gets pass false only for the record based at 250; each marker turns that into the
        // field its list's selector tests.
        mark(r, b != 250);
        list.Add(r);
    }
}

// The label coordinates sit on and one unit outside each bound of the range (200, 500) and the
// section (100, 900): 100/99, 200, 500/501, 900/901, plus 350 inside.
template <class T>
void FillLabels(VAprinfoParameter<T>& list)
{
    for (double c : {99.0, 100.0, 200.0, 350.0, 500.0, 501.0, 900.0, 901.0}) {
        T l;
        l.coord = c;
        list.Add(l);
    }
}

// Keeps only base and end, in the selector's order, so records of any type compare as plain pairs.
template <class T>
Ranges Spans(const std::vector<T>& records)
{
    Ranges r;
    for (const auto& x : records)
        r.emplace_back(x.base, x.end);
    return r;
}

template <class T>
Coords Points(const std::vector<T>& labels)
{
    Coords c;
    for (const auto& x : labels)
        c.push_back(x.coord);
    return c;
}

// Any leaves every record alike, so selectors on those lists are expected to return the [250, 300)
// record as well (kRangeAll, kSectionAll).
auto Present = [](auto& r, bool pass) { r.isThere = pass; };
// Value 1 is the kind bridges and tunnels return without approach zones; value 0 is never returned
// (see ApproachZonesOnlyWhenAsked).
auto Value = [](auto& r, bool pass) { r.value = pass ? 1 : 0; };
auto Any = [](auto&, bool) {};

VAprinfo Data()
{
    // The section bounds feed every SelectSection... call; a record counts when it overlaps (100,
    // 900), so [50, 120) and [800, 1000) are in.
    VAprinfo a(1);
    a.absCoordBase = 100;
    a.absCoordEnd = 900;
    Fill(a.bridgeList, Value);
    Fill(a.tonnelList, Value);
    Fill(a.chamJointList, Value);
    Fill(a.subgradeList, Present);
    Fill(a.divisionList, Present);
    Fill(a.crvPassport.curvePlanList, Present);
    Fill(a.crvPassport.curveLevelList, Present);
    Fill(a.crvPassport.widthList, Any);
    Fill(a.pntList, Present);  // stations: every record, present or not
    Fill(a.railsBrace, Any);
    Fill(a.railsType, Any);
    Fill(a.repairList, Present);
    Fill(a.speedList, Any);
    // The failing record gets a speed in category 4 only, which leaves it out of SelectTempSpeeds.
    Fill(a.speedTmpList, [](VAprinfoTempSpeedRecord& r, bool pass) {
        // Only a passenger or a freight speed makes a restriction count.
        r.spd.SetSpeed(pass ? 1 : 4, 60);
    });
    Fill(a.testrunList, Present);
    Fill(a.nlevelStraightList, Any);
    Fill(a.wobLeftList, Present);
    Fill(a.wobRightList, Present);
    Fill(a.switchList, Present);
    // Value 0 marks the failing record, which SelectLineClasses drops.
    Fill(a.lineClassList, [](VAprinfoLineClassRecord& r, bool pass) { r.value_line_spec = pass ? 2 : 0; });
    FillLabels(a.gnssList);
    FillLabels(a.insJointList);
    FillLabels(a.profList);
    FillLabels(a.crossingList);
    return a;
}

// Against (200, 500): touching records at 200 and 500 stay out.
const Ranges kRange = {{150, 250}, {400, 600}};
// For selectors that do not filter: the failing record lies inside (200, 500) and is returned too.
const Ranges kRangeAll = {{150, 250}, {250, 300}, {400, 600}};
// Clipping cuts [150, 250) to start at 200 and [400, 600) to end at 500.
const Ranges kRangeClipped = {{200, 250}, {400, 500}};
const Ranges kRangeAllClipped = {{200, 250}, {250, 300}, {400, 500}};
// Against the section (100, 900).
const Ranges kSection = {{50, 120}, {120, 200}, {150, 250}, {400, 600}, {500, 700}, {800, 1000}};
// Same seven spans as the pattern: every record overlaps the section, including the failing one.
const Ranges kSectionAll = {{50, 120}, {120, 200}, {150, 250}, {250, 300}, {400, 600}, {500, 700}, {800, 1000}};
// Clipping to (100, 900) turns [50, 120) into [100, 120) and [800, 1000) into [800, 900); the
// inner spans stay whole.
const Ranges kSectionClipped = {{100, 120}, {120, 200}, {150, 250}, {400, 600}, {500, 700}, {800, 900}};

// The last argument false or 0 asks for no approach zones and no clipping; 1 asks for spans cut to
// the range.
TEST(AprinfoSelect, EveryRecordSelection)
{
    const VAprinfo a = Data();
    struct Row {
        const char* name;
        // A std::function hides each selector's own return type behind Spans, so all rows share
        // one type.
        std::function<Ranges(const VAprinfo&)> select;
        Ranges expected;
    };
    const Row rows[] = {
        {"SelectBridges", [](const VAprinfo& a) { return Spans(a.SelectBridges(200, 500, false)); }, kRange},
        {"SelectSectionBridges", [](const VAprinfo& a) { return Spans(a.SelectSectionBridges(false)); }, kSection},
        {"SelectTunnels", [](const VAprinfo& a) { return Spans(a.SelectTunnels(200, 500, false)); }, kRange},
        {"SelectSectionTunnels", [](const VAprinfo& a) { return Spans(a.SelectSectionTunnels(false)); }, kSection},
        {"SelectChamJoints", [](const VAprinfo& a) { return Spans(a.SelectChamJoints(200, 500)); }, kRange},
        {"SelectSectionChamJoints", [](const VAprinfo& a) { return Spans(a.SelectSectionChamJoints()); }, kSection},
        {"SelectSubgrades", [](const VAprinfo& a) { return Spans(a.SelectSubgrades(200, 500)); }, kRange},
        {"SelectDivisions", [](const VAprinfo& a) { return Spans(a.SelectDivisions(200, 500, 0)); }, kRange},
        {"SelectDivisions clipped", [](const VAprinfo& a) { return Spans(a.SelectDivisions(200, 500, 1)); },
         kRangeClipped},
        {"SelectSectionDivisions", [](const VAprinfo& a) { return Spans(a.SelectSectionDivisions()); },
         kSectionClipped},
        {"SelectPassportPlanCurves", [](const VAprinfo& a) { return Spans(a.SelectPassportPlanCurves(200, 500)); },
         kRange},
        {"SelectSectionPassportPlanCurves",
         [](const VAprinfo& a) { return Spans(a.SelectSectionPassportPlanCurves()); }, kSection},
        {"SelectSectionPassportLevelCurves",
         [](const VAprinfo& a) { return Spans(a.SelectSectionPassportLevelCurves()); }, kSection},
        {"SelectSectionPassportWidths", [](const VAprinfo& a) { return Spans(a.SelectSectionPassportWidths()); },
         kSectionAll},
        {"SelectStations", [](const VAprinfo& a) { return Spans(a.SelectStations(200, 500)); }, kRangeAll},
        {"SelectRailBraces", [](const VAprinfo& a) { return Spans(a.SelectRailBraces(200, 500, 0)); }, kRangeAll},
        {"SelectRailBraces clipped", [](const VAprinfo& a) { return Spans(a.SelectRailBraces(200, 500, 1)); },
         kRangeAllClipped},
        {"SelectRailTypes", [](const VAprinfo& a) { return Spans(a.SelectRailTypes(200, 500, 0)); }, kRangeAll},
        {"SelectRailTypes clipped", [](const VAprinfo& a) { return Spans(a.SelectRailTypes(200, 500, 1)); },
         kRangeAllClipped},
        {"SelectRepairs", [](const VAprinfo& a) { return Spans(a.SelectRepairs(200, 500, 0)); }, kRange},
        {"SelectRepairs clipped", [](const VAprinfo& a) { return Spans(a.SelectRepairs(200, 500, 1)); },
         kRangeClipped},
        {"SelectSpeeds", [](const VAprinfo& a) { return Spans(a.SelectSpeeds(200, 500, 0)); }, kRangeAll},
        {"SelectSpeeds clipped", [](const VAprinfo& a) { return Spans(a.SelectSpeeds(200, 500, 1)); },
         kRangeAllClipped},
        {"SelectSectionSpeeds", [](const VAprinfo& a) { return Spans(a.SelectSectionSpeeds()); }, kSectionAll},
        {"SelectTempSpeeds", [](const VAprinfo& a) { return Spans(a.SelectTempSpeeds(200, 500, 0)); }, kRange},
        {"SelectTempSpeeds clipped", [](const VAprinfo& a) { return Spans(a.SelectTempSpeeds(200, 500, 1)); },
         kRangeClipped},
        {"SelectTestruns", [](const VAprinfo& a) { return Spans(a.SelectTestruns(200, 500)); }, kRange},
        {"SelectLevelNorms", [](const VAprinfo& a) { return Spans(a.SelectLevelNorms(200, 500, 0)); }, kRangeAll},
        {"SelectLevelNorms clipped", [](const VAprinfo& a) { return Spans(a.SelectLevelNorms(200, 500, 1)); },
         kRangeAllClipped},
        {"SelectWobLeft", [](const VAprinfo& a) { return Spans(a.SelectWobLeft(200, 500)); }, kRange},
        {"SelectWobRight", [](const VAprinfo& a) { return Spans(a.SelectWobRight(200, 500)); }, kRange},
        {"GetValidSwitches", [](const VAprinfo& a) { return Spans(a.GetValidSwitches()); }, kSection},
        // Line classes with a specialisation, always cut to the range.
        {"SelectLineClasses", [](const VAprinfo& a) { return Spans(a.SelectLineClasses(200, 500)); }, kRangeClipped},
    };
    // The name is streamed into the failure message because every row fails on the same source
    // line.
    for (const auto& row : rows)
        EXPECT_EQ(row.select(a), row.expected) << row.name;
}

// Labels are points: a label exactly on a bound, such as 200, 500, 100 or 900, is kept, unlike a
// record that only touches it.
TEST(AprinfoSelect, EveryLabelSelection)
{
    const VAprinfo a = Data();
    struct Row {
        const char* name;
        std::function<Coords(const VAprinfo&)> select;
        Coords expected;
    };
    const Coords range = {200, 350, 500};
    const Coords section = {100, 200, 350, 500, 501, 900};
    const Row rows[] = {
        {"SelectGnssLabels", [](const VAprinfo& a) { return Points(a.SelectGnssLabels(200, 500)); }, range},
        {"SelectSectionGnssLabels", [](const VAprinfo& a) { return Points(a.SelectSectionGnssLabels()); }, section},
        {"SelectSectionInsJoints", [](const VAprinfo& a) { return Points(a.SelectSectionInsJoints()); }, section},
        {"SelectProfLabels", [](const VAprinfo& a) { return Points(a.SelectProfLabels(200, 500)); }, range},
        {"GetCrossings", [](const VAprinfo& a) { return Points(a.GetCrossings(200, 500)); }, range},
        {"GetCrossings of the section", [](const VAprinfo& a) { return Points(a.GetCrossings()); }, section},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.select(a), row.expected) << row.name;
}

// Zone value 1 is always selected, value 2 only when the last argument is true, and value 0 never.
TEST(AprinfoSelect, ApproachZonesOnlyWhenAsked)
{
    VAprinfo a(1);
    a.absCoordBase = 0;
    a.absCoordEnd = 1000;
    auto zone = [](double b, double e, int v) {
        VAprinfoIndexRecord r;
        r.base = b;
        r.end = e;
        r.value = v;
        return r;
    };
    // Both lists get the same four zones, so the bridge and tunnel selectors are held to one rule.
    for (auto* list : {&a.bridgeList, &a.tonnelList}) {
        list->Add(zone(0, 300, 0));
        list->Add(zone(300, 500, 2));
        list->Add(zone(500, 600, 1));
        list->Add(zone(600, 1000, 0));
    }
    EXPECT_EQ(Spans(a.SelectBridges(0, 1000, false)), (Ranges{{500, 600}}));
    EXPECT_EQ(Spans(a.SelectBridges(0, 1000, true)), (Ranges{{300, 500}, {500, 600}}));
    EXPECT_EQ(Spans(a.SelectSectionBridges(true)), (Ranges{{300, 500}, {500, 600}}));
    EXPECT_EQ(Spans(a.SelectTunnels(0, 1000, false)), (Ranges{{500, 600}}));
    EXPECT_EQ(Spans(a.SelectSectionTunnels(true)), (Ranges{{300, 500}, {500, 600}}));
}

// A record must overlap the open interval (100, 900): [0, 100) and [900, 1000) only touch it and
// are out, while [0, 101) overlaps by one unit. A label counts anywhere on the closed interval
// [100, 900].
TEST(AprinfoSelect, InSection)
{
    VAprinfo a(1);
    a.absCoordBase = 100;
    a.absCoordEnd = 900;
    struct Case {
        double base, end;
        bool in;
    };
    for (const Case& c : {Case{0, 100, false}, Case{0, 101, true}, Case{500, 600, true}, Case{899, 1000, true},
                          Case{900, 1000, false}, Case{0, 2000, true}}) {
        VAprinfoBasicRecord r;
        r.base = c.base;
        r.end = c.end;
        EXPECT_EQ(a.IsInSection(r), c.in) << c.base << " .. " << c.end;
    }
    for (auto [coord, in] : {std::pair{99.9, false}, {100.0, true}, {900.0, true}, {900.1, false}}) {
        VAprinfoBasicLabel l;
        l.coord = coord;
        EXPECT_EQ(a.IsInSection(l), in) << coord;
    }
}

}  // namespace

}  // namespace aprinfo_select_test
