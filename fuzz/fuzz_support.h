// Shared pieces of the fuzz targets: a failed property stops the run with a
// message (libFuzzer keeps the input), and targets whose readers take a file
// get one scratch folder per process.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "baselib/log.h"

namespace fuzz_support {

// The program log keeps a few records only: a log that grows with every
// input makes libFuzzer run a leak check after almost every one.
inline void KeepLogSmall()
{
    static const bool done = [] {
        VLog::Instance().SetHistoryLimit(16);
        return true;
    }();
    (void)done;
}

[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void Require(bool holds, const char* what)
{
    if (!holds)
        Fail(what);
}

// A folder of this process under the temporary folder, made on first use
// and removed at exit (the name is never destroyed, so the exit handler can
// still read it).
inline const std::string& ScratchFolder()
{
    static const std::string* const folder = [] {
        // In memory where the system has a memory file system: a file per
        // input then costs no disk, and its syncs nothing.
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        auto* path = new std::string((base / "mv-fuzz-XXXXXX").string());
        if (mkdtemp(path->data()) == nullptr)
            Fail("no scratch folder");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return path;
    }();
    return *folder;
}

inline std::string ScratchPath(const std::string& name) { return ScratchFolder() + "/" + name; }

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (size)
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        Fail("scratch file not written");
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace fuzz_support
