/*
 * Builds a synthetic VAprinfo for tests, a way of the given length in kilometres with its lists
 * filled by generated records, and counts the records of any VAprinfo. Each list gets a count of
 * records scaled to the way's length by CountFor. Spread cuts the way into that many equal
 * stretches, and a lambda turns each stretch into one or more records. Several lists are filled
 * inside the same Spread call, so they share identical bounds. CountRecords walks the lists
 * through Counter, adding the nested labels and radii of the record types that have them, so a
 * test can compare the totals of two copies.
 */
#include "calclib/aprinfo/testing/aprinfogenerator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"

namespace testing_support {

namespace {

// Metres per kilometre. The way length is kKm times the kilometre count, and absolute coordinates
// run from 0 to that length.
constexpr double kKm = 1000.0;

// Records of a list per kilometre of way, at least two.
size_t CountFor(double perKm, int kilometres)
{
    // The rounded product, but never fewer than 2. At 0.1 per km, a 5 km way gives lround(0.5) =
    // 1, raised to 2; at 3 per km, a 5 km way gives 15.
    return std::max<size_t>(2, static_cast<size_t>(std::lround(perKm * kilometres)));
}

// Cuts [0, length) into n equal stretches and hands each to make(i, base, end).
template <class Make>
void Spread(size_t n, double length, Make make)
{
    // Each bound is computed from i, not accumulated, so the last end equals length exactly. With
    // n 4 and length 2000, the stretches are 0–500, 500–1000, 1000–1500 and 1500–2000; with n 0,
    // make is never called.
    for (size_t i = 0; i < n; ++i)
        make(i, length * static_cast<double>(i) / static_cast<double>(n),
             length * static_cast<double>(i + 1) / static_cast<double>(n));
}

// Only base and end are set; every other field keeps its default from construction.
template <class T>
T Rec(double base, double end)
{
    T r;
    r.base = base;
    r.end = end;
    return r;
}

// Only the coordinate is set; the other label fields keep their defaults.
template <class T>
T Label(double coord)
{
    T r;
    r.coord = coord;
    return r;
}

// Starts from VTime::Zero, so the fields not set here stay cleared; the time of day is fixed, so
// all generated times differ only in their dates.
VTime Day(int year, int month, int day)
{
    VTime t = VTime::Zero();
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    t.hour = 8;
    t.minute = 30;
    return t;
}

// The head text followed by i in decimal; an empty head gives the bare number, as used for the
// distance codes.
std::wstring Num(const wchar_t* head, size_t i) { return head + std::to_wstring(i); }

// Value records cut into stretches with values cycling through count values.
void FillIndexList(VAprinfoParameter<VAprinfoIndexRecord>& list, size_t n, double length, int first, int step,
                   int cycle)
{
    // Values repeat with period cycle: first 0, step 5 and cycle 3 give 0, 5, 10, 0, 5, ...
    Spread(n, length, [&](size_t i, double b, double e) {
        auto r = Rec<VAprinfoIndexRecord>(b, e);
        r.value = first + step * static_cast<int>(i % static_cast<size_t>(cycle));
        list.Add(r);
    });
}

// One curve set: plan and level curves with marks and circular parts, their
// zero lines, widths and alignment rail.
void FillCurveSet(VAprinfoCurveSet& set, int kilometres, double length, const wchar_t* source, int64_t firstId)
{
    // One curve per two kilometres, at least 2. Each curve spans 600 m centred on its stretch.
    // Even curves turn to side +1 and odd ones to -1, which sets the sign of the orientation,
    // angle, radius, level and thread.
    set.dataSource = source;
    const size_t curves = CountFor(0.5, kilometres);
    Spread(curves, length, [&](size_t i, double b, double e) {
        const double mid = (b + e) / 2;
        const double side = i % 2 ? -1.0 : 1.0;
        auto plan = Rec<VAprinfoPlanCurve>(mid - 300, mid + 300);
        plan.isThere = true;
        plan.id = firstId + static_cast<int64_t>(i);
        plan.orientation = static_cast<int32_t>(side);
        // Coordinates grow by 1e-5 per curve, so no two curves share the same position.
        plan.latStart = 0.97 + 1e-5 * static_cast<double>(i);
        plan.latEnd = plan.latStart + 1e-5;
        plan.longStart = 0.65;
        plan.longEnd = 0.65 + 1e-5;
        plan.angle = 0.12 * side;
        // Four marks cut the curve into a 100 m entry, a 400 m middle and a 100 m exit. Plan
        // values are 0 at the outer marks and 83.3 times the side inside.
        const double marks[] = {mid - 300, mid - 200, mid + 200, mid + 300};
        const float values[] = {0.0f, static_cast<float>(83.3 * side), static_cast<float>(83.3 * side), 0.0f};
        for (int k = 0; k < 4; ++k) {
            auto label = Label<VAprinfoCrvLabel>(marks[k]);
            label.value = values[k];
            plan.labels.push_back(label);
        }
        VAprinfoPlanRadius radius;
        radius.radius = 600.0 * side;
        radius.width = 1530.0;
        radius.wear = 4.0;
        radius.latStart = plan.latStart;
        radius.latEnd = plan.latEnd;
        radius.longStart = plan.longStart;
        radius.longEnd = plan.longEnd;
        plan.radius.push_back(radius);
        set.curvePlanList.Add(plan);

        auto level = Rec<VAprinfoLevelCurve>(mid - 300, mid + 300);
        level.isThere = true;
        level.id = plan.id;
        for (int k = 0; k < 4; ++k) {
            auto label = Label<VAprinfoCrvLabel>(marks[k]);
            // The level labels use the same marks, with 90 times the side on the two inner marks.
            label.value = k == 1 || k == 2 ? static_cast<float>(90 * side) : 0.0f;
            level.labels.push_back(label);
        }
        VAprinfoLevelRadius cant;
        cant.level = 90 * side;
        level.radius.push_back(cant);
        set.curveLevelList.Add(level);

        // The level, plan and rich zero-line lists receive the same three segments, one between
        // each pair of neighbouring marks. All three take their values from the plan values; the
        // middle segment is type 1 and both ends type 2.
        for (auto* zl : {&set.zlLevelList, &set.zlPlanList, &set.zlRichList}) {
            for (int k = 0; k < 3; ++k) {
                auto r = Rec<VAprinfoZLRecord>(marks[k], marks[k + 1]);
                r.zlType = k == 1 ? 1 : 2;
                r.value_base = values[k];
                r.value_end = values[k + 1];
                zl->Add(r);
            }
        }
        // The width record covers only the middle part and takes the radius with its sign, so it
        // is -600 for a left curve.
        auto width = Rec<VAprinfoWidthRecord>(marks[1], marks[2]);
        width.zlType = 1;
        width.Radius = static_cast<float>(radius.radius);
        width.width_begin = 1530.0f;
        width.width_end = 1530.0f;
        width.wear_begin = 4.0f;
        width.wear_end = 4.0f;
        set.widthList.Add(width);
        // The thread covers the whole curve: +1 for side +1, -1 otherwise.
        auto thread = Rec<VAprinfoIndexRecord>(mid - 300, mid + 300);
        thread.value = side > 0 ? 1 : -1;
        set.threadList.Add(thread);
    });
}

// Marker i gets id i and coordinate i·length/n, starting at 0. Its third value counts up from a
// fixed base, and its fourth cycles through 1 to 8. The list is then marked as loaded.
void FillMarkers(VMarkerList& list, size_t n, double length, const wchar_t* source, const VTime& time)
{
    for (size_t i = 0; i < n; ++i) {
        const double x = length * static_cast<double>(i) / static_cast<double>(n);
        list.markers.emplace_back(static_cast<int64_t>(i), x, 0x5000 + static_cast<int64_t>(i),
                                  static_cast<int32_t>(1 + i % 8), 0.97, 0.65, time, source);
    }
    list.loaded = true;
}

}  // namespace

VAprinfo MakeGeneratedAprinfo(int kilometres)
{
    // Way number 101, so the section below begins at kilometre 101: a 3 km way runs from 101 km 0
    // m to 103 km 1000 m, at absolute 0 to 3000.
    VAprinfo a = testing_support::MakeWay(101, kilometres, 0.0, static_cast<float>(kKm));
    const double length = kKm * kilometres;
    const VTime rideDay = Day(2026, 3, 14);

    a.isLoaded = true;
    a.message = L"Загружено";
    a.mode = L"БД";
    a.dirType = 0;
    a.defaultKmLength = 1000;
    a.dirCode = L"12001";
    a.dirName = L"Южная - Северная";
    a.stName = L"Южная";
    a.stCode = L"90210";
    a.parkName = L"Парк А";
    a.fileName = L"way.vzt";
    a.wayName = L"1";
    // This set drives the check-section loop further down: only type 12 gets generated control
    // areas.
    a.checkSectionTypes.insert(12);
    a.ekasuiWayCode[L"1"] = L"100200300";
    a.ekasuiWayCode[L"2П"] = L"100200301";
    a.section.begin = VWayCoord(101, 0.0f);
    a.section.end = VWayCoord(100 + kilometres, 1000.0f);
    a.absCoordBase = 0.0;
    a.absCoordEnd = length;
    a.dateComp = Day(2025, 12, 1);
    a.dateRide = rideDay;
    a.dateMakeinfo = Day(2026, 3, 13);
    a.speedStatus = 2;
    a.speedDescription = L"Приказ 5";

    // One stretch per ten kilometres, at least 2, shared by the distance, division, line class,
    // traffic and route lists. Distance codes start at "10", and the division copies the
    // distance's code and name so the two agree.
    Spread(CountFor(0.1, kilometres), length, [&](size_t i, double b, double e) {
        auto pch = Rec<VAprinfoDistRecord>(b, e);
        pch.pchCode = Num(L"", 10 + i);
        pch.nodCode = 3;
        pch.roadCode = 17;
        pch.pchName = Num(L"Дистанция ", i);
        pch.nodName = L"Узел";
        pch.roadName = L"Дорога";
        pch.ekasuiVer = L"2.1";
        a.pchList.Add(pch);
        auto division = Rec<VAprinfoDivisionRecord>(b, e);
        division.isThere = true;
        division.pchCode = pch.pchCode;
        division.pchName = pch.pchName;
        division.pchFio = L"Иванов И. И.";
        division.pchuCode = L"3";
        division.pchuFio = L"Петров П. П.";
        division.pdCode = L"4";
        division.pdFio = L"Сидоров С. С.";
        division.pdbCode = L"5";
        division.pdbFio = L"Кузнецов К. К.";
        a.divisionList.Add(division);
        auto line = Rec<VAprinfoLineClassRecord>(b, e);
        line.value_line_class = 1 + static_cast<int32_t>(i % 3);
        line.value_line_spec = 2;
        line.descr_line_class = L"Класс";
        line.descr_line_spec = L"Специализация";
        line.descr_line_spec_short = L"С";
        a.lineClassList.Add(line);
        auto traffic = Rec<VAprinfoTrafficRecord>(b, e);
        traffic.traffic = 45.5 + static_cast<double>(i);
        a.trafficList.Add(traffic);
        a.routeList.Add(Rec<VAprinfoBasicRecord>(b, e));
    });
    // Index lists as first + step·(i mod cycle). For example, the threads alternate -1 and 1, and
    // the chroute values alternate 1 and -1.
    FillIndexList(a.wayCatList, CountFor(0.1, kilometres), length, 1, 1, 3);
    FillIndexList(a.wayClassList, CountFor(0.1, kilometres), length, 1, 1, 5);
    FillIndexList(a.bridgeList, CountFor(1.0, kilometres), length, 0, 1, 3);
    FillIndexList(a.tonnelList, CountFor(0.1, kilometres), length, 0, 1, 2);
    FillIndexList(a.nwidthStraightList, CountFor(3.0, kilometres), length, 1520, 4, 2);
    FillIndexList(a.nlevelStraightList, CountFor(3.0, kilometres), length, 0, 5, 3);
    FillIndexList(a.threadStraightList, CountFor(1.0, kilometres), length, -1, 2, 2);
    FillIndexList(a.holeList, CountFor(1.0, kilometres), length, 36, 2, 2);
    FillIndexList(a.chrouteList, CountFor(0.1, kilometres), length, 1, -2, 2);

    // One stretch per five kilometres. Only even stations are marked as present, and the axis lies
    // at the stretch middle. The subgrade record covers the first 120 m; the joint runs from 10 m
    // to 30 m, with values 1 to 3, the three values GetTypeText names.
    Spread(CountFor(0.2, kilometres), length, [&](size_t i, double b, double e) {
        auto station = Rec<VAprinfoPntRecord>(b, e);
        station.isThere = i % 2 == 0;
        station.name = Num(L"Станция ", i);
        station.nameReverse = Num(L"Обратная ", i);
        station.axis = (b + e) / 2;
        station.code = 90000 + static_cast<int32_t>(i);
        a.pntList.Add(station);
        auto subgrade = Rec<VAprinfoObjectDescrRecord>(b, b + 120);
        subgrade.isThere = true;
        subgrade.descr = L"Пучина";
        a.subgradeList.Add(subgrade);
        auto cham = Rec<VAprinfoChamJointRecord>(b + 10, b + 30);
        cham.value = 1 + static_cast<int32_t>(i % 3);
        a.chamJointList.Add(cham);
    });
    // One switch per two kilometres, 100 m into its stretch. The direction is -1 for even i and +1
    // for odd i, and the side is +1 when i is a multiple of 3. The constructor computes the extent
    // from "1/11": for i 0, o is 100 and x is 71.952, so base is 69.402 and end is 102.765.
    Spread(CountFor(0.5, kilometres), length, [&](size_t i, double b, double) {
        a.switchList.Add(VAprinfoSwitchRecord(i % 2 ? 1 : -1, i % 3 == 0 ? 1 : -1, b + 100, Num(L"", i + 1), L"1/11",
                                              static_cast<uint32_t>(7000 + i)));
    });
    Spread(CountFor(2.0, kilometres), length, [&](size_t i, double b, double e) {
        auto speed = Rec<VAprinfoSpeedRecord>(b, e);
        // The first speed cycles 120, 100, 80 across stretches, two per kilometre.
        speed.spd = VSpeeds(VSpeed(120 - 20 * static_cast<int32_t>(i % 3)), VSpeed(80), VSpeed(90));
        a.speedList.Add(speed);
    });
    Spread(CountFor(0.2, kilometres), length, [&](size_t i, double b, double e) {
        auto speed = Rec<VAprinfoSpeedRecord>(b, e);
        speed.spd = VSpeeds(VSpeed(100), VSpeed(70 + static_cast<int32_t>(i % 2) * 10));
        a.speedExpList.Add(speed);
    });
    Spread(CountFor(0.3, kilometres), length, [&](size_t i, double b, double) {
        // Restrictions cover 200 m to 500 m into their stretch, with reason ids cycling 3 to 6.
        auto temp = Rec<VAprinfoTempSpeedRecord>(b + 200, b + 500);
        temp.spd = VSpeeds(VSpeed(60), VSpeed(40));
        temp.reason_id = 3 + static_cast<int32_t>(i % 4);
        temp.reason_full = L"Выправка пути";
        temp.reason_short = L"ВП";
        temp.time_start = Day(2026, 3, 1);
        temp.time_end = Day(2026, 3, 30);
        a.speedTmpList.Add(temp);
    });
    Spread(CountFor(0.5, kilometres), length, [&](size_t i, double b, double e) {
        auto speed = Rec<VAprinfoSpeedRecord>(b, e);
        // Four speeds; the last alternates 160 and 180.
        speed.spd = VSpeeds(VSpeed(140), VSpeed(90), VSpeed(100), VSpeed(160 + static_cast<int32_t>(i % 2) * 20));
        a.speedProjList.Add(speed);
    });
    // Three stretches per kilometre, each shared by a sleeper, a rail and a repair record. The
    // rail value alternates 2 and 3, and its description follows the value.
    Spread(CountFor(3.0, kilometres), length, [&](size_t i, double b, double e) {
        auto spala = Rec<VAprinfoSpalaRecord>(b, e);
        spala.value = 1 + static_cast<int32_t>(i % 3);
        spala.value_original = 10 + static_cast<int32_t>(i % 7);
        a.spalaList.Add(spala);
        auto rail = Rec<VAprinfoRailRecord>(b, e);
        rail.value = 2 + static_cast<int32_t>(i % 2);
        rail.descr = rail.value == 2 ? L"р65" : L"р50";
        rail.head = 1;
        a.railsType.Add(rail);
        auto repair = Rec<VAprinfoRepairRecord>(b, e);
        repair.isThere = true;
        repair.start_date = Day(2019 + static_cast<int>(i % 5), 6, 1);
        repair.end_date = Day(2019 + static_cast<int>(i % 5), 6, 20);
        repair.type_id = 1 + static_cast<int32_t>(i % 4);
        repair.type_descr = L"Капитальный ремонт";
        a.repairList.Add(repair);
    });
    // Braces and RFID labels, one per kilometre; each label lies 50 m into its stretch.
    Spread(CountFor(1.0, kilometres), length, [&](size_t i, double b, double e) {
        auto brace = Rec<VAprinfoIndexDescrRecord>(b, e);
        brace.value = 4 + static_cast<int32_t>(i % 2);
        brace.descr = brace.value == 4 ? L"КБ" : L"ЖБР";
        a.railsBrace.Add(brace);
        auto rfid = Label<VAprinfoRFID>(b + 50);
        rfid.name = Num(L"RFID-", i);
        a.rfidList.Add(rfid);
    });
    // Both wob lists get the same records. Each record is inset 5 m at both ends, and its three
    // labels lie at its base, middle and end: b + 5, the midpoint and e − 5.
    for (VAprinfoParameter<VAprinfoWobRecord>* wob : {&a.wobLeftList, &a.wobRightList}) {
        Spread(CountFor(0.5, kilometres), length, [&](size_t i, double b, double e) {
            auto record = Rec<VAprinfoWobRecord>(b + 5, e - 5);
            record.isThere = true;
            record.num = Num(L"П", i);
            for (int k = 0; k < 3; ++k) {
                auto label = Label<VAprinfoWobLabel>(b + 5 + (e - b - 10) * k / 2);
                label.fixTemp = 25;
                label.minTemp = -40;
                label.maxTemp = 55;
                label.startShift = k;
                record.labels.push_back(label);
            }
            wob->Add(record);
        });
    }
    Spread(CountFor(2.0, kilometres), length, [&](size_t i, double b, double) {
        auto prof = Label<VAprinfoProfLabel>(b + 20);
        // Profile values step by 0.5 from 0 to 4, then repeat.
        prof.value = 0.5f * static_cast<float>(i % 9);
        a.profList.Add(prof);
        a.insJointList.Add(Label<VAprinfoBasicLabel>(b + 12.5));
    });
    Spread(CountFor(0.3, kilometres), length, [&](size_t i, double b, double) {
        // Crossings lie 333 m into their stretch, sides alternating -1 and 1.
        auto crossing = Label<VAprinfoCrossing>(b + 333);
        crossing.name = Num(L"Переезд ", i);
        crossing.side = i % 2 ? 1 : -1;
        crossing.len = 12.0;
        a.crossingList.Add(crossing);
    });
    Spread(CountFor(0.1, kilometres), length, [&](size_t i, double b, double e) {
        auto run = Rec<VAprinfoTestrunRecord>(b, e);
        run.isThere = true;
        // Machine codes cycle 1 to 4, the codes GetTestrunMachineText names.
        run.machine = 1 + static_cast<int32_t>(i % 4);
        run.date_start = Day(2026, 2, 1);
        run.date_end = Day(2026, 4, 1);
        run.spd = VSpeeds(VSpeed(60), VSpeed(50));
        a.testrunList.Add(run);
    });
    // Control areas are 500 m long from each stretch's start, made only for the types inserted
    // above.
    for (int32_t type : a.checkSectionTypes) {
        auto& list = a.checkSections[type];
        Spread(CountFor(0.2, kilometres), length, [&](size_t i, double b, double) {
            auto area = Rec<VAprinfoControlAreaRecord>(b, b + 500);
            area.isThere = true;
            area.mo = 1520.5f + static_cast<float>(i % 3);
            area.sko = 1.25f;
            list.Add(area);
        });
    }
    Spread(CountFor(10.0, kilometres), length, [&](size_t i, double b, double) {
        auto gnss = Label<VAprinfoGNSSLabel>(b);
        // Ten labels per kilometre. Latitude and longitude rise by 1e-4 per label, and altitude
        // cycles through 50 values.
        gnss.latitude = 55.75 + 1e-4 * static_cast<double>(i);
        gnss.longitude = 37.61 + 1e-4 * static_cast<double>(i);
        gnss.altitude = 150.0 + static_cast<double>(i % 50);
        a.gnssList.Add(gnss);
    });
    // The two marker lists match in count and positions and differ only in their source text.
    FillMarkers(a.markers, CountFor(2.0, kilometres), length, L"факт", rideDay);
    FillMarkers(a.markers_passport, CountFor(2.0, kilometres), length, L"паспорт", rideDay);
    // The id bases keep the two sets apart while a set holds fewer than 4000 curves; each level
    // curve reuses its plan curve's id.
    FillCurveSet(a.crvFact, kilometres, length, L"кривые ДИ", 1000);
    FillCurveSet(a.crvPassport, kilometres, length, L"кривые ЗАЛВИР", 5000);

    // Lists the defaults step would have filled.
    a.routeList.isDefault = true;
    // The flags are set after filling, so holeList and the passport thread list are both default
    // and hold records; CountRecords counts them either way.
    a.holeList.isDefault = true;
    a.checkSections[3].isDefault = true;
    a.crvPassport.threadList.isDefault = true;
    return a;
}

namespace {

// Nested entries per record: 0 unless an overload below matches, since an exact non-template match
// is chosen over the template.
template <class T>
uint64_t Inner(const T&)
{
    return 0;
}
uint64_t Inner(const VAprinfoKmRecord& r) { return r.pk.size(); }
uint64_t Inner(const VAprinfoWobRecord& r) { return r.labels.size(); }
uint64_t Inner(const VAprinfoPlanCurve& r) { return r.labels.size() + r.radius.size(); }
uint64_t Inner(const VAprinfoLevelCurve& r) { return r.labels.size() + r.radius.size(); }

// Adds up records and nested entries across every list it is called on. A plan curve with four
// labels and one radius counts 6, and a wob record with three labels counts 4.
class Counter {
public:
    uint64_t total = 0;

    template <class T>
    void operator()(const VAprinfoParameter<T>& list)
    {
        total += list.records.size();
        for (const T& r : list.records)
            total += Inner(r);
    }
    // A curve set counts as its seven lists, in the order they are filled.
    void operator()(const VAprinfoCurveSet& s)
    {
        (*this)(s.curvePlanList);
        (*this)(s.curveLevelList);
        (*this)(s.zlLevelList);
        (*this)(s.zlPlanList);
        (*this)(s.zlRichList);
        (*this)(s.widthList);
        (*this)(s.threadList);
    }
};

}  // namespace

// Counts kmList and the other lists named here, including each check-section list and both curve
// sets, then adds the two marker lists by size.
uint64_t CountRecords(const VAprinfo& a)
{
    Counter c;
    c(a.kmList);
    c(a.pchList);
    c(a.divisionList);
    c(a.wayCatList);
    c(a.wayClassList);
    c(a.lineClassList);
    c(a.pntList);
    c(a.bridgeList);
    c(a.tonnelList);
    c(a.switchList);
    c(a.speedList);
    c(a.speedExpList);
    c(a.speedTmpList);
    c(a.speedProjList);
    c(a.nwidthStraightList);
    c(a.nlevelStraightList);
    c(a.threadStraightList);
    c(a.spalaList);
    c(a.holeList);
    c(a.routeList);
    c(a.wobLeftList);
    c(a.wobRightList);
    c(a.profList);
    c(a.repairList);
    c(a.crossingList);
    c(a.chamJointList);
    c(a.testrunList);
    c(a.chrouteList);
    c(a.railsType);
    c(a.railsBrace);
    c(a.insJointList);
    c(a.trafficList);
    c(a.rfidList);
    c(a.subgradeList);
    c(a.gnssList);
    for (const auto& [type, list] : a.checkSections)
        c(list);
    c(a.crvFact);
    c(a.crvPassport);
    return c.total + a.markers.markers.size() + a.markers_passport.markers.size();
}

}  // namespace testing_support
