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

namespace fuzz_support {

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
        auto* path = new std::string((std::filesystem::temp_directory_path() / "mv-fuzz-XXXXXX").string());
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
