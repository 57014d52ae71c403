#include "baselib/filename.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/strlib.h"
#include "baselib/textformat.h"
#include "baselib/vtime.h"
#include "platform/filestat.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kSeparator = L'/';

bool IsInvalidNameChar(wchar_t c)
{
    switch (c) {
    case L':':
    case L'*':
    case L'?':
    case L'"':
    case L'<':
    case L'>':
    case L'|':
    case L'/':
    case L'\\':
        return true;
    default:
        // Control characters (a line feed or a tab out of a text) make names
        // that a shell or a copy to another system cannot take.
        return c < 0x20 || c == 0x7F;
    }
}

std::wstring Valid(std::wstring text)
{
    MakeValidFileName(text);
    return text;
}

std::wstring ProfileText()
{
    const char* profile = std::getenv("USERPROFILE");
    if (!profile)
        profile = std::getenv("HOME");
    return profile ? CStringToWString(profile) : std::wstring();
}

// The narrow path; false when the wide one cannot be expressed in it.
bool Native(const VFileName& name, std::string& native)
{
    return ToNativePath(name.GetPath(), native) && !native.empty();
}

}  // namespace

VFileName::VFileName() { SetUserProfileFolder(); }

VFileName::VFileName(const std::wstring& path) { SetPath(path); }

VFileName::VFileName(const wchar_t* path) { SetPath(path ? std::wstring(path) : std::wstring()); }

VFileName::VFileName(const std::wstring& folder, const std::wstring& name)
{
    SetFolder(folder);
    SetName(name);
}

VFileName::VFileName(const std::wstring& folder, const std::wstring& name, const std::wstring& extension)
    : VFileName(folder, name)
{
    SetExtension(extension);
}

VFileName::VFileName(const VFileName& folder, const std::wstring& name) : folders_(folder.folders_)
{
    if (!folder.name_.empty())
        folders_.push_back(folder.name_);
    SetName(name);
}

std::wstring VFileName::GetPath() const { return GetFolder() + name_; }

std::wstring VFileName::GetFolder() const
{
    std::wstring out;
    for (const auto& part : folders_) {
        out += part;
        out += kSeparator;
    }
    return out;
}

void VFileName::SetPath(const std::wstring& path)
{
    const size_t last = path.rfind(kSeparator);
    if (last == std::wstring::npos) {
        folders_.clear();
        SetName(path);
        return;
    }
    SetName(path.substr(last + 1));
    SetFolder(path.substr(0, last + 1));
}

void VFileName::SetFolder(const std::wstring& folder)
{
    folders_.clear();
    size_t start = 0;
    for (;;) {
        const size_t end = folder.find_first_of(L"/\\", start);
        if (end == std::wstring::npos) {
            folders_.push_back(folder.substr(start));
            break;
        }
        folders_.push_back(folder.substr(start, end - start));
        start = end + 1;
    }
    if (!folders_.empty() && folders_.back().empty())
        folders_.pop_back();
    NormalizeFolders();
}

void VFileName::SetFolder(const wchar_t* folder) { SetFolder(folder ? std::wstring(folder) : std::wstring()); }

void VFileName::NormalizeFolders()
{
    for (size_t i = 0; i < folders_.size(); ++i)
        if (i != 0 || !IsDriveSpec(folders_[i]))
            MakeValidFileName(folders_[i]);
}

void VFileName::SetName(const std::wstring& name) { name_ = Valid(name); }

void VFileName::SetExtension(const std::wstring& extension)
{
    const size_t dot = name_.rfind(L'.');
    if (dot != std::wstring::npos)
        name_.erase(dot);
    name_ += extension;
}

void VFileName::SetUserProfileFolder()
{
    VFileName profile(ProfileText());
    SetFolder(profile.GetPath());
    NormalizeFolders();
    name_.clear();
}

std::wstring GetPathSeparator() { return std::wstring(1, kSeparator); }

void MakeValidFileName(std::wstring& name)
{
    for (auto& c : name)
        if (IsInvalidNameChar(c))
            c = L'_';
}

bool IsDriveSpec(const std::wstring& text)
{
    if (text.size() != 2 || text[1] != L':')
        return false;
    const wchar_t c = text[0];
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

VFileName GetUserProfileName() { return VFileName(ProfileText()); }

VFileName GetProgramFileName() { return VFileName(StringToWString(platform::ExecutablePath())); }

bool FileExists(const VFileName& name)
{
    std::string native;
    if (!Native(name, native))
        return false;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(native, ec);
    return !ec && fs::exists(st);
}

std::int64_t GetFileSize(const VFileName& name)
{
    std::string native;
    if (!Native(name, native))
        return -1;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(native, ec);
    if (ec || !fs::is_regular_file(st))
        return -1;
    const std::uintmax_t size = fs::file_size(native, ec);
    if (ec)
        throw fs::filesystem_error("file_size", native, ec);
    return static_cast<std::int64_t>(size);
}

bool CreateFolder(const VFileName& folder) { return CreateFolderPath(folder.GetPath()); }

bool CreateFolderPath(const std::wstring& path)
{
    std::string native;
    if (!ToNativePath(path, native) || native.empty())
        return false;
    std::error_code ec;
    if (fs::is_directory(native, ec))
        return true;
    fs::create_directories(native, ec);
    return !ec && fs::is_directory(native, ec);
}

bool RemoveFile(const VFileName& name)
{
    std::string native;
    if (!Native(name, native))
        return false;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(native, ec);
    if (!ec && fs::is_directory(st))
        throw fs::filesystem_error("remove", native, std::make_error_code(std::errc::is_a_directory));
    const bool removed = fs::remove(native, ec);
    if (ec)
        throw fs::filesystem_error("remove", native, ec);
    return removed;
}

bool GetFileTimes(VFileTimes* times, const VFileName& name)
{
    if (!times)
        throw MakeNullPointerError(__FILE__, __LINE__);
    *times = VFileTimes{};
    std::string native;
    platform::FileStat st;
    if (!Native(name, native) || !platform::StatFile(native, st))
        return false;
    times->size = st.size;
    times->lastWriteTime = st.lastWrite;
    times->creationTime = st.creation;
    return true;
}

bool GetFileTimes(const VFileName& name, VFileTimes* times) { return GetFileTimes(times, name); }

std::wstring ToBase36(std::uint64_t value)
{
    static const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring out;
    do {
        out.insert(out.begin(), digits[value % 36]);
        value /= 36;
    } while (value != 0);
    return out;
}

std::wstring MakeTimeStampedFileName(const std::wstring& prefix, const std::wstring& extension)
{
    const VTime now;
    return FormatText(L"%s[%04d%02d%02d.%02d%02d%02d.%d].%s", {prefix, now.year, now.month, now.day, now.hour,
                                                               now.minute, now.second, platform::ProcessId(), extension});
}

std::wstring MakeDatedName(const std::wstring& a, const std::wstring& b)
{
    const VTime now;
    std::wstring name = FormatText(L"%04i.%02i.%02i %02i.%02i.%02i %s-%s",
                                   {now.year, now.month, now.day, now.hour, now.minute, now.second, a, b});
    MakeValidFileName(name);
    return name;
}
