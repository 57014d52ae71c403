/*
 * Builds an in-memory object list with one entry per way; every way has the same direction and a
 * length of lengthKm kilometres. When withPoints is set, it adds one switch per kilometre and a
 * station with start, axis and end points at every tenth kilometre. Each entry is made by
 * MakeWayObjects, then filled with AddSwitch and AddStation. The switch counter is shared by the
 * whole list rather than reset for each way.
 */
#include "mv/core/testing/wayobjectlist.h"

#include <memory>
#include <string>

namespace testing_support {

VWayObjectList MakeWayObjectList(size_t ways, int32_t lengthKm, bool withPoints)
{
    VWayObjectList list;
    list.reserve(ways);
    // Declared outside the way loop, so numbering continues across ways: with lengthKm 10, the
    // first way has switches 1 to 10 and the second starts at 11.
    size_t switchNumber = 0;
    for (size_t n = 0; n < ways; ++n) {
        auto way = std::make_shared<VDirWay>();
        way->dirCode = L"90001";
        way->wayCode = std::to_wstring(n + 1);
        way->dirName = L"Нижнеозёрск - Верхнеозёрск";
        // The ids start at 900: way n = 0 gets 900 and the third way gets 902.
        way->wayId = 900 + static_cast<int64_t>(n);
        way->wayType = 0;
        way->range.begin = VWayCoord(1, 0.0f);
        way->range.end = VWayCoord(1 + lengthKm, 0.0f);
        VWayObjects entry = MakeWayObjects(std::move(way), withPoints);
        if (withPoints) {
            for (int32_t km = 1; km <= lengthKm; ++km) {
                auto point = std::make_shared<VWayPoint>();
                point->kind = 4;
                point->coord = VWayCoord(km, 600.0f);
                point->number = std::to_wstring(++switchNumber);
                point->text = MakeSwitchText(std::to_wstring(km), L"прав.", L"прот.");
                AddSwitch(entry, std::move(point));
            }
            // Stations only at multiples of ten, so lengthKm 25 gives stations at km 10 and 20,
            // and lengthKm below 10 gives none.
            for (int32_t km = 10; km <= lengthKm; km += 10) {
                auto station = std::make_shared<VWayStation>();
                station->name = L"Станция " + std::to_wstring(km);
                station->code = std::to_wstring(1000 + km);
                const VWayCoord coords[3] = {VWayCoord(km, 1.0f), VWayCoord(km, 500.0f), VWayCoord(km + 1, 1.0f)};
                std::shared_ptr<VWayPoint>* slots[3] = {&station->startPoint, &station->axisPoint, &station->endPoint};
                // The start, axis and end points get kinds 1, 2 and 3 in that order. Each carries
                // the station's name, and the station's code as its number.
                for (int i = 0; i < 3; ++i) {
                    *slots[i] = std::make_shared<VWayPoint>();
                    (*slots[i])->kind = 1 + i;
                    (*slots[i])->coord = coords[i];
                    (*slots[i])->name = station->name;
                    (*slots[i])->number = station->code;
                }
                AddStation(entry, std::move(station));
            }
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace testing_support
