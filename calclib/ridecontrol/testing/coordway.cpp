/*
 * Builds a test way from MakeWay and fills in everything the coordinate server reads: the
 * direction and way identity, one track-distance record covering the way, and one point record per
 * kilometre.
 */
#include "calclib/ridecontrol/testing/coordway.h"

#include <string>

#include "calclib/aprinfo/testing/makeway.h"

namespace testing_support {

VAprinfo MakeCoordWay(int kilometres)
{
    VAprinfo a = MakeWay(100, kilometres);
    a.isLoaded = true;
    a.dirType = 0;
    a.dirCode = L"17001";
    a.dirName = L"Южная - Северная";
    a.wayName = L"1";
    a.ekasuiWayCode[L"17"] = L"100200300";
    VAprinfoDistRecord pch;
    // The distance record spans exactly the way's absolute range, so every coordinate on the way
    // falls in it.
    pch.base = a.absCoordBase;
    pch.end = a.absCoordEnd;
    pch.pchCode = L"7";
    pch.roadCode = 17;
    pch.pchName = L"Южная дистанция";
    pch.roadName = L"Северная";
    a.pchList.Add(pch);
    for (int km = 0; km < kilometres; ++km) {
        VAprinfoPntRecord station;
        // The records count from coordinate 0, which matches the way only while MakeWay starts it
        // at 0. With 5 kilometres, km 3 runs from 3000 to 4000 with isThere false (a stretch), and
        // km 4 runs from 4000 to 5000 with isThere true.
        station.base = km * 1000.0;
        station.end = station.base + 1000.0;
        station.isThere = km % 2 == 0;
        station.name = L"Станция " + std::to_wstring(km);
        station.nameReverse = L"Обратно " + std::to_wstring(km);
        a.pntList.Add(station);
    }
    return a;
}

}  // namespace testing_support
