#pragma once

// The object list of the start-of-ride dialog: the ways of the a-priori
// database with, when routes are built, the points a ride can start or end
// at (the way's start and end, a user point, switches, station sections).
// Loaded in one read transaction; the main window keeps the list from one
// dialog to the next.
//
// Errors: LoadWayObjects throws nothing. A failure leaves the list empty and
// answers the text to show the operator; rows that match no way are counted
// and logged, not thrown.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "baselib/vtime.h"
#include "calclib/aprinfo/routeitem.h"

class VIBDatabase;
class VProgressInterface;

// A station section of a way: its name and code and three points (kinds 1,
// 2, 3) named by the station.
struct VWayStation {
    std::wstring name;
    std::wstring code;
    std::shared_ptr<VWayPoint> startPoint;
    std::shared_ptr<VWayPoint> axisPoint;
    std::shared_ptr<VWayPoint> endPoint;
};

// One entry of the object list: one coordinate range of a way.
struct VWayObjects {
    std::shared_ptr<VDirWay> way;
    // Kind 6 at 0 km 0 m, kind 0 at the way's start, kind 5 at its end; only
    // when routes are built.
    std::shared_ptr<VWayPoint> userPoint;
    std::shared_ptr<VWayPoint> startPoint;
    std::shared_ptr<VWayPoint> endPoint;
    std::vector<std::shared_ptr<VWayStation>> stations;
    std::vector<std::shared_ptr<VWayPoint>> switches;
    // User, start and end point, the switches, then each station's start,
    // axis and end point.
    std::vector<std::shared_ptr<VWayPoint>> points;

    // The way's start and end, both included (kilometres, then metres).
    bool Holds(const VWayCoord& x) const;
};

using VWayObjectList = std::vector<VWayObjects>;

// An entry of a way with its three route points, as the loading makes it.
VWayObjects MakeWayObjects(std::shared_ptr<VDirWay> way, bool withPoints);
// Appends a switch or a station to an entry, its points with them.
void AddSwitch(VWayObjects& entry, std::shared_ptr<VWayPoint> point);
void AddStation(VWayObjects& entry, std::shared_ptr<VWayStation> station);

// "N/A" for an empty number, then " (" side "/" direction ")".
std::wstring MakeSwitchText(const std::wstring& number, const std::wstring& side, const std::wstring& direction);

// Reads the object list at the date: the ways, and when withPoints their
// switches and station sections whose periods hold the date (both ends
// excluded). The three statements run in one transaction that is rolled
// back; the date is a bound parameter. Progress calls are skipped without a
// progress. True when loaded; otherwise the list is empty and error holds
// the text of the failure.
bool LoadWayObjects(VIBDatabase& db, const VTime& date, bool withPoints, VProgressInterface* progress,
                    VWayObjectList& list, std::wstring& error);

// Entries of an object list by direction and way code, in list order: what
// a route file line looks up without a scan of the list per line.
class VWayObjectIndex {
public:
    explicit VWayObjectIndex(const VWayObjectList& list);
    // The indexes of the entries with these codes, in list order; empty when
    // none.
    const std::vector<size_t>& Find(const std::wstring& dirCode, const std::wstring& wayCode) const;

private:
    std::unordered_map<std::wstring, std::vector<size_t>> byCode_;
};
