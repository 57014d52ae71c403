#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "baselib/testing/tempdir.h"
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

// The generated ride of 1 km: its frame file and its track database, made
// once for the file's tests.
class ReplayTool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir();
        const testing_support::VGeneratedRide ride(testing_support::MakeLongRideSpec(1));
        ASSERT_TRUE(ride.WriteFrameFile(dir_->file("ride.inm")));
        const std::string sql = fs::path(testing_support::SqlScriptPath("create_base.sql")).parent_path();
        testing_support::WriteGeneratedRideDatabase(ride, dir_->file("ride.fdb"), sql);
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

}  // namespace replayride_test
