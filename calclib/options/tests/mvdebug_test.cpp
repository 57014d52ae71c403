#include <gtest/gtest.h>

#include <string>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/temp_dir.h"
#include "calclib/options/mvdebug.h"

using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

bool LoggedSince(size_t first, int level, const std::wstring& text)
{
    for (size_t i = first; i < VLog::Instance().GetCount(); ++i) {
        VLogRecord r = VLog::Instance().GetRecord(i);
        if (r.GetLevel() == level && r.GetText() == text)
            return true;
    }
    return false;
}

}  // namespace

TEST(MvDebug, DefaultsWithoutFile)
{
    TempDir dir;
    const std::string none = dir.file(".mvdebug");
    EXPECT_TRUE(ROLLBACK_IGNORE(none).value);
    EXPECT_EQ(COORDSRV_VERBOSE(none).value, 0);
    EXPECT_EQ(DUMP_INM(none).value, 0);
    EXPECT_EQ(WRITE_ZEROS(none).value, 0);
    EXPECT_EQ(RA_IMAGE_SERVER(none).value, "");
    EXPECT_EQ(CONST_PARAM_ERROR(none).value, 100);
    EXPECT_EQ(PPR_ONLY(none).value, 0);
    EXPECT_EQ(DEBUG_APRINFO_READ(none).value, 0);
    EXPECT_EQ(ROLLBACK_IGNORE(none).key, "ROLLBACK_IGNORE");
    EXPECT_EQ(DEBUG_APRINFO_READ(none).key, "DEBUG_APRINFO_READ");
}

TEST(MvDebug, ParsesKeyLines)
{
    TempDir dir;
    const std::string path = dir.file(".mvdebug");
    WriteBytes(path,
               "// settings\r\n"
               "ROLLBACK_IGNORE = 0\r\n"
               "COORDSRV_VERBOSE=2 more logging\r\n"
               " DUMP_INM=2\r\n"
               "write_zeros=1\r\n"
               "RA_IMAGE_SERVER =\t10.1.2.3 second\r\n"
               "CONST_PARAM_ERROR=250\r\n"
               "CONST_PARAM_ERROR=7\r\n"
               "PPR_ONLY_X=1\r\n"
               "DEBUG_APRINFO_READ=1");
    EXPECT_FALSE(ROLLBACK_IGNORE(path).value);
    EXPECT_EQ(COORDSRV_VERBOSE(path).value, 2);
    EXPECT_EQ(DUMP_INM(path).value, 0);     // indented: not a key line
    EXPECT_EQ(WRITE_ZEROS(path).value, 0);  // another case
    EXPECT_EQ(RA_IMAGE_SERVER(path).value, "10.1.2.3");
    EXPECT_EQ(CONST_PARAM_ERROR(path).value, 250);  // the first line counts
    EXPECT_EQ(PPR_ONLY(path).value, 0);
    EXPECT_EQ(DEBUG_APRINFO_READ(path).value, 1);
}

// The process-wide objects read the configuration folder's file; this is the
// only test that makes them.
TEST(MvDebug, ImageServerAddressAndJointBarRequests)
{
    const std::wstring config = VAppFolders::Instance().GetConfigFolder().GetPath();
    WriteBytes(WStringToUtf8(config) + "/.mvdebug", "RA_IMAGE_SERVER=img.local extra\r\n");
    VLog::Instance().SetLevel(VLOG_DEBUG);
    size_t first = VLog::Instance().GetCount();

    EXPECT_EQ(GetImageServerAddress(), L"img.local");
    EXPECT_TRUE(LoggedSince(first, VLOG_INFO, L"Адрес сервера изображений: img.local"));
    EXPECT_EQ(CONST_PARAM_ERROR::Instance().value, 100);
    EXPECT_TRUE(ROLLBACK_IGNORE::Instance().value);

    first = VLog::Instance().GetCount();
    LogJointBarImageRequest(L"img.local", 0, -1);
    LogJointBarImageRequest(L"", 1234, -1);
    EXPECT_EQ(VLog::Instance().GetCount(), first);
    LogJointBarImageRequest(L"img.local", 4000000000u, -1);
    LogJointBarImageRequest(L"img.local", 17, 1);
    EXPECT_TRUE(LoggedSince(first, VLOG_DEBUG, L"Запрос изображения накладки: системная координата 4000000000; сторона лев."));
    EXPECT_TRUE(LoggedSince(first, VLOG_DEBUG, L"Запрос изображения накладки: системная координата 17; сторона прав."));
    VLog::Instance().SetLevel(VLOG_INFO);
}
