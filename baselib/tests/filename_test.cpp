/*
 * Checks VFileName and the free path helpers by comparing their results with expected texts and
 * with what std::filesystem sees on disk. Name tests work on strings only: tables and single
 * expectations pin the path split, joining with a name, character replacement and the profile
 * folder. Filesystem tests build a TempDir and fill it through WriteBytes and fs calls. They then
 * check existence, size, removal, folder creation and file times. Generated-name tests compare
 * base-36 texts exactly, and check clock-based names only for their digit layout through HasShape.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/scopedenv.h"

namespace filename_test {

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteBytes;

using EnvVar = testing_support::ScopedEnv;

TEST(FileName, SplitAndJoinTable)
{
    // Each row gives a path and both texts it should give back. A backslash becomes "/" only in
    // the folder part, and ':', '*' and '?' become '_', except in a leading drive such as "D:".
    const struct {
        std::wstring path;
        std::wstring folder;  // GetFolder after SetPath
        std::wstring joined;  // GetPath after SetPath
    } cases[] = {
        {L"/home/ivan/Korvelin3/config", L"/home/ivan/Korvelin3/", L"/home/ivan/Korvelin3/config"},
        {L"/opt/Program Files/Tool/", L"/opt/Program Files/Tool/", L"/opt/Program Files/Tool/"},
        {L"a\\b/d", L"a/b/", L"a/b/d"},      // the last "/" splits off the name; "\" splits folders
        {L"a\\b/", L"a/b/", L"a/b/"},
        {L"a\\b.txt", L"", L"a_b.txt"},      // no "/": all of it is the file name
        {L"//srv/share/x.log", L"//srv/share/", L"//srv/share/x.log"},
        {L"x.log", L"", L"x.log"},
        {L"", L"", L""},
        {L"/", L"/", L"/"},
        {L"C:\\Users\\ivan/x", L"C:/Users/ivan/", L"C:/Users/ivan/x"},
        {L"/tmp/x:y/a:b*d?.txt", L"/tmp/x_y/", L"/tmp/x_y/a_b_d_.txt"},
        {L"D:\\x:y/f", L"D:/x_y/", L"D:/x_y/f"},  // a first part that is a drive stays
    };
    // Each row is checked three ways: SetPath on a default name, then GetFolder and GetPath, and
    // the path constructor, so both entry points must split alike.
    for (const auto& c : cases) {
        VFileName n;
        n.SetPath(c.path);
        EXPECT_EQ(n.GetFolder(), c.folder) << c.path;
        EXPECT_EQ(n.GetPath(), c.joined) << c.path;
        EXPECT_EQ(VFileName(c.path).GetPath(), c.joined) << c.path;
    }
}

TEST(FileName, NamesInsideFolders)
{
    // Joining a name under a path keeps the whole path as the folder, and a "/" inside the added
    // name turns into '_' instead of starting a new folder.
    const VFileName config(L"/home/ivan/Korvelin3/config");
    EXPECT_EQ(VFileName(config, L"report").GetPath(), L"/home/ivan/Korvelin3/config/report");
    EXPECT_EQ(VFileName(config, L"a/b").GetPath(), L"/home/ivan/Korvelin3/config/a_b");

    // An empty file name adds no part.
    const VFileName tool(L"/opt/Program Files/Tool/");
    // IsEmpty looks at the name part only, so a path ending in "/" has a folder but no name.
    EXPECT_TRUE(tool.IsEmpty());
    EXPECT_EQ(VFileName(tool, L"sql").GetPath(), L"/opt/Program Files/Tool/sql");
    EXPECT_FALSE(VFileName(tool, L"sql").IsEmpty());

    // The three-argument form puts the extension after the name and adds the "/" that a folder
    // without one lacks.
    EXPECT_EQ(VFileName(L"/data/out/", L"ride:1").GetPath(), L"/data/out/ride_1");
    EXPECT_EQ(VFileName(L"/data/out", L"ride", L".vzt").GetPath(), L"/data/out/ride.vzt");
    EXPECT_EQ(VFileName(std::wstring(L"/a//x"), L"y").GetPath(), L"/a//x/y");  // an empty part stays

    // A copy is separate: SetName on it replaces only its last part and leaves the source as it
    // was, and '?' in the new name becomes '_'.
    VFileName copy = config;
    copy.SetName(L"log?");
    EXPECT_EQ(copy.GetPath(), L"/home/ivan/Korvelin3/log_");
    EXPECT_EQ(config.GetPath(), L"/home/ivan/Korvelin3/config");

    // SetExtension swaps only what follows the last dot, so "log.2024.txt" keeps "2024"; with no
    // dot the extension is appended.
    VFileName f(L"/x/log.2024.txt");
    f.SetExtension(L".zip");
    EXPECT_EQ(f.GetPath(), L"/x/log.2024.zip");
    VFileName r(L"/x/readme");
    r.SetExtension(L".zip");
    EXPECT_EQ(r.GetPath(), L"/x/readme.zip");
    r.SetExtension(L".a:b");  // the extension goes in as given
    EXPECT_EQ(r.GetPath(), L"/x/readme.a:b");

    VFileName folder(L"/x/name");
    // SetFolder runs the folder through the same backslash conversion as SetPath and keeps the old
    // name.
    folder.SetFolder(L"/new\\place/");
    EXPECT_EQ(folder.GetPath(), L"/new/place/name");
}

TEST(FileName, ValidNamesAndDrives)
{
    // MakeValidFileName edits the string in place, one character for one, so the length never
    // changes.
    std::wstring s = L"a:b*d?.txt";
    MakeValidFileName(s);
    EXPECT_EQ(s, L"a_b_d_.txt");
    // Each of the nine characters ':', '*', '?', '"', '<', '>', '|', '/' and '\' turns into '_'.
    s = L":*?\"<>|/\\ok";
    MakeValidFileName(s);
    EXPECT_EQ(s, L"_________ok");
    // Tab, line feed, 0x1F and 0x7F are control characters and become '_', while space, Cyrillic
    // letters and '~' are kept.
    s = L"a\tb\nc\x1f\x7f д ~";
    MakeValidFileName(s);
    EXPECT_EQ(s, L"a_b_c__ д ~");

    // A drive is exactly one Latin letter and a colon, so a digit, a missing colon, two letters, a
    // Cyrillic letter and an empty text all fail.
    for (const wchar_t* no : {L"1:", L"D", L"DD:", L"Я:", L""})
        EXPECT_FALSE(IsDriveSpec(no)) << no;
    EXPECT_TRUE(IsDriveSpec(L"z:"));
    EXPECT_TRUE(IsDriveSpec(L"C:"));
    EXPECT_EQ(GetPathSeparator(), L"/");
}

// USERPROFILE, when set, wins over HOME, and nullptr leaves a variable unset for the block. The
// default VFileName is the profile folder with a trailing "/", while GetUserProfileName holds it
// without one, so joining adds exactly one separator.
TEST(FileName, ProfileFolder)
{
    {
        EnvVar profile("USERPROFILE", nullptr);
        EnvVar home("HOME", "/home/ivan");
        EXPECT_EQ(VFileName().GetPath(), L"/home/ivan/");
        EXPECT_EQ(GetUserProfileName().GetPath(), L"/home/ivan");
        EXPECT_EQ(VFileName(GetUserProfileName(), L"Korvelin3").GetPath(), L"/home/ivan/Korvelin3");
    }
    {
        EnvVar profile("USERPROFILE", "/srv/users/петр/");
        EnvVar home("HOME", "/home/ivan");
        EXPECT_EQ(VFileName().GetPath(), L"/srv/users/петр/");
        EXPECT_EQ(VFileName(GetUserProfileName(), L"Korvelin3").GetPath(), L"/srv/users/петр/Korvelin3");
    }
    {
        EnvVar profile("USERPROFILE", nullptr);
        EnvVar home("HOME", nullptr);
        // With neither variable set the profile is empty, and a joined name stands alone with no
        // leading "/".
        EXPECT_EQ(VFileName().GetPath(), L"");
        EXPECT_EQ(VFileName(GetUserProfileName(), L"Korvelin3").GetPath(), L"Korvelin3");
    }
}

TEST(FileName, ProgramFileName)
{
    const VFileName exe = GetProgramFileName();
    EXPECT_FALSE(exe.IsEmpty());
    // Cutting the folder length off the full path leaves the bare executable name.
    EXPECT_EQ(exe.GetPath().substr(exe.GetFolder().size()), L"baselib_tests");
    EXPECT_TRUE(fs::is_regular_file(WStringToUtf8(exe.GetPath())));
}

TEST(FileSystem, ExistenceSizeAndRemoval)
{
    TempDir dir;
    WriteBytes(dir.file("f.bin"), "12345");
    fs::create_directory(dir.file("sub"));
    // The symlink points at f.bin, so removing it later must leave the target in place.
    fs::create_symlink(dir.file("f.bin"), dir.file("link"));
    const VFileName file(dir.wfile(L"f.bin"));
    const VFileName sub(dir.wfile(L"sub"));
    const VFileName link(dir.wfile(L"link"));
    const VFileName missing(dir.wfile(L"none"));

    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(sub));
    EXPECT_TRUE(FileExists(link));
    EXPECT_FALSE(FileExists(missing));

    EXPECT_EQ(GetFileSize(file), 5);
    // GetFileSize gives -1 for anything but a regular file. The symlink also gives -1 although its
    // target holds 5 bytes, so the link itself is examined.
    EXPECT_EQ(GetFileSize(sub), -1);
    EXPECT_EQ(GetFileSize(link), -1);
    EXPECT_EQ(GetFileSize(missing), -1);

    EXPECT_FALSE(RemoveFile(missing));
    // Removing the link leaves f.bin, as the next line checks, so RemoveFile does not follow
    // links.
    EXPECT_TRUE(RemoveFile(link));
    EXPECT_TRUE(fs::exists(dir.file("f.bin")));
    EXPECT_TRUE(RemoveFile(file));
    EXPECT_FALSE(fs::exists(dir.file("f.bin")));
    // A folder is not removed quietly: RemoveFile throws fs::filesystem_error whose message names
    // the remove operation, and the folder survives.
    try {
        RemoveFile(sub);
        ADD_FAILURE() << "a folder is not a file";
    } catch (const fs::filesystem_error& e) {
        EXPECT_NE(std::string(e.what()).find("remove"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_directory(dir.file("sub")));

    // A path the code page cannot express names no file, even when a file
    // with "?" in its place exists.
    WriteBytes(dir.file("a?b"), "x");
    // 0xD800 is a lone surrogate with no encoded form, so the path cannot be converted. Both calls
    // must fail instead of reaching the "a?b" file written above.
    const VFileName bad(dir.wfile(std::wstring(L"a") + wchar_t(0xD800) + L"b"));
    EXPECT_FALSE(FileExists(bad));
    EXPECT_FALSE(RemoveFile(bad));
    EXPECT_TRUE(fs::exists(dir.file("a?b")));
}

TEST(FileSystem, CreateFolders)
{
    TempDir dir;
    const VFileName deep(dir.wfile(L"a/b/c"));
    // CreateFolder makes all missing levels at once. It returns true again when the folder already
    // exists and leaves its contents alone.
    EXPECT_TRUE(CreateFolder(deep));
    EXPECT_TRUE(fs::is_directory(dir.file("a/b/c")));
    WriteBytes(dir.file("a/b/c/keep"), "k");
    EXPECT_TRUE(CreateFolder(deep));
    EXPECT_TRUE(fs::exists(dir.file("a/b/c/keep")));

    WriteBytes(dir.file("plain"), "p");
    // A regular file in the way, at the target or above it, gives false, and so does an empty
    // path.
    EXPECT_FALSE(CreateFolderPath(dir.wfile(L"plain")));
    EXPECT_FALSE(CreateFolderPath(dir.wfile(L"plain/x")));
    EXPECT_FALSE(CreateFolderPath(L""));
}

TEST(FileSystem, FileTimes)
{
    TempDir dir;
    WriteBytes(dir.file("t.log"), "abc");
    // Forty days back keeps the time well apart from now, and expected is that same instant as
    // whole seconds since the Unix epoch.
    const auto when = std::chrono::file_clock::now() - std::chrono::hours(24 * 40);
    fs::last_write_time(dir.file("t.log"), when);
    const std::int64_t expected =
        std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(when).time_since_epoch())
            .count();

    VFileTimes t;
    // GetFileTimes takes the record and the name in either order, as this call and the folder call
    // below show.
    ASSERT_TRUE(GetFileTimes(&t, VFileName(dir.wfile(L"t.log"))));
    EXPECT_EQ(t.size, 3);
    EXPECT_EQ(t.lastWriteTime, expected);
    EXPECT_GE(t.creationTime, 0);

    ASSERT_TRUE(GetFileTimes(VFileName(dir.wpath()), &t));
    // A folder has times but no size, so size is -1.
    EXPECT_EQ(t.size, -1);
    EXPECT_GT(t.lastWriteTime, 0);

    // On failure every field is reset to -1 rather than left from the previous call.
    EXPECT_FALSE(GetFileTimes(&t, VFileName(dir.wfile(L"none"))));
    EXPECT_EQ(t.size, -1);
    EXPECT_EQ(t.lastWriteTime, -1);
    EXPECT_EQ(t.creationTime, -1);

    try {
        GetFileTimes(nullptr, VFileName(dir.wfile(L"t.log")));
        ADD_FAILURE() << "no error for a null record";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 tests that the message starts with the prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Null pointer filename.cpp:", 0), 0u) << e.what();
    }
}

TEST(GeneratedNames, Base36Table)
{
    // Digits come first, then lowercase letters. 36 gives "10", and 1295 = 35·36 + 35 gives "zz".
    // The last rows reach the largest signed and unsigned 64-bit values.
    const struct {
        std::uint64_t value;
        std::wstring text;
    } cases[] = {
        {0, L"0"},
        {35, L"z"},
        {36, L"10"},
        {1295, L"zz"},
        {1709611689, L"s9uwtl"},
        {0x7FFFFFFFFFFFFFFFULL, L"1y2p0ij32e8e7"},
        {0xFFFFFFFFFFFFFFFFULL, L"3w5e11264sgsf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToBase36(c.value), c.text) << c.value;
}

// True when the text has the shape, where '9' in the shape stands for any digit.
bool HasShape(const std::wstring& text, const std::wstring& shape)
{
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '9' in the shape matches one ASCII digit, and any other shape character must match
        // exactly. For example, shape "99.9" accepts "12.3" but not "12-3" or "1a.3".
        const bool ok = shape[i] == L'9' ? (text[i] >= L'0' && text[i] <= L'9') : text[i] == shape[i];
        if (!ok)
            return false;
    }
    return true;
}

TEST(GeneratedNames, TimeStampedAndDated)
{
    const std::wstring pid = std::to_wstring(getpid());
    const std::wstring log = MakeTimeStampedFileName(L"mv", L"log");
    // Expected layout: the prefix, then eight digits, a dot, six digits, a dot and the process id
    // in brackets, then a dot and the extension.
    EXPECT_TRUE(HasShape(log, L"mv[99999999.999999." + pid + L"].log")) << WStringToUtf8(log);

    const std::wstring dated = MakeDatedName(L"a:b", L"c/d");
    // Expected layout: four, two and two digits, a space, three digit pairs, then both parts
    // joined by '-' with their ':' and '/' made '_'.
    EXPECT_TRUE(HasShape(dated, L"9999.99.99 99.99.99 a_b-c_d")) << WStringToUtf8(dated);
}

}  // namespace

}  // namespace filename_test
