/*
 * Opens a route section's ride folder and counts its recording. The folder's name joins the local
 * time stamp with the direction code and way name. The folder is created under the spooler folder,
 * with a numeric suffix when the name is already taken, and the number is raised only after that.
 */
#include "calclib/ride/ridesection.h"

#include <cwchar>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/strlib.h"
#include "baselib/vtime.h"

namespace fs = std::filesystem;

std::wstring MakeRideFolderName(const VTime& now, const std::wstring& dirCode, const std::wstring& wayName)
{
    wchar_t stamp[32];
    // The stamp's fields and separators take 20 characters plus the terminator, well inside the
    // 32.
    std::swprintf(stamp, sizeof stamp / sizeof stamp[0], L"%04i.%02i.%02i %02i.%02i.%02i ", int(now.year),
                  int(now.month), int(now.day), int(now.hour), int(now.minute), int(now.second));
    std::wstring name = stamp + dirCode + L"-" + wayName;
    MakeValidFileName(name);
    return name;
}

std::wstring CreateRideFolder(const std::wstring& spooler, const std::wstring& name)
{
    if (!CreateFolderPath(spooler))
        throw std::runtime_error("Cannot create the folder " + WStringToString(spooler));
    const std::wstring base = spooler + GetPathSeparator() + name;
    // create_directory tells a folder it made from one that was there, so two
    // sections never get the same folder even when they race.
    constexpr int kMaxSuffix = 1000;
    for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
        // The first try has no suffix; a taken name leads to name_2, then name_3, up to name_1000.
        const std::wstring path = suffix == 1 ? base : base + L"_" + std::to_wstring(suffix);
        std::string native;
        // A path that cannot be made native, or comes out empty, ends the tries and throws.
        if (!ToNativePath(path, native) || native.empty())
            break;
        std::error_code ec;
        if (fs::create_directory(native, ec))
            return path;
        // Without an error, false means the folder already exists and the next suffix is tried; a
        // real error ends the tries.
        if (ec)
            break;
    }
    throw std::runtime_error("Cannot create the ride folder " + WStringToString(base));
}

std::wstring OpenRideSection(std::int64_t& recordingNumber, std::uint64_t sectionIndex, std::size_t sectionCount,
                             const std::wstring& spooler, const VTime& now, const std::wstring& dirCode,
                             const std::wstring& wayName)
{
    // The index is checked before any folder is made or the number raised, so a refused section
    // leaves neither.
    if (sectionIndex >= sectionCount)
        throw std::out_of_range("invalid vector subscript");
    std::wstring folder = CreateRideFolder(spooler, MakeRideFolderName(now, dirCode, wayName));
    // The processor starts the number at -1, so the first section's recording is 0.
    ++recordingNumber;
    return folder;
}
