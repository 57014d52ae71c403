/*
 * Runs helper programs for the segment tests and tidies up after them. RecordInDeadProcess saves
 * the way to a temporary file and passes its path to the dead recorder through RunHelperProgram.
 * RunHelperProgram starts it with StartHelperProgram and then waits with WaitForChild, at most the
 * bound. StartHelperProgram points HOME and USERPROFILE at the folder above this process's working
 * folders, so the child resolves the same folders. RemoveSegmentFolders and CountRecords deal with
 * what recordings leave, and WriteStreamBytes writes stream files directly.
 */
#include "calclib/dataset/testing/recordedsegment.h"

#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "baselib/appfolders.h"
#include "baselib/testing/childwait.h"
#include "calclib/aprinfo/aprinfo.h"

namespace testing_support {

void WriteStreamBytes(const std::wstring& folder, const std::wstring& name, const std::string& bytes)
{
    // The file is truncated on open, so an earlier file of that name is replaced; open and write
    // failures go unreported.
    std::ofstream out(WStringToUtf8(folder) + "/" + WStringToUtf8(name) + ".tmp", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// The folder this process's working folders are under: what HOME said when
// they were made, whatever it says now.
std::string ProfileFolder()
{
    const std::filesystem::path root(
        WStringToUtf8(VFileName(VAppFolders::Instance().GetDataRoot(), L"x").GetFolder()));
    return root.parent_path().parent_path().string();
}

}  // namespace

long StartHelperProgram(const std::vector<std::string>& args, std::string& failure, int in, int out)
{
    const std::string profile = ProfileFolder();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor of -1 leaves the child with this process's own standard stream.
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    const long pid = SpawnChild(args, {"HOME=" + profile, "USERPROFILE=" + profile}, {}, &actions, failure);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

VHelperRun RunHelperProgram(const std::vector<std::string>& args, std::chrono::milliseconds bound)
{
    VHelperRun run;
    run.pid = StartHelperProgram(args, run.failure);
    if (run.pid < 0)
        return run;
    // The label names the program and its pid in WaitForChild's report.
    const VChildEnd end = WaitForChild(run.pid, bound, args[0] + " (process " + std::to_string(run.pid) + ")");
    // Succeeds only when the wait reported no failure. The failure text is replaced by the wait's,
    // which is empty on success.
    run.succeeded = end.failure.empty();
    run.failure = end.failure;
    return run;
}

long RecordInDeadProcess(const VAprinfo& way, int frames)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string wayFile = (fs::temp_directory_path(ec) / "mvway-XXXXXX").string();
    // mkstemp fills in the XXXXXX in place, hence the writable string. It also creates the file,
    // which reserves the name.
    const int fd = mkstemp(wayFile.data());
    if (fd < 0) {
        std::cerr << "RecordInDeadProcess: no file for the way in " << wayFile << ": " << std::strerror(errno) << "\n";
        return -1;
    }
    // Only the name is kept, for SaveToFile and the recorder's argument.
    close(fd);
    VHelperRun run;
    if (way.SaveToFile(VFileName(Utf8ToWString(wayFile))))
        run = RunHelperProgram({MV_DEAD_RECORDER, wayFile, std::to_string(frames)}, kDeadRecordingBound);
    else
        run.failure = "the way could not be written to " + wayFile;
    // The file is removed whatever the outcome, with errors ignored. By now the child has ended or
    // been killed.
    fs::remove(wayFile, ec);
    if (!run.succeeded) {
        std::cerr << "RecordInDeadProcess: " << run.failure << "\n";
        return -1;
    }
    // This is the pid of a process that has already ended, since the wait has returned.
    return run.pid;
}

void RemoveSegmentFolders()
{
    namespace fs = std::filesystem;
    const fs::path temp(WStringToUtf8(VFileName(VAppFolders::Instance().GetTempFolder(), L"x").GetFolder()));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(temp, ec)) {
        // A prefix test: rfind from position 0 matches only at the start.
        if (entry.path().filename().string().rfind("mv.", 0) == 0) {
            // Writable again first, so a test that took the rights away does
            // not leave its folder behind.
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            // Recursive iteration needs each folder to be searchable. So the top folder is opened
            // up first, and each inner folder as it is reached.
            for (const auto& inner : fs::recursive_directory_iterator(entry.path(), ec))
                if (inner.is_directory(ec))
                    fs::permissions(inner.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(entry.path(), ec);
        }
    }
}

int64_t CountRecords(const std::wstring& path, uint32_t recordSize)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(WStringToUtf8(path)), ec);
    if (ec)
        return -1;
    // Counts whole records only: 1000 bytes of 48-byte records gives 20.
    return static_cast<int64_t>(size / recordSize);
}

}  // namespace testing_support
