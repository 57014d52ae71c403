#pragma once

// A small way for the situation's tests: kilometres 6 to 10 over 0..5000 m
// (with a zero-length kilometre and one outside the section), two divisions
// (the second reaching past the section) and an absent one, two speed
// records meeting at 2000 m, sleepers, restrictions, joints, a GNSS label and
// markers.

#include <string>
#include <vector>

#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/situation/situation.h"

namespace situation_testing {

using testing_support::LogCapture;
using testing_support::SetDetectOption;

// The settings every test of the situation starts from.
inline void ResetOptions()
{
    SetDetectOption(L"INSTRUCTION", L"ЦП-515");
    SetDetectOption(L"MAX_SWITCH_CORRECTION_DISTANCE", L"30");
    SetDetectOption(L"SWITCH_SIDE_CORRECTION", L"Да");
}

// The option sets and the process-wide situation as before the program's
// start, with the settings above, for the life of the object; what was there
// before is back when it ends. Every test that reads an option holds one.
class SituationScope {
public:
    SituationScope() { ResetOptions(); }

private:
    testing_support::ScopedOptions options_;
    VSingleton<VSituation>::VScopedOverride situation_;
};

inline VAprinfoKmRecord Km(int32_t km, double base, double end, float len)
{
    VAprinfoKmRecord r;
    r.km = km;
    r.base = base;
    r.end = end;
    r.len = len;
    r.BuildPickets();
    return r;
}

inline VAprinfoDivisionRecord Division(double base, double end, bool there, const std::wstring& pch,
                                       const std::wstring& pchu, const std::wstring& pd, const std::wstring& pdb)
{
    VAprinfoDivisionRecord r;
    r.base = base;
    r.end = end;
    r.isThere = there;
    r.distType = L"ПЧ";
    r.pchCode = pch;
    r.pchuCode = pchu;
    r.pdCode = pd;
    r.pdbCode = pdb;
    return r;
}

inline VAprinfoSpeedRecord Speed(double base, double end, int pass, int freight)
{
    VAprinfoSpeedRecord r;
    r.base = base;
    r.end = end;
    r.spd = VSpeeds(VSpeed(pass), VSpeed(freight));
    return r;
}

inline VAprinfoBasicLabel Label(double coord)
{
    VAprinfoBasicLabel l;
    l.coord = coord;
    return l;
}

// A present switch with every position given.
inline VAprinfoSwitchRecord Switch(const std::wstring& num, const std::wstring& mark, int32_t dir, int32_t side,
                                   double o, double x, double front, double rear)
{
    VAprinfoSwitchRecord s;
    s.isThere = true;
    s.num = num;
    s.cross_mark = mark;
    s.dir = dir;
    s.side = side;
    s.o = o;
    s.x = x;
    s.frontEnd = front;
    s.rearEnd = rear;
    s.base = std::min(front, rear);
    s.end = std::max(front, rear);
    return s;
}

inline VAprinfo MakeAprinfo()
{
    VAprinfo a(1);
    a.isLoaded = true;
    a.message.clear();
    a.dirCode = L"24601";
    a.dirName = L"Северное";
    a.wayName = L"1";
    a.absCoordBase = 0;
    a.absCoordEnd = 5000;

    a.kmList.Add(Km(5, -1000, 0, 1000));
    a.kmList.Add(Km(6, 0, 1000, 1000));
    a.kmList.Add(Km(7, 1000, 2000, 1000));
    a.kmList.Add(Km(77, 2000, 3000, 0));
    a.kmList.Add(Km(8, 2000, 3000, 1000));
    a.kmList.Add(Km(9, 3000, 4000, 1000));
    a.kmList.Add(Km(10, 4000, 5000, 1000));

    VAprinfoDistRecord pch;
    pch.base = 0;
    pch.end = 5000;
    pch.pchCode = L"12";
    pch.roadCode = 28;
    pch.roadName = L"Северная";
    pch.ekasuiVer = L"2.1";
    a.pchList.Add(pch);

    a.divisionList.Add(Division(0, 5000, false, L"99", L"", L"", L""));
    a.divisionList.Add(Division(0, 2500, true, L"12", L"3", L"5", L""));
    a.divisionList.Add(Division(2500, 6000, true, L"14", L"4", L"6", L"8"));

    a.speedList.Add(Speed(0, 2000, 120, 80));
    a.speedList.Add(Speed(2000, 5000, 160, 90));
    a.speedList.Add(Speed(6000, 7000, 200, 100));

    VAprinfoSpalaRecord spala;
    spala.base = 0;
    spala.end = 2000;
    spala.value = 3;
    a.spalaList.Add(spala);
    spala.base = 2000;
    spala.end = 5000;
    spala.value = 1;
    a.spalaList.Add(spala);

    VAprinfoTempSpeedRecord restriction;
    restriction.base = 1000;
    restriction.end = 1500;
    restriction.reason_id = 9;
    restriction.spd = VSpeeds(VSpeed(60), VSpeed(60));
    a.speedTmpList.Add(restriction);
    restriction.base = 3000;
    restriction.end = 3100;
    restriction.reason_id = 13;
    a.speedTmpList.Add(restriction);
    restriction.base = 3500;
    restriction.end = 3600;
    restriction.reason_id = 8;
    a.speedTmpList.Add(restriction);

    VAprinfoGNSSLabel gnss;
    gnss.coord = 2100;
    gnss.latitude = 55.0;
    gnss.longitude = 37.0;
    a.gnssList.Add(gnss);
    gnss.coord = 7000;  // outside the section
    gnss.latitude = 56.0;
    a.gnssList.Add(gnss);

    a.insJointList.Add(Label(1000));
    a.insJointList.Add(Label(1500));
    a.insJointList.Add(Label(3000));

    VAprinfoChamJointRecord cham;
    cham.base = 4000;
    cham.end = 4010;
    cham.value = 1;
    a.chamJointList.Add(cham);

    a.markers_passport.markers.emplace_back(0, 2000.0, 8, 1, 0.0, 0.0, VTime(static_cast<unsigned>(0)), L"паспорт");
    a.markers.markers.emplace_back(0, 2100.4, 31, 5, 0.0, 0.0, VTime(static_cast<unsigned>(0)), L"факт");
    a.markers.markers.emplace_back(1, 2500.0, 32, 5, 0.0, 0.0, VTime(static_cast<unsigned>(0)), L"факт");
    return a;
}

}  // namespace situation_testing
