/*
 * Tests ReadAppearance, which reads the appearance value from a ".ui" file in the given folder. A
 * missing file or a missing key gives the system setting. Values 0 to 2 are read across line
 * endings, with a byte-order mark, and in a CP1251 file with a comment. Any other value yields 0
 * and logs exactly one warning that mentions "appearance".
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "mv/core/appearance.h"

namespace appearance_test {

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(ReadAppearanceTest, MissingFileOrKeyFollowsTheSystem)
{
    TempDir dir;
    EXPECT_EQ(ReadAppearance(dir.wpath()), kAppearanceSystem);
    // The file exists but has no appearance key, which must still give the system setting.
    WriteBytes(dir.file(".ui"), "other=2\n");
    EXPECT_EQ(ReadAppearance(dir.wpath()), kAppearanceSystem);
}

TEST(ReadAppearanceTest, ValuesAndTheirEncodings)
{
    TempDir dir;
    struct Case {
        const char* bytes;
        int value;
        bool warned;
    };
    const Case cases[] = {
        {"appearance=0\n", 0, false},
        {"appearance=1\r\n", 1, false},
        {"appearance=2", 2, false},
        // With a byte-order mark, and written in CP1251 with a comment.
        {"\xEF\xBB\xBF; тема окон\r\nappearance=2\r\n", 2, false},
        {"; \xF2\xE5\xEC\xE0\r\nappearance=1\r\n", 1, false},
        // Anything else counts as the system's, with one warning.
        {"appearance=7\n", 0, true},
        {"appearance=3\n", 0, true},
        {"appearance=-1\n", 0, true},
        {"appearance=dark\n", 0, true},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.file(".ui"), c.bytes);
        // A fresh capture for each case, so the warning count covers only this read of the
        // rewritten ".ui" file.
        LogCapture log;
        EXPECT_EQ(ReadAppearance(dir.wpath()), c.value) << c.bytes;
        EXPECT_EQ(log.Count(VLOG_WARN, L"appearance"), c.warned ? 1u : 0u) << c.bytes;
    }
}

}  // namespace

}  // namespace appearance_test
