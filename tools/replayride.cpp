// A recorded frame file replayed fast through a whole ride, as the window
// starts one, into a saved data file: the ride description from the frame
// file, the a-priori data loaded from a track database, the ride controller
// polled by the headless runner, the real recorder, the kilometre sheets, the
// save. Everything the ride makes stays in one folder, named at the start and
// at the end: the data files (rides/), the ride folders with their pages,
// notices, sheets and workbooks (work/), the log (replay.log) and the
// program's own data folder (Korvelin3/), so that nothing goes into the
// user's home unless the folder is there. The recording's temporary files are
// removed once the ride is saved, and kept for recovery when it is not.
// Prints the data file, the frames, the deviations and the kilometres.
// Exits with 1 and a line saying why when nothing useful was made (the ride
// failed, no data file, a file of which most frames are no frames of this
// format, a folder that cannot be written), with 2 on a wrong command line.
// Ctrl+C (SIGINT) or SIGTERM during the ride stops it as the end of its
// frames would: what it made is saved as at any end, a line says so and
// where, and the exit code is 128 + the signal (130, 143); a signal while
// the ride is saved does not cut the save. Before the ride (generating,
// preparing, loading the way) a signal ends the tool at once with such a
// code, the files half made removed.
//
//   replayride [options] [frame file]
//     --prepare       the first data of the program instead of a replay: the
//                     generated ride's track database and frame file in the
//                     folder "replay" of the program's data root, once; and,
//                     when the configuration has none yet, ".databases" with
//                     that base current and ".mirval" replaying that file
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

#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/iniconfig.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/threads.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/intake/framefilesummary.h"
#include "dblib/baselist.h"
#include "dblib/ibdatabase.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/generatedridedb.h"
#include "calclib/ridecontrol/riderunner.h"
#include "platform/locale.h"
#include "platform/termination.h"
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
// A user's tool prints no table of the suppressions used.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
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
                 "usage: replayride [--prepare] [--generate] [--km N] [--folder DIR] [--db FILE] [--sql DIR] [--way DIR:WAY] "
                 "[--dir 1|-1] [--start KM:M] [--by-computer] [frame file]\n");
    return 2;
}

void Print(const std::wstring& text)
{
    std::printf("%s\n", WStringToUtf8(text).c_str());
}

// Ctrl+C (SIGINT) or SIGTERM. The handler only notes the request; the tool
// looks for it between its steps, at every poll of the ride and, while the
// ride is saved, on a thread of its own. The database client's own end of
// every connection on those signals is refused, so that the ride's save
// keeps its connections.
class VInterrupt {
public:
    VInterrupt()
    {
        if (!platform::InstallTerminationHandlers())
            std::fprintf(stderr, "replayride: сигналы SIGINT и SIGTERM завершат программу без сохранения поездки "
                                 "(обработчики не установлены)\n");
        if (!KeepConnectionsOnSignals())
            std::fprintf(stderr, "replayride: клиент базы данных сам закрывает соединения по SIGINT и SIGTERM\n");
    }

    // The signal taken now (0 when none came since the last look); the
    // first ever taken is kept.
    int Take()
    {
        const int signal = platform::TakeTerminationSignal();
        int none = 0;
        if (signal != 0)
            signal_.compare_exchange_strong(none, signal);
        return signal;
    }
    // Takes a signal; when one came, says what it does now.
    void TakeAndSay(const char* what)
    {
        if (const int signal = Take()) {
            std::printf("Получен сигнал %s: %s\n", Name(signal), what);
            std::fflush(stdout);
        }
    }
    bool Requested() const { return signal_.load() != 0; }
    const char* Name() const { return Name(signal_.load()); }
    // As a shell reports a process a signal ended: 130 for SIGINT, 143 for
    // SIGTERM.
    int ExitCode() const { return 128 + signal_.load(); }

private:
    static const char* Name(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

    std::atomic<int> signal_{0};
};

// What a signal does once the ride has started.
constexpr const char* kStopping = "поездка останавливается, записанное сохраняется";
constexpr const char* kSaving = "запись поездки сохраняется и не прерывается, дождитесь её конца";

// While the ride is saved after its end, the polls of the ride are over: a
// thread of its own answers a signal with its line, and the save goes on (a
// save cut half-way would lose the ride).
class VSaveWatch {
public:
    explicit VSaveWatch(VInterrupt& interrupt) : interrupt_(interrupt) {}
    ~VSaveWatch() { Stop(); }
    VSaveWatch(const VSaveWatch&) = delete;
    VSaveWatch& operator=(const VSaveWatch&) = delete;

    void Start()
    {
        if (thread_.joinable())
            return;
        thread_ = std::thread([this] {
            while (!done_.load()) {
                interrupt_.TakeAndSay(kSaving);
                SleepMs(50);
            }
        });
    }
    void Stop()
    {
        done_.store(true);
        if (thread_.joinable())
            thread_.join();
    }

private:
    VInterrupt& interrupt_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Runs the long steps before a ride (generating its inputs, loading its way)
// on a thread of their own while this one looks for a signal. True when
// they ended first (their exception rethrown here); false when a signal came
// first: a database statement cannot be stopped half-way, so the caller
// removes what was half made and ends the process at once (EndNow), the
// steps still running.
bool RunUnlessInterrupted(VInterrupt& interrupt, const std::function<void()>& work)
{
    // The thread's own copy of the work: a thread left running outlives
    // the caller's.
    struct Shared {
        std::function<void()> work;
        std::atomic<bool> done{false};
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    shared->work = work;
    std::thread thread([shared] {
        try {
            shared->work();
        } catch (...) {
            shared->error = std::current_exception();
        }
        shared->done.store(true);
    });
    while (!shared->done.load()) {
        if (interrupt.Take() != 0) {
            thread.detach();
            return false;
        }
        SleepMs(20);
    }
    thread.join();
    if (shared->error)
        std::rethrow_exception(shared->error);
    interrupt.Take();
    return !interrupt.Requested();
}

// Removes the files (those half made before a ride), writes the line on the
// error stream and into the log, and ends the process at once with the
// signal's code: a thread may still be writing, which nothing else would
// stop.
[[noreturn]] void EndNow(const VInterrupt& interrupt, const std::vector<std::string>& halfMade, const std::string& line)
{
    for (const std::string& path : halfMade) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "replayride: %s\n", line.c_str());
    std::fflush(stderr);
    VLog::Instance().Write(VLogRecord(L"replayride: " + Utf8ToWString(line), VLOG_WARN));
    std::_Exit(interrupt.ExitCode());
}

// The program's first data in its data root: a track database of the
// generated way and a frame file over it, written once (an existing pair is
// kept); the configuration files only when there are none, so that a
// configuration of the operator's is never touched.
int Prepare(VInterrupt& interrupt, int km, const std::string& sql)
{
    const VAppFolders& folders = VAppFolders::Instance();
    const std::filesystem::path root(WStringToUtf8(folders.GetDataRoot().GetPath()));
    const std::filesystem::path folder = root / "replay";
    const std::string database = (folder / "ride.fdb").string();
    const std::string frameFile = (folder / "ride.inm").string();
    std::filesystem::create_directories(folder / "rides");

    const testing_support::VGeneratedRide ride(testing_support::MakeLongRideSpec(km));
    if (!std::filesystem::exists(database) || !std::filesystem::exists(frameFile)) {
        // An existing pair is kept: each is written under a name of its own
        // and renamed into place whole, so that a pair cut short (by a
        // signal, a full disk) is never taken for a whole one.
        const std::string databaseMade = database + ".tmp", frameFileMade = frameFile + ".tmp";
        bool written = true;
        try {
            std::filesystem::remove(database);
            std::filesystem::remove(frameFile);
            std::filesystem::remove(databaseMade);
            if (!RunUnlessInterrupted(interrupt, [&] {
                    testing_support::WriteGeneratedRideDatabase(ride, databaseMade, sql);
                    written = ride.WriteFrameFile(frameFileMade);
                }))
                EndNow(interrupt, {databaseMade, frameFileMade},
                       std::string("подготовка прервана сигналом ") + interrupt.Name() +
                           ": база данных и файл кадров не записаны");
            if (!written) {
                std::filesystem::remove(databaseMade);
                std::filesystem::remove(frameFileMade);
                std::fprintf(stderr, "replayride: не удалось записать файл кадров %s\n", frameFile.c_str());
                return 1;
            }
            std::filesystem::rename(databaseMade, database);
            std::filesystem::rename(frameFileMade, frameFile);
        } catch (const std::exception& e) {
            std::error_code ec;
            std::filesystem::remove(databaseMade, ec);
            std::filesystem::remove(frameFileMade, ec);
            std::filesystem::remove(database, ec);
            std::fprintf(stderr, "replayride: %s\n", e.what());
            return 1;
        }
        Print(L"База данных: " + Utf8ToWString(database));
        Print(L"Файл кадров: " + Utf8ToWString(frameFile));
    }

    const std::wstring config = folders.GetConfigFolder().GetPath();
    const VFileName baseList(config, L".databases");
    if (!std::filesystem::exists(WStringToUtf8(baseList.GetPath()))) {
        VBaseListEntry entry;  // both intervals "never"
        entry.name = L"Сгенерированный путь";
        entry.database = Utf8ToWString(database);
        entry.ridesFolder = Utf8ToWString((folder / "rides").string());
        VBaseListFile list(baseList.GetPath());
        list.AddEntry(0, entry);
        list.ChooseCurrent(0);
        Print(L"Список баз: " + baseList.GetPath());
    }
    const VFileName settings(config, VMvConfig::kFileName);
    if (!std::filesystem::exists(WStringToUtf8(settings.GetPath()))) {
        const testing_support::VGeneratedWayKey way = testing_support::GetGeneratedWayKey(ride);
        VMvConfig program(std::make_shared<VIniConfig>(settings));
        program.DataSource = static_cast<int32_t>(kDataSourceInmRide);
        program.INMFilePath = Utf8ToWString(frameFile);
        program.WaySelection = way.dirCode + L"-" + way.wayCode + L" (" + ride.Way().dirName + L")";
        program.Save();
        Print(L"Настройки: " + settings.GetPath());
    }
    return 0;
}

// A line on the error stream, after what was printed before it.
int Fail(const std::string& why)
{
    std::fflush(stdout);
    std::fprintf(stderr, "replayride: %s\n", why.c_str());
    return 1;
}

// The folder of the results made and proved writable (a file made in it and
// removed): the folder and the reason when it is not.
bool PrepareFolder(const std::string& folder, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec) {
        const std::string probe = folder + "/.replayride";
        if (FILE* file = std::fopen(probe.c_str(), "w")) {
            std::fclose(file);
            std::filesystem::remove(probe, ec);
            return true;
        }
        ec = std::error_code(errno, std::generic_category());
    }
    error = "папка результатов " + folder + " недоступна для записи: " + ec.message();
    return false;
}

// Whole frames of the file, and the bytes of a frame cut short at its end.
struct VFrameFileSize {
    std::uintmax_t frames = 0;
    std::uintmax_t tail = 0;
};
VFrameFileSize MeasureFrameFile(const std::string& path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return {};
    return {size / VFrameFileSummary::kFrameSize, size % VFrameFileSummary::kFrameSize};
}

// The texts of the log's records at the level given or worse, after the
// last record of the text `after` (from the first when there is none) and
// before the first of the text `before` that follows it (to the end when
// there is none).
std::vector<std::wstring> LogBetween(int level, const std::wstring& after, const std::wstring& before)
{
    const VLog& log = VLog::Instance();
    const std::size_t count = log.GetCount();
    std::size_t first = 0;
    for (std::size_t i = count; !after.empty() && i-- > 0;)
        if (log.GetRecord(i).GetText() == after) {
            first = i + 1;
            break;
        }
    std::vector<std::wstring> texts;
    for (std::size_t i = first; i < count; ++i) {
        const VLogRecord record = log.GetRecord(i);
        if (!before.empty() && record.GetText() == before)
            break;
        if (record.GetLevel() <= level && !record.IsContinuation())
            texts.push_back(record.GetText());
    }
    return texts;
}

// The texts joined into one line, cut short after about `length` bytes.
std::string JoinTexts(const std::vector<std::wstring>& texts, std::size_t length)
{
    std::string joined;
    for (const std::wstring& text : texts) {
        if (joined.size() > length) {
            joined += "; …";
            break;
        }
        joined += (joined.empty() ? "" : "; ") + WStringToUtf8(text);
    }
    return joined;
}

// Of a ride file's frames, a share that did not reach the ride above the
// first is worth a warning with the ride's own warnings; above the second,
// the file is no frame file of this format, or one too damaged to give a
// ride.
constexpr double kSomeFramesLost = 0.01;
constexpr double kMostFramesLost = 0.5;

}  // namespace

int main(int argc, char** argv)
{
    // As the program starts: the notices' Cyrillic file names reach the file
    // system in UTF-8.
    platform::SetupProcessLocale();
    bool generate = false;
    bool byComputer = false;
    bool prepare = false;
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
        } else if (a == "--prepare") {
            prepare = true;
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
    VInterrupt interrupt;
    if (prepare)
        return Prepare(interrupt, km, sql);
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
        if (!mkdtemp(made))
            return Fail(std::string("не удалось создать временную папку: ") + std::strerror(errno));
        folder = made;
    }
    if (std::string error; !PrepareFolder(folder, error))
        return Fail(error);
    folder = std::filesystem::absolute(folder).lexically_normal().string();
    std::printf("Папка результатов: %s\n", folder.c_str());
    std::fflush(stdout);
    // The program's own folders (its data root, the recording's temporary
    // files) inside the results, never in the user's home.
    setenv("HOME", folder.c_str(), 1);
    unsetenv("USERPROFILE");
    const std::string logPath = folder + "/replay.log";
    const std::string ridesFolder = folder + "/rides";
    try {
        VLog::Instance().Open(Utf8ToWString(logPath), VLOG_INFO);
        std::filesystem::create_directories(folder + "/work");
    } catch (const std::exception& e) {
        return Fail(std::string("папка результатов ") + folder + ": " + e.what());
    }

    VFrameFileSize frameFileSize;
    if (!generate) {
        frameFileSize = MeasureFrameFile(frameFile);
        if (frameFileSize.frames == 0)
            return Fail("в файле " + frameFile + " нет ни одного целого кадра (" +
                        std::to_string(VFrameFileSummary::kFrameSize) + " байт)");
        if (frameFileSize.tail > 0)
            std::printf("Предупреждение: файл %s обрывается внутри кадра, последние %ju байт не прочитаны\n",
                        frameFile.c_str(), frameFileSize.tail);
    }

    // The generated ride laid out as its track database lays the way, so that
    // its frames carry the measuring computer's coordinates of their places.
    testing_support::VGeneratedRideSpec spec = testing_support::MakeLongRideSpec(km);
    spec.base = spec.firstKm * 1000.0;
    const testing_support::VGeneratedRide ride(std::move(spec));
    const testing_support::VRideProcessScope process(ride);
    // The inputs this run generates: removed when a signal ends it before
    // the ride, as they may be half made.
    std::vector<std::string> generated;
    const auto interrupted = [&interrupt, &generated, &folder] {
        EndNow(interrupt, generated,
               std::string("воспроизведение прервано сигналом ") + interrupt.Name() +
                   " до начала поездки: поездка не записана; журнал: " + folder + "/replay.log");
    };
    if (interrupt.Take() != 0)
        interrupted();
    try {
        if (generate) {
            frameFile = folder + "/ride.inm";
            generated.push_back(frameFile);
        }
        const bool makeDatabase = database.empty();
        if (makeDatabase) {
            database = folder + "/ride.fdb";
            generated.push_back(database);
        }
        bool written = true;
        if (!RunUnlessInterrupted(interrupt, [&] {
                if (generate)
                    written = ride.WriteFrameFile(frameFile);
                if (written && makeDatabase) {
                    std::filesystem::remove(database);
                    testing_support::WriteGeneratedRideDatabase(ride, database, sql);
                }
            }))
            interrupted();
        if (!written)
            return Fail("не удалось записать файл кадров " + frameFile);
        if (generate)
            frameFileSize = MeasureFrameFile(frameFile);
    } catch (const std::exception& e) {
        return Fail(e.what());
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
    std::shared_ptr<VMvRideDescr> descr;
    if (!RunUnlessInterrupted(interrupt, [&] { descr = testing_support::DescribeReplay(request, error); }))
        interrupted();
    if (!descr)
        return Fail(WStringToUtf8(error));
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
    VRideRunner runner(std::move(setup), Utf8ToWString(ridesFolder));
    // What the save logs comes after this line.
    const std::wstring saving = L"replayride: поездка окончена, запись сохраняется";
    // A signal stops the ride as the end of its frames would; one that comes
    // while the ride is saved does not cut the save.
    VSaveWatch watch(interrupt);
    runner.stopRequested = [&interrupt] {
        interrupt.TakeAndSay(interrupt.Requested() ? kSaving : kStopping);
        return interrupt.Requested();
    };
    runner.onEnded = [&saving, &watch] {
        VLog::Instance().Write(VLogRecord(std::wstring(saving), VLOG_INFO));
        watch.Start();
    };
    const VRideRunResult result = runner.Run(descr);
    watch.Stop();
    interrupt.Take();
    for (const VFileName& file : result.dataFiles)
        Print(L"Файл данных: " + file.GetPath());
    std::printf("Кадров в файле: %ju\n", frameFileSize.frames);
    Print(L"Кадров: " + std::to_wstring(result.frames));
    Print(L"Отступлений: " + std::to_wstring(result.deviations));
    Print(L"Километров: " + std::to_wstring(result.kilometres));

    int status = 0;
    // The frames that did not reach the ride, and the ride's warnings for
    // why (the collector's reports of those it dropped among them).
    const std::uintmax_t taken = static_cast<std::uintmax_t>(std::max<int64_t>(result.frames, 0));
    const std::uintmax_t lost = frameFileSize.frames > taken ? frameFileSize.frames - taken : 0;
    const double lostShare =
        frameFileSize.frames > 0 ? static_cast<double>(lost) / static_cast<double>(frameFileSize.frames) : 0;
    // A ride stopped by a signal leaves the rest of the file unread: none of
    // it is lost.
    if (lostShare > kSomeFramesLost && !result.stopped) {
        const std::string why = JoinTexts(LogBetween(VLOG_WARN, L"", saving), 400);
        const std::string counts = "из " + std::to_string(frameFileSize.frames) + " кадров файла в поездку не попали " +
                                   std::to_string(lost) + (why.empty() ? std::string() : " (" + why + ")");
        if (lostShare > kMostFramesLost) {
            Fail(counts + ": файл " + frameFile + " не похож на запись кадров этого формата");
            status = 1;
        } else {
            std::printf("Предупреждение: %s\n", counts.c_str());
        }
    }
    if (result.failed) {
        Fail(WStringToUtf8(result.failure));
        status = 1;
    }
    // The recording's temporary files: removed once every part is saved,
    // kept for the recovery at the next start otherwise.
    const std::vector<std::wstring> saveErrors = LogBetween(VLOG_ERROR, saving, L"");
    const bool saved = !result.dataFiles.empty() && saveErrors.empty();
    std::vector<std::wstring> kept;
    for (const uint64_t segment : ListSegments(false)) {
        if (saved)
            DeleteSegmentFiles(segment);
        else
            kept.push_back(GetSegmentFolder(segment));
    }
    if (!saved) {
        const std::string why = JoinTexts(saveErrors, 400);
        Fail((result.dataFiles.empty() ? "файл данных не записан в " : "не все части записаны в ") + ridesFolder +
             (why.empty() ? std::string() : ": " + why));
        for (const std::wstring& segment : kept)
            Fail("запись поездки сохранена для восстановления в " + WStringToUtf8(segment));
        status = 1;
    }
    if (interrupt.Requested()) {
        const std::string what =
            result.stopped ? "в поездку вошли " + std::to_string(taken) + " из " +
                                 std::to_string(frameFileSize.frames) + " кадров файла"
                           : "поездка уже была воспроизведена целиком";
        Fail(std::string("воспроизведение прервано сигналом ") + interrupt.Name() + ": " + what +
             (saved ? ", записанное сохранено" : "") + "; результаты в папке " + folder);
        if (status == 0)
            status = interrupt.ExitCode();
    }
    std::printf("Страницы, уведомления, листы и ведомости поездки: %s/work\n", folder.c_str());
    std::printf("Журнал: %s\n", logPath.c_str());
    std::printf("Все результаты в папке %s\n", folder.c_str());
    return status;
}
