/*
 * Checks VAppFolders against a temporary HOME or USERPROFILE. A fresh build creates the data root
 * and its fixed working subfolders, and a second build adds nothing and keeps existing files.
 * USERPROFILE takes precedence over HOME. Program folders beside the executable are only named,
 * never created. Instance returns one shared object rooted in the test main's HOME. Each test sets
 * its variables through ScopedEnv before building a VAppFolders, so the object sees the scratch
 * folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/scopedenv.h"

namespace appfolders_test {

using testing_support::ScopedEnv;

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Collects the relative path of every file and folder under folder, recursively, into a set, so
// the comparison ignores listing order.
std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(e.path(), folder).string());
    return names;
}

// The exact tree a fresh profile gets: the data root and its 15 subfolders. Any extra or missing
// entry fails the comparison.
const std::set<std::string> kWorking = {
    "Korvelin3",          "Korvelin3/config",   "Korvelin3/log",      "Korvelin3/logbackup",
    "Korvelin3/backup",   "Korvelin3/report",   "Korvelin3/spooler",  "Korvelin3/routes",
    "Korvelin3/video",    "Korvelin3/temp",     "Korvelin3/debug",    "Korvelin3/ekasui",
    "Korvelin3/ekasui_sdmi", "Korvelin3/template", "Korvelin3/export", "Korvelin3/graphics",
};

TEST(AppFolders, FreshProfileGetsItsWorkingFolders)
{
    TempDir home;
    // HOME must point at the scratch folder before VAppFolders is built below.
    const ScopedEnv homeVar("HOME", home.path().c_str());
    const VAppFolders folders;
    EXPECT_EQ(Listing(home.path()), kWorking);

    // Expected paths are wide strings joined with forward slashes onto wpath().
    const std::wstring root = home.wpath() + L"/Korvelin3";
    EXPECT_EQ(folders.GetDataRoot().GetPath(), root);
    EXPECT_EQ(folders.GetConfigFolder().GetPath(), root + L"/config");
    EXPECT_EQ(folders.GetLogFolder().GetPath(), root + L"/log");
    EXPECT_EQ(folders.GetLogBackupFolder().GetPath(), root + L"/logbackup");
    EXPECT_EQ(folders.GetBackupFolder().GetPath(), root + L"/backup");
    EXPECT_EQ(folders.GetReportFolder().GetPath(), root + L"/report");
    EXPECT_EQ(folders.GetSpoolerFolder().GetPath(), root + L"/spooler");
    EXPECT_EQ(folders.GetTempFolder().GetPath(), root + L"/temp");
    EXPECT_EQ(folders.GetTemplateFolder().GetPath(), root + L"/template");
    EXPECT_EQ(folders.GetGraphicsFolder().GetPath(), root + L"/graphics");
    EXPECT_EQ(folders.GetExportFolder().GetPath(), root + L"/export");
    // Folders built on root A and on root B sit in the same root.
    EXPECT_EQ(folders.GetConfigFolder().GetFolder(), folders.GetReportFolder().GetFolder());

    // A second build creates nothing and keeps what the folders hold.
    testing_support::WriteBytes(home.file("Korvelin3/config/.calcoptions"), "x");
    // Built after a file is written into config, to show that an existing file is left in place
    // and nothing new is made.
    const VAppFolders again;
    std::set<std::string> expected = kWorking;
    expected.insert("Korvelin3/config/.calcoptions");
    EXPECT_EQ(Listing(home.path()), expected);
}

TEST(AppFolders, UserProfileComesBeforeHome)
{
    TempDir home;
    TempDir profile;
    const ScopedEnv homeVar("HOME", home.path().c_str());
    const ScopedEnv profileVar("USERPROFILE", profile.path().c_str());
    const VAppFolders folders;
    EXPECT_EQ(folders.GetConfigFolder().GetPath(), profile.wpath() + L"/Korvelin3/config");
    // With USERPROFILE set, HOME stays empty: nothing at all is created there.
    EXPECT_TRUE(fs::is_empty(home.path()));
    EXPECT_EQ(Listing(profile.path()), kWorking);
}

TEST(AppFolders, ProgramFoldersBesideTheExecutableAreNotCreated)
{
    const VAppFolders folders;
    const VFileName exe = GetProgramFileName();
    const std::wstring dir = exe.GetFolder();
    // GetFolder ends with a separator, since the expected names are appended without one, as in
    // dir + L"sql".
    EXPECT_EQ(folders.GetSqlFolder().GetPath(), dir + L"sql");
    EXPECT_EQ(folders.GetProgramTemplateFolder().GetPath(), dir + L"template");
    EXPECT_EQ(folders.GetProgramExportFolder().GetPath(), dir + L"export");
    EXPECT_EQ(folders.GetProgramGraphicsFolder().GetPath(), dir + L"graphics");
    // xsl has no getter checked here, but it must not be created either.
    for (const char* name : {"sql", "xsl", "template", "export", "graphics"})
        EXPECT_FALSE(fs::exists(WStringToUtf8(dir) + name)) << name;
}

TEST(AppFolders, InstanceIsBuiltOnce)
{
    // No ScopedEnv is active here, so Instance is rooted in the HOME from the test main; both
    // calls return the same address.
    const VAppFolders& a = VAppFolders::Instance();
    const VAppFolders& b = VAppFolders::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.GetDataRoot().GetPath(), Utf8ToWString(testing_support::TestHome()) + L"/Korvelin3");
}

}  // namespace

}  // namespace appfolders_test
