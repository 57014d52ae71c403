// A recorded frame file replayed fast through a whole ride, as the window
// starts one, into a saved data file: the ride description from the frame
// file, the a-priori data loaded from a track database, the ride controller
// polled by the headless runner, the real recorder, the kilometre sheets, the
// save. Prints the data file, the frames, the deviations and the kilometres;
// exits with 1 and the failure when the ride fails, with 2 on a wrong command
// line.
//
//   replayride [options] [frame file]
//     --generate      write the generated ride's frame file (ride.inm) and
//                     track database (ride.fdb) into the folder and replay them
//     --km N          the generated ride of N kilometres, whose way, defaults
//                     and process settings the replay uses (100)
//     --folder DIR    where the work, the rides and generated files go (a new
//                     folder under /tmp when not given)
//     --db FILE       the track database (the generated ride's, written into
//                     the folder, when not given)
//     --sql DIR       the folder of the project's SQL scripts
//     --way DIR:WAY   direction and way codes (the generated ride's)
//     --dir 1|-1      kilometre direction (1)
//     --start KM:M    start point (the way's first point); the ride is bound
//                     there
//     --by-computer   bound by the frames' own coordinates (the measuring
//                     computer's), the default without --start

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/generatedridedb.h"
#include "calclib/ridecontrol/riderunner.h"
#include "platform/locale.h"
#include "reportlib/ridehtmloutputs.h"
#include "sheetlib/graphprocessor.h"
#include "sheetlib/sheetsettings.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"

#ifndef MV_SQL_DIR
#define MV_SQL_DIR "sql"
#endif

// The embedded database engine keeps caches and thread-local storage for the
// life of the process, which a sanitized build would report at exit as this
// program's leaks (and fail with); the same list as the database tests',
// with fontconfig's, which the kilometre sheets' texts load once.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfbclient.so\n"
           "leak:libEngine12.so\n"
           "leak:libicuuc.so\n"
           "leak:libicui18n.so\n"
           "leak:libfbintl.so\n"
           "leak:__gconv_lookup_cache\n"
           "leak:__gconv_open\n"
           "leak:libfontconfig.so\n";
}

namespace {

int Usage(const std::string& why)
{
    std::fprintf(stderr, "replayride: %s\n", why.c_str());
    std::fprintf(stderr,
                 "usage: replayride [--generate] [--km N] [--folder DIR] [--db FILE] [--sql DIR] [--way DIR:WAY] "
                 "[--dir 1|-1] [--start KM:M] [--by-computer] [frame file]\n");
    return 2;
}

void Print(const std::wstring& text)
{
    std::printf("%s\n", WStringToUtf8(text).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program starts: the notices' Cyrillic file names reach the file
    // system in UTF-8.
    platform::SetupProcessLocale();
    bool generate = false;
    bool byComputer = false;
    int km = 100;
    std::string folder, database, sql = MV_SQL_DIR, frameFile, wayText, startText;
    int direction = 1;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--generate") {
            generate = true;
        } else if (a == "--by-computer") {
            byComputer = true;
        } else if (a.rfind("--", 0) == 0 && !hasValue) {
            return Usage(a + " without its value");
        } else if (a == "--km") {
            km = std::atoi(args[++i].c_str());
        } else if (a == "--folder") {
            folder = args[++i];
        } else if (a == "--db") {
            database = args[++i];
        } else if (a == "--sql") {
            sql = args[++i];
        } else if (a == "--way") {
            wayText = args[++i];
        } else if (a == "--dir") {
            direction = std::atoi(args[++i].c_str());
        } else if (a == "--start") {
            startText = args[++i];
        } else if (a.rfind("--", 0) == 0 || !frameFile.empty()) {
            return Usage("unknown argument " + a);
        } else {
            frameFile = a;
        }
    }
    if (km <= 0)
        return Usage("--km must be above 0");
    if (direction != 1 && direction != -1)
        return Usage("--dir must be 1 or -1");
    if (!generate && frameFile.empty())
        return Usage("a frame file or --generate");
    if (!generate && !std::filesystem::exists(frameFile)) {
        std::fprintf(stderr, "replayride: нет файла кадров %s\n", frameFile.c_str());
        return 1;
    }
    if (folder.empty()) {
        char made[] = "/tmp/replayride_XXXXXX";
        if (!mkdtemp(made)) {
            std::fprintf(stderr, "replayride: не удалось создать временную папку\n");
            return 1;
        }
        folder = made;
    }
    std::filesystem::create_directories(folder + "/work");
    std::filesystem::create_directories(folder + "/rides");

    // The generated ride laid out as its track database lays the way, so that
    // its frames carry the measuring computer's coordinates of their places.
    testing_support::VGeneratedRideSpec spec = testing_support::MakeLongRideSpec(km);
    spec.base = spec.firstKm * 1000.0;
    const testing_support::VGeneratedRide ride(std::move(spec));
    const testing_support::VRideProcessScope process(ride);
    try {
        if (generate) {
            frameFile = folder + "/ride.inm";
            if (!ride.WriteFrameFile(frameFile)) {
                std::fprintf(stderr, "replayride: не удалось записать файл кадров %s\n", frameFile.c_str());
                return 1;
            }
        }
        if (database.empty()) {
            database = folder + "/ride.fdb";
            std::filesystem::remove(database);
            testing_support::WriteGeneratedRideDatabase(ride, database, sql);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "replayride: %s\n", e.what());
        return 1;
    }

    testing_support::VReplayRequest request;
    request.frameFile = frameFile;
    request.database = database;
    request.way = testing_support::GetGeneratedWayKey(ride);
    if (!wayText.empty()) {
        const size_t colon = wayText.find(':');
        if (colon == std::string::npos)
            return Usage("--way DIR:WAY");
        request.way.dirCode = Utf8ToWString(wayText.substr(0, colon));
        request.way.wayCode = Utf8ToWString(wayText.substr(colon + 1));
    }
    if (!startText.empty()) {
        const size_t colon = startText.find(':');
        if (colon == std::string::npos)
            return Usage("--start KM:M");
        request.hasStart = true;
        request.start = VWayCoord(std::atoi(startText.substr(0, colon).c_str()),
                                  static_cast<float>(std::atof(startText.substr(colon + 1).c_str())));
    }
    request.byComputer = byComputer || startText.empty();
    request.kmDirection = direction;
    request.time = VTime();

    std::wstring error;
    const std::shared_ptr<VMvRideDescr> descr = testing_support::DescribeReplay(request, error);
    if (!descr) {
        std::fprintf(stderr, "replayride: %s\n", WStringToUtf8(error).c_str());
        return 1;
    }
    // The program's settings as they are without a configuration file (the
    // sheets' printing switches among them), published as the program does
    // at its start.
    VSingleton<VMvConfig>::SetInitialized();
    VSingleton<VMvConfig>::Publish();
    VRideControlSetup setup;
    setup.workFolder = Utf8ToWString(folder + "/work");
    // The ride's pages and notifications beside its recording.
    setup.makeOutputs = [] { return std::make_shared<VRideHtmlOutputs>(); };
    // The kilometre sheets of every route section, as the program draws them.
    setup.sheets = MakeSheetMaker(ReadSheetSettings());
    VRideRunner runner(std::move(setup), Utf8ToWString(folder + "/rides"));
    const VRideRunResult result = runner.Run(descr);
    for (const VFileName& file : result.dataFiles)
        Print(L"Файл данных: " + file.GetPath());
    Print(L"Кадров: " + std::to_wstring(result.frames));
    Print(L"Отступлений: " + std::to_wstring(result.deviations));
    Print(L"Километров: " + std::to_wstring(result.kilometres));
    if (result.failed) {
        std::fprintf(stderr, "replayride: %s\n", WStringToUtf8(result.failure).c_str());
        return 1;
    }
    if (result.dataFiles.empty()) {
        std::fprintf(stderr, "replayride: файл данных не записан\n");
        return 1;
    }
    return 0;
}
