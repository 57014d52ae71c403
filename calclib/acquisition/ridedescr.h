#pragma once

// The description of one ride: where its frames come from (the network or
// a recorded frame file), the file's summary when it is one, the route, the
// start point and the ride's own copy of the program settings. Shared by
// pointer between the start-of-ride dialog, the main window and the ride
// control; the ride's threads read the copy, never the process-wide
// settings.
//
// Errors: ReadInmInfo answers false for a file it cannot use and changes
// nothing then; nothing here throws on the contents of a file.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/filename.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/options/detectoptions.h"

// Where the frames of a ride come from.
enum VMvDataSource : int32_t {
    kDataSourceNetwork = 0,  // "Сеть"
    kDataSourceInmFast = 1,  // "Файл INM (Быстрый перегон)"
    kDataSourceInmRide = 2,  // "Файл INM (Имитация поездки)"
};

// How the operator chose the stretch of a ride.
enum VMvSelectionMode : int32_t {
    kSelectionMainWay = 0,     // a whole main way
    kSelectionRoute = 1,       // a route of sections
    kSelectionStationWay = 2,  // a station track
};

// The recorded frame file of a replayed ride, as ReadInmInfo found it.
struct VMvInmPart {
    VFileName fileName;
    VTime fileTime;
    int64_t creationTime = 0;   // seconds since 1970
    int64_t lastWriteTime = 0;  // seconds since 1970
    int64_t size = 0;           // bytes
    int32_t inmx = 0;           // non-zero: a file of the INMX kind
    int32_t version = 0;        // frame version of the last readable frame
    double firstCoord = 0.0;    // m, of the first readable frame
    double lastCoord = 0.0;     // m, of the last readable frame
    uint64_t firstFrame = 0;    // first frame to replay, from 0
    uint64_t lastFrame = 0;     // last frame to replay, included
    double metresPerFrame = 0.0;
    double firstCoord2 = 0.0;
    double lastCoord2 = 0.0;
    // Change of the coordinate per unit of the frames' path counter.
    double coordPerCount = 0.0;
};

class VMvRideDescr {
public:
    std::wstring formText;  // "xml", "json", or empty for a ride the operator prepared
    int32_t dataSource = kDataSourceNetwork;
    VMvInmPart inm;
    VWayCoord startPoint;
    int32_t kmDirection = 1;  // 1 or -1
    int32_t selectionMode = kSelectionMainWay;
    std::vector<VRouteItem> route;
    int32_t typeOfTrail = -1;  // 0 "Рабочий" ... 4 "Отладочный"; -1 none
    VTime startTime;           // when the ride started (local); now by default
    std::wstring dfxFileName;
    std::wstring chief;
    // The folder the ride's data files are saved into (the rides folder of
    // its database); a ride started by the registration system announces
    // its data file there.
    std::wstring dataFolder;
    // The ride's copy of the program settings, taken when the ride is
    // prepared; the ride's threads read only this.
    VMvConfig config;
    // The ride's own instruction and zero-line source (a start packet's);
    // the ride's copy of the decoding options takes them, the process-wide
    // options never do. Empty: as the options say.
    VRideOptionChoice detectChoice;

    // "сеть"; for a file " файл [" + name + "]" with nameOnly, else
    // " файл [" + full path + "] " + the number of frames + " кадров".
    std::wstring GetSourceText(bool nameOnly) const;
    // Reads the summary of the frame file named in inm.fileName into the INM
    // part and logs it; false, and nothing changed, when the file cannot be
    // read or holds no frame with a valid coordinate.
    bool ReadInmInfo();
    // The ride's choice with the section's own over it: what the section's
    // copy of the decoding options takes. A section past the route: the
    // ride's choice.
    VRideOptionChoice GetSectionChoice(std::size_t section) const;
};

// The process-wide flag that the ride runs on a side track: set by the
// start-of-ride dialog, cleared when a ride ends; both frame sources copy it
// into every frame they queue. False at first use.
std::atomic<bool>& GetSideTrackFlag();
