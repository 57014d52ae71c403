#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/iniconfig.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "platform/fileevents.h"

namespace iniconfig_test {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

TEST(IniConfig, ReadsSectionsAndWritesSortedFlatLines)
{
    TempDir dir;
    const std::string path = dir.file("main.mirval");
    WriteBytes(path, "\xEF\xBB\xBF[Main]\r\nCompactMode=1\r\nTitle = Мирвал \r\n[Net]\r\nPort=2424\r\nEmpty=\r\n");
    VIniConfig config(Utf8ToWString(path));
    EXPECT_EQ(config.GetStringRef(L"Main/CompactMode"), L"1");
    EXPECT_EQ(config.GetStringRef(L"Main/Title"), L"Мирвал");
    // A line with an empty value is kept as an empty text.
    EXPECT_TRUE(config.HasString(L"Net/Empty"));
    EXPECT_EQ(config.GetStringRef(L"Net/Empty"), L"");
    EXPECT_EQ(config.GetPath(), Utf8ToWString(path));

    ASSERT_TRUE(config.Save());
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "Main/CompactMode=1\r\nMain/Title=Мирвал\r\nNet/Empty=\r\nNet/Port=2424\r\n");

    // The flat file reads back under the same names.
    VIniConfig again(VFileName(Utf8ToWString(path)));
    EXPECT_EQ(again.GetStringRef(L"Main/CompactMode"), L"1");
    EXPECT_EQ(again.GetStringRef(L"Net/Port"), L"2424");
    EXPECT_TRUE(again.HasString(L"Net/Empty"));
    EXPECT_EQ(again.GetCount(), config.GetCount());
}

TEST(IniConfig, EncodingOfTheFileIsDetected)
{
    TempDir dir;
    const std::string path = dir.file("enc.ini");
    // With a byte-order mark, without one, and in CP1251 ("Мирвал").
    const std::string variants[] = {"\xEF\xBB\xBFName=Мирвал\r\nA=2\r\n", "Name=Мирвал\nA=2\n",
                                    "; \xEA\xEE\xEC\r\nName=\xCC\xE8\xF0\xE2\xE0\xEB\r\nA=2\r\n"};
    for (const std::string& bytes : variants) {
        WriteBytes(path, bytes);
        VIniConfig config(Utf8ToWString(path));
        EXPECT_EQ(config.GetString(L"Name", L""), L"Мирвал") << bytes;
        EXPECT_EQ(config.GetString(L"A", L""), L"2") << bytes;
    }
}

// A power cut during a save leaves the old file or the new one: the new
// bytes are on the disk before the new file takes the name.
TEST(IniConfig, SaveReachesTheDiskBeforeItReplacesTheFile)
{
    TempDir dir;
    const std::string path = dir.file("s.ini");
    WriteBytes(path, "A=1\r\n");
    VIniConfig config(Utf8ToWString(path));
    config.SetString(L"A", L"2");
    platform::FileEventRecorder recorder;
    ASSERT_TRUE(config.Save());
    std::vector<platform::FileEvent> order;
    for (const platform::FileEventRecord& e : recorder.Events())
        order.push_back(e.event);
    using E = platform::FileEvent;
    EXPECT_EQ(order, (std::vector<E>{E::Open, E::Write, E::Sync, E::Close, E::Rename, E::SyncFolder}));
    const auto events = recorder.Events();
    EXPECT_EQ(events[4].target, path);
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF" "A=2\r\n");
}

TEST(IniConfig, NumbersAndSwitchesSurviveTheNextStart)
{
    TempDir dir;
    const std::wstring path = Utf8ToWString(dir.file("settings.ini"));
    {
        VIniConfig config(path);  // no file yet
        EXPECT_EQ(config.GetCount(), 1u);
        config.SetInt64(L"Window/Width", 1280);
        config.SetInt64(L"Window/Left", -4);
        config.SetBool(L"Main/CompactMode", true);
        config.SetBool(L"Main/DarkMode", false);
        config.SetDouble(L"Graph/Scale", 0.1);
        config.SetString(L"Main/Note", L"две\nстроки");
        config.SetTime(L"Main/Started", VTime(static_cast<time64_t>(0)));
        ASSERT_TRUE(config.Save());
    }
    EXPECT_EQ(ReadBytes(WStringToUtf8(path)),
              "\xEF\xBB\xBF"
              "Graph/Scale=0.1\r\n"
              "Main/CompactMode=1\r\n"
              "Main/DarkMode=0\r\n"
              "Main/Note=две строки\r\n"
              "Main/Started=\r\n"
              "Window/Left=-4\r\n"
              "Window/Width=1280\r\n");

    VIniConfig config(path);
    int width = 0, left = 0;
    bool compact = false, dark = true;
    EXPECT_TRUE(config.TryGetInt(L"Window/Width", &width, 800));
    EXPECT_TRUE(config.TryGetInt(L"Window/Left", &left, 0));
    EXPECT_TRUE(config.TryGetBool(L"Main/CompactMode", &compact, false));
    EXPECT_TRUE(config.TryGetBool(L"Main/DarkMode", &dark, true));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(left, -4);
    EXPECT_TRUE(compact);
    EXPECT_FALSE(dark);
    EXPECT_EQ(config.GetStringRef(L"Graph/Scale"), L"0.1");
    // A value of another type was written with an empty right side, which
    // reads back as an empty text and is written back as it was.
    EXPECT_TRUE(config.HasString(L"Main/Started"));
    EXPECT_EQ(config.GetStringRef(L"Main/Started"), L"");
}

// A zero character in a value (an imported "\u0000") ended the file there at
// the next start, and every setting after it was lost.
TEST(IniConfig, ZeroCharacterInAValueDoesNotCutTheFile)
{
    TempDir dir;
    const std::wstring path = Utf8ToWString(dir.file("zero.ini"));
    {
        VIniConfig config(path);
        config.SetString(L"Net/Port", std::wstring(L"24\0 4", 5));
        config.SetString(L"Net/Zone", L"z");
        ASSERT_TRUE(config.Save());
    }
    VIniConfig back(path);
    EXPECT_EQ(back.GetStringRef(L"Net/Port"), L"24  4");
    EXPECT_EQ(back.GetStringRef(L"Net/Zone"), L"z");
}

TEST(IniConfig, BrokenFileIsLoggedAndNeverOverwritten)
{
    TempDir dir;
    const std::string path = dir.file("broken.mirval");
    const std::string bytes = "[Main]\nCompactMode=1\nCompactMode=0\n[Other\n";
    WriteBytes(path, bytes);
    const size_t mark = VLog::Instance().GetCount();
    VIniConfig config(Utf8ToWString(path));

    EXPECT_FALSE(config.HasChild(L"Main/CompactMode"));
    EXPECT_EQ(config.GetCount(), 2u);
    int mode = 7;
    EXPECT_FALSE(config.TryGetInt(L"Main/CompactMode", &mode, 3));
    EXPECT_EQ(mode, 3);

    config.SetInt64(L"Main/CompactMode", 1);
    EXPECT_FALSE(config.Save());
    EXPECT_EQ(ReadBytes(path), bytes);

    const std::vector<std::wstring> log = testing_support::LogTextsSince(mark);
    bool found = false;
    for (const auto& line : log) {
        if (line.rfind(L"Ошибка импорта файла " + Utf8ToWString(path) + L": ", 0) == 0 &&
            line.find(L"duplicate key name") != std::wstring::npos)
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST(IniConfig, NothingToSave)
{
    TempDir dir;
    const std::string path = dir.file("empty.ini");
    VIniConfig config(Utf8ToWString(path));
    config.ClearChildren();
    EXPECT_FALSE(config.Save());
    EXPECT_EQ(ReadBytes(path), "");

    // Only the format name: an empty file with its byte-order mark.
    VIniConfig fresh(Utf8ToWString(path));
    EXPECT_TRUE(fresh.Save());
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF");

    // ...which the next start reads as an empty configuration that can be
    // saved again.
    const size_t mark = VLog::Instance().GetCount();
    VIniConfig next(Utf8ToWString(path));
    EXPECT_FALSE(next.HasChild(L"<errorMessage>"));
    EXPECT_EQ(next.GetCount(), 1u);
    next.SetInt64(L"Main/CompactMode", 1);
    EXPECT_TRUE(next.Save());
    EXPECT_EQ(VIniConfig(Utf8ToWString(path)).GetStringRef(L"Main/CompactMode"), L"1");
    for (const auto& line : testing_support::LogTextsSince(mark))
        EXPECT_EQ(line.find(L"Ошибка импорта"), std::wstring::npos) << WStringToUtf8(line);
}

TEST(IniConfig, NamesTheFileCannotHoldAreRefusedBeforeWriting)
{
    TempDir dir;
    const std::string path = dir.file("names.ini");
    const std::string before = "\xEF\xBB\xBFMain/CompactMode=1\r\n";
    const std::wstring bad[] = {L"",       L"a=b",      L"a;b",  L";a",   L"[Main]", L"a]",
                                L"x[1]",   L" blank",   L"end ", L"#tag", L"two\nlines", L"tab\there"};
    for (const std::wstring& name : bad) {
        WriteBytes(path, before);
        VIniConfig config(Utf8ToWString(path));
        config.SetString(name, L"v");
        const size_t mark = VLog::Instance().GetCount();
        EXPECT_FALSE(config.Save()) << WStringToUtf8(name);
        EXPECT_EQ(ReadBytes(path), before) << WStringToUtf8(name);
        // A record is logged line by line: the name up to its line break.
        bool logged = false;
        for (const auto& line : testing_support::LogTextsSince(mark))
            logged = logged || line.find(L"не записан: имя настройки \"" + name.substr(0, name.find(L'\n'))) !=
                                   std::wstring::npos;
        EXPECT_TRUE(logged) << WStringToUtf8(name);
    }
    // Names that the file holds read back as themselves.
    const std::wstring good[] = {L"Main/Mode#2", L"a.b", L"Имя с пробелом", L"x<recCount>", L"a/b/c"};
    {
        VIniConfig config(Utf8ToWString(path));
        for (const std::wstring& name : good)
            config.SetString(name, L"v " + name);
        ASSERT_TRUE(config.Save());
    }
    VIniConfig back(Utf8ToWString(path));
    for (const std::wstring& name : good)
        EXPECT_EQ(back.GetStringRef(name), L"v " + name) << WStringToUtf8(name);
}

}  // namespace

}  // namespace iniconfig_test
