#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "baselib/testing/tempdir.h"
#include "platform/filecopy.h"

namespace filecopy_test {

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(CopyFileReplacing, CopiesOverTheTargetWhole)
{
    TempDir dir;
    const std::string bytes(300000, 'b');
    WriteBytes(dir.file("from.xml"), bytes);
    WriteBytes(dir.file("to.xml"), std::string(1000000, 'o'));
    int error = 0;
    ASSERT_TRUE(platform::CopyFileReplacing(dir.file("from.xml"), dir.file("to.xml"), error));
    EXPECT_EQ(ReadBytes(dir.file("to.xml")), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.file("to.xml.tmp")));
    // A new target and an empty source.
    WriteBytes(dir.file("empty.xml"), "");
    ASSERT_TRUE(platform::CopyFileReplacing(dir.file("empty.xml"), dir.file("new.xml"), error));
    EXPECT_TRUE(std::filesystem::exists(dir.file("new.xml")));
    EXPECT_EQ(ReadBytes(dir.file("new.xml")), "");
}

// Whatever fails, an existing target keeps its bytes and nothing is left at
// the temporary name.
TEST(CopyFileReplacing, AFailedCopyLeavesTheTargetAsItWas)
{
    TempDir dir;
    WriteBytes(dir.file("from.xml"), "new");
    WriteBytes(dir.file("to.xml"), "old");
    int error = 0;
    EXPECT_FALSE(platform::CopyFileReplacing(dir.file("missing.xml"), dir.file("to.xml"), error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(platform::CopyFileReplacing(dir.file("from.xml"), dir.file("no/folder/to.xml"), error));
    EXPECT_EQ(error, ENOENT);
    // The temporary name taken by a folder: refused even for root.
    ASSERT_EQ(mkdir(dir.file("to.xml.tmp").c_str(), 0755), 0);
    EXPECT_FALSE(platform::CopyFileReplacing(dir.file("from.xml"), dir.file("to.xml"), error));
    EXPECT_EQ(ReadBytes(dir.file("to.xml")), "old");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("to.xml.tmp")));
    // A folder as the target: the rename fails, the temporary file goes.
    ASSERT_EQ(mkdir(dir.file("folder.xml").c_str(), 0755), 0);
    EXPECT_FALSE(platform::CopyFileReplacing(dir.file("from.xml"), dir.file("folder.xml"), error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(std::filesystem::exists(dir.file("folder.xml.tmp")));
}

}  // namespace

}  // namespace filecopy_test
