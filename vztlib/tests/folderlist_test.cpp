/*
 * Tests folder listing by file-name mask, listing of recently modified files, recursive listing,
 * and how old-log removal treats names the program cannot represent. Each test builds files in a
 * TempDir, sets modification times through Touch where age matters, and compares sorted names from
 * the Names helper. Masks match case-sensitively and list only regular files; missing folders,
 * files given as folders and symlinked folders give empty results.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "baselib/vtime.h"
#include "vztlib/folderlist.h"
#include "vztlib/logcleanup.h"

namespace folderlist_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::vector<std::wstring> Names(const std::vector<VFileName>& files)
{
    std::vector<std::wstring> out;
    for (const auto& f : files)
        out.push_back(f.GetPath().substr(f.GetFolder().size()));
    std::sort(out.begin(), out.end());
    return out;
}

void Touch(const std::string& path, fs::file_time_type when)
{
    // The file is created only when missing, so an existing file keeps its content and only its
    // time is set.
    if (!fs::exists(path))
        WriteBytes(path, "log\r\n");
    fs::last_write_time(path, when);
}

TEST(FolderList, MasksTable)
{
    TempDir dir;
    for (const char* f : {"mv.log", "mv[20240105.093012.4242].log", "notes.txt", "MV.LOG", "a+b(1).txt", "ab1.txt",
                          "mv.log.20240105_093012", "x.log.bak"})
        WriteBytes(dir.file(f), "x");
    fs::create_directory(dir.file("mvdir.log"));
    // A directory and a dangling symlink whose names match "mv*.log" must not be listed; neither
    // appears in any expected list.
    fs::create_symlink(dir.file("nowhere"), dir.file("mvbroken.log"));

    const struct {
        std::wstring mask;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"mv*.log", {L"mv.log", L"mv[20240105.093012.4242].log"}},
        {L"*", {L"MV.LOG", L"a+b(1).txt", L"ab1.txt", L"mv.log", L"mv.log.20240105_093012",
                L"mv[20240105.093012.4242].log", L"notes.txt", L"x.log.bak"}},
        {L"a+b(1).txt", {L"a+b(1).txt"}},  // "+" and "(" are plain characters
        {L"a*(*).txt", {L"a+b(1).txt"}},
        {L"mv.log.*", {L"mv.log.20240105_093012"}},
        {L"*.log", {L"mv.log", L"mv[20240105.093012.4242].log"}},
        {L"**.txt", {L"a+b(1).txt", L"ab1.txt", L"notes.txt"}},
        {L"?otes.txt", {}},
        {L"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(ListFilesByMask(dir.wpath(), c.mask)), c.names) << WStringToUtf8(c.mask);

    // A trailing slash on the folder still yields a path with a single separator.
    const auto found = ListFilesByMask(dir.wpath() + L"/", L"notes.txt");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].GetPath(), dir.wfile(L"notes.txt"));

    EXPECT_TRUE(ListFilesByMask(dir.wfile(L"missing"), L"*").empty());
    EXPECT_TRUE(ListFilesByMask(dir.wfile(L"notes.txt"), L"*").empty());
    fs::create_directory_symlink(dir.path(), dir.file("linked"));
    EXPECT_TRUE(ListFilesByMask(dir.wfile(L"linked"), L"*").empty());
}

TEST(FolderList, NamesTheProgramCannotHoldAreNotListed)
{
    TempDir dir;
    WriteBytes(dir.file("mv\xFF.log"), "x");  // not in the code page: would read as "mv?.log"
    WriteBytes(dir.file("mv?.log"), "x");   // "?" is never part of a name of the program
    WriteBytes(dir.file("mv:1.log"), "x");   // would read as "mv_1.log"
    WriteBytes(dir.file("mv_1.log"), "x");
    EXPECT_EQ(Names(ListFilesByMask(dir.wpath(), L"mv*.log")), (std::vector<std::wstring>{L"mv_1.log"}));

    // Old logs with such names are left alone, and their look-alikes are judged by their own times.
    const auto old = fs::file_time_type::clock::now() - 40 * 24h;
    Touch(dir.file("mv\xFF.log"), old);
    Touch(dir.file("mv:1.log"), old);
    // Nothing is removed: the two old files have names that cannot be listed, and their
    // look-alikes were never made old.
    EXPECT_TRUE(RemoveOldLogs(VFileName(dir.wpath()), L"mv").empty());
    for (const char* f : {"mv\xFF.log", "mv?.log", "mv:1.log", "mv_1.log"})
        EXPECT_TRUE(fs::exists(dir.file(f))) << f;
}

TEST(FolderList, RecentFiles)
{
    TempDir dir;
    const auto now = fs::file_time_type::clock::now();
    Touch(dir.file("new.log"), now - 1h);
    // The cut is seven days back: one minute inside is listed, one minute beyond is not, and a
    // window of 0 days lists nothing.
    Touch(dir.file("edge.log"), now - 7 * 24h + 60s);
    Touch(dir.file("old.log"), now - 7 * 24h - 60s);
    Touch(dir.file("new.txt"), now);
    EXPECT_EQ(Names(ListRecentFilesByMask(dir.wpath(), L"*.log", 7)), (std::vector<std::wstring>{L"edge.log", L"new.log"}));
    EXPECT_EQ(Names(ListRecentFilesByMask(dir.wpath(), L"*.log", 0)), std::vector<std::wstring>{});
    EXPECT_TRUE(ListRecentFilesByMask(dir.wfile(L"missing"), L"*", 7).empty());
    EXPECT_TRUE(ListRecentFilesByMask(dir.wfile(L"new.log"), L"*", 7).empty());

    fs::create_symlink(dir.file("nowhere"), dir.file("dangling.log"));
    // The dangling symlink is not counted; only edge.log and new.log remain.
    EXPECT_EQ(ListRecentFilesByMask(dir.wpath(), L"*.log", 7).size(), 2u);

    // A folder whose status cannot be read is an error, not an empty folder.
    EXPECT_THROW(ListRecentFilesByMask(dir.wfile(std::wstring(300, L'a')), L"*", 7), fs::filesystem_error);
}

TEST(FolderList, RecursiveListingEntersSubfoldersHiddenOnesToo)
{
    TempDir dir;
    fs::create_directories(dir.file("a/.hidden/deep"));
    fs::create_directories(dir.file("locked"));
    WriteBytes(dir.file("top.xml"), "x");
    WriteBytes(dir.file(".dot.xml"), "x");
    WriteBytes(dir.file("a/one.xml"), "x");
    WriteBytes(dir.file("a/one.XML"), "x");  // the mask's case counts
    WriteBytes(dir.file("a/.hidden/deep/two.xml"), "x");
    WriteBytes(dir.file("a/.hidden/note.txt"), "x");
    WriteBytes(dir.file("locked/three.xml"), "x");
    fs::create_directory_symlink(dir.path() + "/a", dir.file("link"));  // not followed
    // A folder with no permissions cannot be read except by root, which ignores permission bits;
    // the permissions are restored right after listing so that TempDir can remove the folder.
    fs::permissions(dir.file("locked"), fs::perms::none);
    const bool root = geteuid() == 0;
    const auto found = ListFilesByMaskRecursive(dir.wpath(), L"*.xml");
    fs::permissions(dir.file("locked"), fs::perms::owner_all);
    std::vector<std::wstring> paths;
    for (const auto& f : found)
        paths.push_back(f.GetPath().substr(dir.wpath().size() + 1));
    std::sort(paths.begin(), paths.end());
    std::vector<std::wstring> expected{L".dot.xml", L"a/.hidden/deep/two.xml", L"a/one.xml", L"top.xml"};
    if (root)
        expected.insert(expected.begin() + 3, L"locked/three.xml");
    EXPECT_EQ(paths, expected);
    EXPECT_TRUE(ListFilesByMaskRecursive(dir.wfile(L"missing"), L"*.xml").empty());
}

}  // namespace

}  // namespace folderlist_test
