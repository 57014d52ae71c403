/*
 * Builds ride descriptions and setups for running rides in tests. One description comes from a
 * generated ride and one replays a frame file against a way loaded from a database. There are also
 * helpers that reshape the first route item. Every description is edited through route.front(), so
 * each one needs a route with at least one item.
 */
#include "calclib/ridecontrol/testing/generatedriderun.h"

#include "baselib/encoding.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/aprload/aprload.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/ride/testing/ridefakes.h"
#include "calclib/ride/testing/riderun.h"
#include "calclib/situation/ridestart.h"
#include "dblib/dblib.h"

namespace testing_support {

namespace {

// The route of the description over the way, from start to its last point,
// bound at the start point unless byComputer.
void SetRoute(VMvRideDescr& descr, std::shared_ptr<VAprinfo> way, const VWayCoord& start, int kmDirection,
              bool byComputer)
{
    descr.config.SensorCoord = byComputer;
    VRouteItem& item = descr.route.front();
    item.aprinfo = way;
    // The end point is the far end in the direction of travel: absCoordBase when going down,
    // absCoordEnd otherwise.
    item.endPoint->coord = way->GetRealCoord(kmDirection < 0 ? way->absCoordBase : way->absCoordEnd);
    item.direction = kmDirection;
    descr.kmDirection = kmDirection;
    SetStartPoint(descr, start);
}

}  // namespace

void SetStartPoint(VMvRideDescr& descr, const VWayCoord& start)
{
    VRouteItem& item = descr.route.front();
    // The start point is replaced with a fresh copy before it is edited, so other route items or
    // descriptions that share the old point are not changed. The old point must not be null.
    item.startPoint = std::make_shared<VWayPoint>(*item.startPoint);
    item.startPoint->coord = start;
    descr.startPoint = start;
}

std::shared_ptr<VMvRideDescr> DescribeGeneratedRide(const VGeneratedRide& ride, const std::string& frameFile,
                                                    const VTime& start)
{
    auto descr = std::make_shared<VMvRideDescr>(MakeRideDescr(1, start));
    descr->dataSource = kDataSourceInmFast;
    descr->inm.fileName = VFileName(Utf8ToWString(frameFile));
    descr->ReadInmInfo();
    auto way = std::make_shared<VAprinfo>(ride.Way());
    way->isLoaded = true;
    // The generated way is copied and marked loaded. The ride starts at absCoordBase and runs in
    // direction 1, bound at its start point.
    SetRoute(*descr, way, way->GetRealCoord(way->absCoordBase), 1, false);
    return descr;
}

VTime TestRideStart()
{
    // Starts from VTime::Zero, so every field not set below stays zero.
    VTime t = VTime::Zero();
    t.year = 2026;
    t.month = 3;
    t.day = 13;
    t.hour = 11;
    t.minute = 59;
    return t;
}

VGeneratedRideSpec OneKilometreSpec()
{
    // The defect spec, cut to one kilometre and emptied of defects.
    VGeneratedRideSpec spec = MakeDefectRideSpec();
    spec.kilometres = 1;
    spec.defects.clear();
    return spec;
}

std::shared_ptr<VMvRideDescr> DescribeReplay(const VReplayRequest& request, std::wstring& error)
{
    auto descr = std::make_shared<VMvRideDescr>(MakeRideDescr(1, request.time));
    descr->dataSource = kDataSourceInmFast;
    descr->inm.fileName = VFileName(Utf8ToWString(request.frameFile));
    // Each failure below returns nullptr and leaves its reason in `error`.
    if (!descr->ReadInmInfo()) {
        error = L"Не удалось прочитать файл кадров " + Utf8ToWString(request.frameFile);
        return nullptr;
    }
    auto way = std::make_shared<VAprinfo>(1);
    try {
        VIBDatabase db;
        db.Connect("", request.database.c_str(), "SYSDBA", "masterkey", true);
        // The connection is made with empty host and the database path; a load that fails quotes
        // the way's own message.
        if (!LoadAprinfo(*way, db, request.way.dirCode, request.way.wayCode, request.way.stretch, request.time)) {
            error = L"Не удалось загрузить путь " + request.way.dirCode + L"-" + request.way.wayCode + L": " +
                    way->message;
            return nullptr;
        }
        db.Disconnect();
    } catch (const std::exception& e) {
        error = L"Ошибка базы данных " + Utf8ToWString(request.database) + L": " + Utf8ToWString(e.what());
        return nullptr;
    }
    descr->route.front().dirWay->dirCode = request.way.dirCode;
    descr->route.front().dirWay->wayCode = request.way.wayCode;
    // Any negative kmDirection becomes -1, and anything else, zero included, becomes 1.
    const int direction = request.kmDirection < 0 ? -1 : 1;
    const VWayCoord start =
        request.hasStart ? request.start : way->GetRealCoord(direction < 0 ? way->absCoordEnd : way->absCoordBase);
    SetRoute(*descr, way, start, direction, request.byComputer);
    return descr;
}

VRideControlSetup MakeTestRideSetup(const std::wstring& workFolder)
{
    VRideControlSetup setup;
    setup.workFolder = workFolder;
    VReceiverSettings receiver;
    receiver.hasDecodeContext = true;
    receiver.clock = std::make_shared<VRecordingClock>();
    setup.receiver = receiver;
    VCoordServerSettings server;
    server.address = "127.0.0.1";
    server.port = 0;
    setup.coordServer = server;
    return setup;
}

void WaitForAPointThatNeverComes(VMvRideDescr& descr)
{
    VRouteItem& item = descr.route.front();
    // Copies the start point as SetStartPoint does, so that only this description's point gets the
    // mark flag.
    item.startPoint = std::make_shared<VWayPoint>(*item.startPoint);
    item.startPoint->markFlag = 1;
    descr.config.StartKMS = false;
}

VRouteItem MakeRoutePart(const VRouteItem& first, std::optional<double> point, double start, double end)
{
    VRouteItem item = first;
    // The way is copied so that the change-of-track point is set, or the change records cleared,
    // only for this part and never for `first`.
    auto way = std::make_shared<VAprinfo>(*first.aprinfo);
    if (point)
        way->SetChangeOfTrackPoint(*point);
    else
        way->chrouteList.records.clear();
    item.aprinfo = way;
    item.startPoint = std::make_shared<VWayPoint>(*first.startPoint);
    // Start and end are converted on the new way, and each goes into a fresh copy of first's
    // points.
    item.startPoint->coord = way->GetRealCoord(start);
    item.endPoint = std::make_shared<VWayPoint>(*first.endPoint);
    item.endPoint->coord = way->GetRealCoord(end);
    return item;
}

struct VRideProcessScope::Parts {
    explicit Parts(const VGeneratedRide& ride)
        : scope(ride),
          start(MakeProcessRideContext()),
          waves(VSingleton<VSituation>::Instance()),
          makers(std::make_shared<VDetectorConditionMakers>(MakeWaveContext(start, &waves)))
    {
        // Assigned in the body, after every member exists.
        start.conditionMakers = FindConditionMakers();
    }

    VGeneratedRideScope scope;
    VRideContext start;
    VSituationWaveQueries waves;
    VScopedConditionMakers makers;
};

VRideProcessScope::VRideProcessScope(const VGeneratedRide& ride) : parts_(std::make_unique<Parts>(ride)) {}

// Defined here because Parts is complete only in this file, and unique_ptr needs the full type to
// delete it.
VRideProcessScope::~VRideProcessScope() = default;

}  // namespace testing_support
