#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "baselib/testing/childwait.h"
#include "baselib/testing/tempdir.h"
#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "calclib/dataset/dataset.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/generatedridedb.h"
#include "dblib/testing/fbtest.h"

namespace replayride_test {

using testing_support::TempDir;

namespace fs = std::filesystem;

// The replay tool as a user meets it: each run a process of its own, its
// exit code and what it printed.
struct Outcome {
    int exitCode = -1;
    std::string output;
    bool Says(const std::string& part) const { return output.find(part) != std::string::npos; }
};

Outcome Replay(const std::vector<std::string>& args)
{
    std::string command = MV_REPLAYRIDE;
    for (const std::string& a : args)
        command += " '" + a + "'";
    command += " 2>&1";
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (const size_t n = fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The generated ride of `km` kilometres into the folder: its frame file
// (ride.inm) and its track database (ride.fdb); the frames written, 0 when
// the file could not be.
std::size_t WriteGeneratedInputs(const TempDir& dir, int km)
{
    const testing_support::VGeneratedRide ride(testing_support::MakeLongRideSpec(km));
    if (!ride.WriteFrameFile(dir.file("ride.inm")))
        return 0;
    const std::string sql = fs::path(testing_support::SqlScriptPath("create_base.sql")).parent_path();
    testing_support::WriteGeneratedRideDatabase(ride, dir.file("ride.fdb"), sql);
    return ride.FrameCount();
}

// The generated ride of 1 km: its frame file and its track database, made
// once for the file's tests.
class ReplayTool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir();
        ASSERT_GT(WriteGeneratedInputs(*dir_, 1), 0u);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    // The ride's options: its way (1 km) and database, results in the folder.
    static std::vector<std::string> Options(const std::string& folder)
    {
        return {"--km", "1", "--db", dir_->file("ride.fdb"), "--folder", folder};
    }

    static TempDir* dir_;
};

TempDir* ReplayTool::dir_ = nullptr;

// Bad inputs, each a line saying what went wrong, and an exit code other
// than 0 where nothing useful was made; never a crash.
TEST_F(ReplayTool, BadInputsEachGetTheirLineAndExitCode)
{
    TempDir work;
    const std::string frames = ReadBytes(dir_->file("ride.inm"));
    ASSERT_EQ(frames.size() % 512, 0u);
    // 2048 frames of random bytes.
    std::string noise(2048 * 512, '\0');
    std::mt19937 random(4711);
    for (char& c : noise)
        c = static_cast<char>(random());
    WriteBytes(work.file("noise.inm"), noise);
    // The ride's file cut 100 bytes into its last frame.
    WriteBytes(work.file("cut.inm"), frames.substr(0, frames.size() - 412));
    WriteBytes(work.file("empty.inm"), "");
    // A folder under a file can be made by nobody (not even by root, for
    // whom a read-only folder is writable).
    WriteBytes(work.file("file"), "x");
    // A rides folder that is a file: the ride runs, its save cannot.
    fs::create_directories(work.file("norides"));
    WriteBytes(work.file("norides/rides"), "x");

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> lines;
    };
    const std::string base = work.path() + "/";
    const Case cases[] = {
        {"random bytes", {base + "noise.inm"}, 1,
         {"из 2048 кадров файла в поездку не попали", "не похож на запись кадров этого формата"}},
        {"cut in a frame", {base + "cut.inm"}, 0, {"обрывается внутри кадра, последние 100 байт не прочитаны"}},
        {"empty file", {base + "empty.inm"}, 1, {"нет ни одного целого кадра"}},
        {"no file", {base + "missing.inm"}, 1, {"нет файла кадров " + base + "missing.inm"}},
        {"folder that cannot be made", {base + "cut.inm", "--folder", base + "file/out"}, 1,
         {"папка результатов " + base + "file/out недоступна для записи: Not a directory"}},
        {"rides folder that cannot be written", {dir_->file("ride.inm"), "--folder", base + "norides"}, 1,
         {"файл данных не записан в " + base + "norides/rides", "запись поездки сохранена для восстановления в " +
                                                                   base + "norides/Korvelin3/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = Options(base + "out_" + std::to_string(&c - cases));
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = Replay(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(run.Says(line)) << line << "\n" << run.output;
        EXPECT_FALSE(run.Says("terminate called")) << run.output;
        EXPECT_FALSE(run.Says("Sanitizer")) << run.output;
    }
}

// A ride that goes well keeps everything in the one folder it names at the
// start and at the end: the data file, the ride's pages and sheets, the log;
// the recording's temporary files are gone.
TEST_F(ReplayTool, EverythingTheRideMadeStaysInTheNamedFolder)
{
    TempDir work;
    const std::string folder = work.file("results");
    std::vector<std::string> args = Options(folder);
    args.push_back(dir_->file("ride.inm"));
    const Outcome run = Replay(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Папка результатов: " + folder), 0u) << run.output;
    EXPECT_TRUE(run.Says("Все результаты в папке " + folder)) << run.output;
    EXPECT_TRUE(run.Says("Файл данных: " + folder + "/rides/")) << run.output;
    EXPECT_TRUE(fs::exists(folder + "/replay.log"));
    size_t files = 0, sheets = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder + "/work")) {
        files += entry.is_regular_file();
        sheets += entry.path().extension() == ".pdf";
    }
    EXPECT_GT(files, 0u);
    EXPECT_GT(sheets, 0u);
    // The recording's segment folders, under the program's temporary folder
    // inside the results, are removed after the save.
    size_t segments = 0;
    if (fs::exists(folder + "/Korvelin3"))
        for (const auto& entry : fs::recursive_directory_iterator(folder + "/Korvelin3"))
            segments += entry.is_directory() && entry.path().filename().string().rfind("mv.", 0) == 0;
    EXPECT_EQ(segments, 0u);
}

// ---------------------------------------------------------------------------
// Ctrl+C or SIGTERM while the tool runs.

// The tool as a process of its own, its output into a file, HOME as given;
// every wait bounded.
class ToolProcess {
public:
    ToolProcess(const std::vector<std::string>& args, const std::string& output, const std::string& home)
        : output_(output)
    {
        // The database engine's lock and temporary folders of its own: a tool
        // stopped half way must not leave shared lock memory that this test
        // program's engine then waits on at its own shutdown.
        std::filesystem::create_directories(home + "/fblock");
        std::filesystem::create_directories(home + "/fbtmp");
        std::vector<std::string> argv = {MV_REPLAYRIDE};
        argv.insert(argv.end(), args.begin(), args.end());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string failure;
        pid_ = static_cast<pid_t>(testing_support::SpawnChild(
            argv, {"HOME=" + home, "FIREBIRD_LOCK=" + home + "/fblock", "FIREBIRD_TMP=" + home + "/fbtmp"},
            {"USERPROFILE="}, &actions, failure));
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ToolProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    bool Running() const { return pid_ > 0 && !Ended(); }
    // Waits until `ready` holds or the process has ended (bounded): true when
    // it holds while the process still runs.
    bool WaitFor(const std::function<bool()>& ready)
    {
        for (const auto end = Deadline(); std::chrono::steady_clock::now() < end;) {
            if (ready())
                return Running();
            if (!Running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void Signal(int signal) const { kill(pid_, signal); }
    // The exit code once it has ended; -1 when it has not ended within the
    // bound (then killed) or a signal ended it.
    int Wait()
    {
        for (const auto end = Deadline(); pid_ > 0 && std::chrono::steady_clock::now() < end;) {
            if (Ended())
                return exitCode_;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return exitCode_;
    }
    std::string Output() const { return ReadBytes(output_); }

private:
    // Generous, for a sanitized build on a loaded machine.
    static std::chrono::steady_clock::time_point Deadline()
    {
        return std::chrono::steady_clock::now() + std::chrono::seconds(300);
    }
    bool Ended() const
    {
        if (ended_)
            return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_)
            return false;
        ended_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return true;
    }

    std::string output_;
    mutable pid_t pid_ = -1;
    mutable bool ended_ = false;
    mutable int exitCode_ = -1;
};

// A folder named like the recording's temporary ones somewhere under `root`.
bool HasRecordingFolder(const std::string& root)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("mv.", 0) == 0 && it->is_directory())
            return true;
    return false;
}

bool HasAnyFile(const std::string& folder)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            return true;
    return false;
}

std::vector<std::string> DataFiles(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".vzt")
            found.push_back(e.path().string());
    return found;
}

// A ride of some kilometres, long enough to be signalled while it goes on
// however loaded the machine: its frame file and track database, made once.
class ReplayInterrupted : public ::testing::Test {
protected:
    static constexpr int kKm = 5;
    static void SetUpTestSuite()
    {
        dir_ = new TempDir();
        frames_ = WriteGeneratedInputs(*dir_, kKm);
        ASSERT_GT(frames_, 0u);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    static TempDir* dir_;
    static std::size_t frames_;
};

TempDir* ReplayInterrupted::dir_ = nullptr;
std::size_t ReplayInterrupted::frames_ = 0;

// A signal once the ride has started stops it as the end of its frames
// would: what it made is saved and readable, a line says so and where, the
// exit code is the signal's. Before the ride the tool ends at once with
// that code, and the inputs it was making are gone rather than left half
// made under their names.
TEST_F(ReplayInterrupted, ASignalStopsTheToolAndKeepsWhatTheRideMade)
{
    TempDir work;
    const std::string base = work.path() + "/";
    enum Phase { Ride, Generating, Preparing };
    struct Case {
        const char* name;
        Phase phase;
        int signal;
        int exitCode;
        std::string line;
    };
    const Case cases[] = {
        {"SIGINT in the ride", Ride, SIGINT, 130, "воспроизведение прервано сигналом SIGINT: в поездку вошли"},
        {"SIGTERM in the ride", Ride, SIGTERM, 143, "воспроизведение прервано сигналом SIGTERM: в поездку вошли"},
        {"SIGINT generating the database", Generating, SIGINT, 130,
         "воспроизведение прервано сигналом SIGINT до начала поездки: поездка не записана"},
        {"SIGTERM preparing the program's data", Preparing, SIGTERM, 143,
         "подготовка прервана сигналом SIGTERM: база данных и файл кадров не записаны"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = base + "out_" + std::to_string(&c - cases);
        const std::string home = folder + "_home";
        fs::create_directories(home);
        std::vector<std::string> args;
        std::function<bool()> started;
        const std::string prepared = home + "/Korvelin3/replay";
        switch (c.phase) {
        case Ride:
            args = {"--km", std::to_string(kKm), "--db", dir_->file("ride.fdb"), "--folder", folder,
                    dir_->file("ride.inm")};
            started = [folder] { return HasRecordingFolder(folder); };
            break;
        case Generating:
            args = {"--generate", "--km", "1", "--folder", folder};
            started = [folder] { return fs::exists(folder + "/ride.fdb"); };
            break;
        case Preparing:
            args = {"--prepare", "--km", "1"};
            started = [prepared] { return HasAnyFile(prepared); };
            break;
        }
        ToolProcess tool(args, base + "output_" + std::to_string(&c - cases), home);
        ASSERT_TRUE(tool.WaitFor(started)) << tool.Output();
        tool.Signal(c.signal);
        EXPECT_EQ(tool.Wait(), c.exitCode) << tool.Output();
        const std::string output = tool.Output();
        EXPECT_NE(output.find(c.line), std::string::npos) << output;
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        switch (c.phase) {
        case Ride: {
            EXPECT_NE(output.find("записанное сохранено; результаты в папке " + folder), std::string::npos) << output;
            const std::vector<std::string> files = DataFiles(folder + "/rides");
            ASSERT_EQ(files.size(), 1u) << output;
            VDataSet data;
            ASSERT_TRUE(data.Open(VFileName(Utf8ToWString(files[0])), VDataSet::OpenedForReading));
            EXPECT_GT(data.GetPointCount(), 0u);
            // Stopped, not ridden to the end of its frames.
            EXPECT_LT(data.GetPointCount(), frames_ - 1);
            EXPECT_FALSE(HasRecordingFolder(folder)) << "the recording's temporary files stay after the save";
            break;
        }
        case Generating:
            EXPECT_FALSE(fs::exists(folder + "/rides")) << output;
            EXPECT_FALSE(fs::exists(folder + "/ride.fdb"));
            EXPECT_FALSE(fs::exists(folder + "/ride.inm"));
            break;
        case Preparing:
            // Nothing left that the next preparation would keep as whole.
            EXPECT_FALSE(fs::exists(prepared + "/ride.fdb"));
            EXPECT_FALSE(fs::exists(prepared + "/ride.inm"));
            EXPECT_FALSE(fs::exists(home + "/Korvelin3/config/.databases"));
            break;
        }
    }
}

}  // namespace replayride_test
