#include "calclib/ridecontrol/testing/generatedriderun.h"

#include "baselib/encoding.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/ride/testing/ridefakes.h"

namespace testing_support {

std::shared_ptr<VMvRideDescr> DescribeGeneratedRide(const VGeneratedRide& ride, const std::string& frameFile,
                                                    const VTime& start)
{
    auto descr = std::make_shared<VMvRideDescr>(MakeRideDescr(1, start));
    descr->dataSource = kDataSourceInmFast;
    descr->inm.fileName = VFileName(Utf8ToWString(frameFile));
    descr->ReadInmInfo();
    auto way = std::make_shared<VAprinfo>(ride.Way());
    way->isLoaded = true;
    VRouteItem& item = descr->route.front();
    item.aprinfo = way;
    item.startPoint->coord = way->GetRealCoord(way->absCoordBase);
    item.endPoint->coord = way->GetRealCoord(way->absCoordEnd);
    item.direction = 1;
    descr->startPoint = item.startPoint->coord;
    descr->kmDirection = 1;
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

}  // namespace testing_support
