/*
 * Builds the fixed way the ride output tests use and makes deviations placed on it. MakeOutputsWay
 * adds track distances and stations to a base way from MakeWay. MakeDeviation turns a
 * DeviationSpec into a VOverstepAnalysis whose way coordinate comes from that same way.
 */
#include "reportlib/testing/rideoutputsway.h"

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/oversteps/overstep_analysis.h"

namespace testing_support {

namespace {

VAprinfoDistRecord Distance(double base, double end, const wchar_t* code, const wchar_t* name)
{
    VAprinfoDistRecord r;
    r.base = base;
    r.end = end;
    r.pchCode = code;
    r.pchName = name;
    r.roadName = L"Октябрьская";
    r.roadCode = 1;
    return r;
}

VAprinfoPntRecord Point(double base, double end, const wchar_t* name, const wchar_t* reverse, int code, bool station)
{
    VAprinfoPntRecord r;
    r.base = base;
    r.end = end;
    r.name = name;
    r.nameReverse = reverse;
    r.code = code;
    r.isThere = station;
    // The axis is the midpoint: for the station at [1000, 1500) it is 1250.
    r.axis = (base + end) / 2;
    return r;
}

}  // namespace

VAprinfo MakeOutputsWay()
{
    VAprinfo a = MakeWay(10, 5);
    a.dirCode = L"11201";
    a.dirName = L"Москва - Тверь";
    a.wayName = L"1";
    a.pchList.Add(Distance(0, 2500, L"5", L"Тверская дистанция"));
    a.pchList.Add(Distance(2500, 4000, L"7", L"Клинская дистанция"));
    a.pntList.Add(Point(0, 1000, L"Тверь - Южная", L"Южная - Тверь", 0, false));
    a.pntList.Add(Point(1000, 1500, L"Южная", L"Южная", 2001, true));
    a.pntList.Add(Point(1500, 3000, L"Южная - Северная", L"Северная - Южная", 0, false));
    a.pntList.Add(Point(3000, 3400, L"Северная", L"Северная", 2002, true));
    return a;
}

std::shared_ptr<VBasicOverstep> MakeDeviation(const DeviationSpec& spec)
{
    // Built once on the first call and shared by all later calls.
    static const VAprinfo way = MakeOutputsWay();
    VOverstepData data;
    // The deviation is centred on coord: coord 1200 with length 5 gives [1197.5, 1202.5].
    data.begin = spec.coord - spec.length / 2;
    data.end = spec.coord + spec.length / 2;
    data.coord = spec.coord;
    data.wayCoord = way.GetRealCoord(spec.coord);
    data.type = spec.type;
    data.degree = spec.degree;
    data.value = spec.value;
    data.length = spec.length;
    // restrictedSpeeds stays default-constructed unless restricts is set.
    data.prkSpeeds = VSpeeds(120, 80);
    if (spec.restricts)
        data.restrictedSpeeds = VSpeeds(60, 40);
    data.comments = spec.comments;
    data.prefixes = spec.prefixes;
    auto o = std::make_shared<VOverstepAnalysis>(data, spec.group, 1, spec.penalty);
    if (spec.excluded)
        o->Exclude(L"причина");
    return o;
}

}  // namespace testing_support
