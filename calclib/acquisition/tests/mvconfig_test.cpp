#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/appfolders.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/mvconfig.h"
#include "dblib/baselist.h"

namespace mvconfig_test {

namespace {

using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::shared_ptr<VIniConfig> Open(const std::string& path) { return std::make_shared<VIniConfig>(VFileName(std::wstring(path.begin(), path.end()))); }

// The lines of a written file without the byte-order mark, split at CR LF.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(at));
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(MvConfig, DefaultsOfTheTable)
{
    const VMvConfig config;
    EXPECT_FALSE(config.file);
    EXPECT_TRUE(config.CompactMode.key.empty());
    // One row of each type and every default that is not false/0/empty.
    EXPECT_TRUE(config.Maximized.value);
    EXPECT_TRUE(config.IndicateOptSwitches.value);
    EXPECT_TRUE(config.CommitStopRide.value);
    EXPECT_TRUE(config.DebugLogging.value);
    EXPECT_TRUE(config.SensorCoord.value);
    EXPECT_TRUE(config.ExtraChrouteKeepGoing.value);
    EXPECT_TRUE(config.StartFromButton.value);
    EXPECT_TRUE(config.ChrouteWriteImmediately.value);
    EXPECT_TRUE(config.StartKMS.value);
    EXPECT_TRUE(config.AutoStartConfirmCoord.value);
    EXPECT_EQ(config.WindowWidth.value, -1);
    EXPECT_EQ(config.WindowHeight.value, -1);
    EXPECT_EQ(config.StartRideWinWidth.value, -1);
    EXPECT_EQ(config.StartRideWinHeight.value, -1);
    EXPECT_EQ(config.ChrouteButton.value, 1);
    EXPECT_EQ(config.TypeOfTrail.value, -1);
    EXPECT_EQ(config.DataSource.value, 0);
    EXPECT_FALSE(config.AutoStart.value);
    EXPECT_FALSE(config.CompactMode.value);
    EXPECT_TRUE(config.Sensor.value.empty());
    ASSERT_TRUE(config.currentDatabase);
    EXPECT_TRUE(config.currentDatabase->database.empty());
    EXPECT_TRUE(config.GetReceivers().empty());
}

// The file of the example: one known key, one unknown, a comment; saved
// with every key of the table, sorted, CR LF, with a byte-order mark.
TEST(MvConfig, ReadAndSaveKeepsUnknownKeysAndSortsAll)
{
    TempDir dir;
    const std::string path = dir.file(".mirval");
    WriteBytes(path, "; a comment\nCompactMode=1\nFoo=bar\n");
    {
        VMvConfig config(Open(path));
        EXPECT_TRUE(config.CompactMode.value);
        EXPECT_TRUE(config.CompactMode.loaded);
        EXPECT_FALSE(config.WindowHeight.loaded);
        EXPECT_EQ(config.WindowHeight.value, -1);
        EXPECT_FALSE(config.Maximized.loaded);
        EXPECT_TRUE(config.Maximized.value);
        EXPECT_FALSE(config.AutoStart.loaded);
        EXPECT_TRUE(config.AutoStart.key.empty());
        EXPECT_TRUE(config.Save());
    }
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    const std::vector<std::string> lines = Lines(bytes);
    // The 48 keys of the table and Foo.
    ASSERT_EQ(lines.size(), 49u);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_LT(lines[i - 1].substr(0, lines[i - 1].find('=')), lines[i].substr(0, lines[i].find('=')));
    EXPECT_EQ(lines.front(), "AllOvrsTogether=0");
    EXPECT_EQ(lines.back(), "WindowWidth=-1");
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("CompactMode=1"));
    EXPECT_TRUE(has("Foo=bar"));
    EXPECT_TRUE(has("Maximized=1"));
    EXPECT_TRUE(has("WindowHeight=-1"));
    EXPECT_TRUE(has("Sensor="));
    EXPECT_TRUE(has("TypeOfTrail=-1"));
    EXPECT_EQ(bytes.find("comment"), std::string::npos);
    EXPECT_EQ(bytes.find('\n', 0), bytes.find("\r\n") + 1);
}

TEST(MvConfig, KeysAreComparedWithCase)
{
    TempDir dir;
    const std::string path = dir.file(".mirval");
    WriteBytes(path, "\xEF\xBB\xBF" "compactmode=1\nWindowWidth=-1\n");
    VMvConfig config(Open(path));
    EXPECT_FALSE(config.CompactMode.value);
    EXPECT_FALSE(config.CompactMode.loaded);
    EXPECT_TRUE(config.WindowWidth.loaded);
    EXPECT_EQ(config.WindowWidth.value, -1);
    EXPECT_FALSE(config.WindowHeight.loaded);
    EXPECT_EQ(config.WindowHeight.value, -1);
    // The lower-case key is a key of its own and is kept.
    config.Save();
    EXPECT_NE(ReadBytes(path).find("\r\ncompactmode=1\r\n"), std::string::npos);
}

TEST(MvConfig, TextsAndNumbersOfEachType)
{
    TempDir dir;
    const std::string path = dir.file(".mirval");
    WriteBytes(path, "Sensor = 10.0.0.5\nPacketFormat=7\nIndicateOvrs=x3\nRecv2=a\nRecv5=b\nINMFilePath=/data/ride 1.inm\n");
    LogCapture log;
    VMvConfig config(Open(path));
    EXPECT_EQ(config.Sensor.value, L"10.0.0.5");
    EXPECT_EQ(config.PacketFormat.value, 7);
    EXPECT_EQ(config.INMFilePath.value, L"/data/ride 1.inm");
    // A number that cannot be read keeps the default, counts as loaded and
    // says so.
    EXPECT_EQ(config.IndicateOvrs.value, 0);
    EXPECT_TRUE(config.IndicateOvrs.loaded);
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"IndicateOvrs"));
    EXPECT_EQ(config.GetReceivers(), (std::vector<std::wstring>{L"a", L"b"}));
    config.Recv2 = std::wstring();
    config.Recv1 = std::wstring(L"c");
    EXPECT_EQ(config.GetReceivers(), (std::vector<std::wstring>{L"c", L"b"}));
}

// A value that is no number for a number or a yes/no setting: loaded, the
// default kept, one warning; an empty value: an unknown key is written back
// as it was, a text setting reads empty and loaded, a number keeps its
// default and counts as loaded.
TEST(MvConfig, ValuesThatAreNoNumberAndEmptyValues)
{
    TempDir dir;
    const std::string path = dir.file(".mirval");
    WriteBytes(path, "Maximized=ja\nWindowWidth=breit\nTypeOfTrail=7\nCompactMode=1x\nFoo=\nSensor=\n"
                     "WindowHeight=\nRecv1=  \n");
    LogCapture log;
    {
        VMvConfig config(Open(path));
        struct Case {
            const VConfigItem<bool>* item;
            bool value;
        };
        // Maximized keeps its default of yes; "1x" reads its leading number.
        for (const Case& c : {Case{&config.Maximized, true}, Case{&config.CompactMode, true}}) {
            EXPECT_TRUE(c.item->loaded) << c.item->key;
            EXPECT_EQ(c.item->value, c.value) << c.item->key;
        }
        EXPECT_TRUE(config.WindowWidth.loaded);
        EXPECT_EQ(config.WindowWidth.value, -1);
        EXPECT_TRUE(config.WindowHeight.loaded);
        EXPECT_EQ(config.WindowHeight.value, -1);
        EXPECT_TRUE(config.TypeOfTrail.loaded);
        EXPECT_EQ(config.TypeOfTrail.value, 7);
        EXPECT_TRUE(config.Sensor.loaded);
        EXPECT_TRUE(config.Sensor.value.empty());
        EXPECT_TRUE(config.Recv1.loaded);
        EXPECT_TRUE(config.Recv1.value.empty());
        EXPECT_FALSE(config.Recv2.loaded);
        size_t warnings = 0;
        for (const std::wstring& t : log.TextsAtLevel(VLOG_WARN))
            warnings += t.find(L"не является числом") != std::wstring::npos;
        EXPECT_EQ(warnings, 3u);  // Maximized, WindowWidth, WindowHeight
        EXPECT_TRUE(log.Contains(VLOG_WARN, L"Maximized"));
        EXPECT_TRUE(config.Save());
    }
    const std::string bytes = ReadBytes(path);
    EXPECT_NE(bytes.find("\r\nFoo=\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nSensor=\r\n"), std::string::npos);
    const VMvConfig again(Open(path));
    EXPECT_TRUE(again.Sensor.loaded);
    EXPECT_TRUE(again.file->HasString(L"Foo"));
    EXPECT_TRUE(again.Maximized.value);
}

// A damaged file (a duplicate key here, a line without "=" below) is
// logged, gives the defaults, and is never replaced by a save.
TEST(MvConfig, DamagedFileIsKept)
{
    for (const std::string text : {"CompactMode=1\nCompactMode=0\nSensor=x\n", "CompactMode=1\nbroken line\n"}) {
        TempDir dir;
        const std::string path = dir.file(".mirval");
        WriteBytes(path, text);
        LogCapture log;
        VMvConfig config(Open(path));
        EXPECT_FALSE(config.CompactMode.value) << text;
        EXPECT_FALSE(config.CompactMode.loaded) << text;
        EXPECT_TRUE(config.Sensor.value.empty()) << text;
        EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Ошибка импорта файла")) << text;
        config.CompactMode = true;
        EXPECT_TRUE(config.Save());
        EXPECT_EQ(ReadBytes(path), text);
        EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Настройки программы не записаны")) << text;
    }
}

// A copy reads the same values and changes alone; neither a copy nor its
// destruction touches the file, which only Save writes.
TEST(MvConfig, CopiesAreTheirOwn)
{
    TempDir dir;
    const std::string path = dir.file(".mirval");
    WriteBytes(path, "Sensor=host1\n");
    VMvConfig shared(Open(path));
    {
        VMvConfig ride;
        ride = shared;
        EXPECT_EQ(ride.Sensor.value, L"host1");
        EXPECT_EQ(ride.file, shared.file);
        EXPECT_EQ(ride.currentDatabase, shared.currentDatabase);
        ride.Sensor = std::wstring(L"other");
        ride.AutoStart = true;
        EXPECT_EQ(shared.Sensor.value, L"host1");
    }
    EXPECT_EQ(shared.file->GetString(L"Sensor", L""), L"host1");
    EXPECT_EQ(ReadBytes(path), "Sensor=host1\n");
    shared.Save();
    EXPECT_NE(ReadBytes(path).find("Sensor=host1\r\n"), std::string::npos);
}

TEST(MvConfig, CurrentDatabase)
{
    TempDir dir;
    VMvConfig config;
    config.LoadDatabases(VFileName(dir.wfile(L".databases")));
    EXPECT_FALSE(config.currentDatabaseText.loaded);
    EXPECT_TRUE(config.currentDatabase->database.empty());

    VBaseListFile list(dir.wfile(L".databases"));
    VBaseListEntry entry;
    entry.name = L"Участок";
    entry.server = L"";
    entry.database = L"/data/track.fdb";
    list.Write(L"Database", entry.ToString());
    ASSERT_TRUE(list.Flush());
    config.LoadDatabases(VFileName(dir.wfile(L".databases")));
    EXPECT_TRUE(config.currentDatabaseText.loaded);
    EXPECT_EQ(config.currentDatabase->database, L"/data/track.fdb");
    EXPECT_EQ(config.currentDatabase->name, L"Участок");

    // A line that cannot be parsed: logged, an empty entry, no exception.
    list.Write(L"Database", L"only;two");
    ASSERT_TRUE(list.Flush());
    LogCapture log;
    EXPECT_NO_THROW(config.LoadDatabases(VFileName(dir.wfile(L".databases"))));
    EXPECT_TRUE(config.currentDatabase->database.empty());
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"не прочитана"));
}

TEST(MvConfig, ProcessWideSettingsLoadFromTheConfigurationFolder)
{
    const VFileName& folder = VAppFolders::Instance().GetConfigFolder();
    const VFileName file(folder, VMvConfig::kFileName);
    const std::wstring path = file.GetPath();
    WriteBytes(std::string(path.begin(), path.end()), "Sensor=10.1.1.1\n");
    EXPECT_THROW(VSingleton<VMvConfig>::CheckInitialized(), std::runtime_error);
    LoadProgramConfig();
    VMvConfig& config = VSingleton<VMvConfig>::CheckInitialized();
    EXPECT_EQ(config.Sensor.value, L"10.1.1.1");
    config.CompactMode = true;
    config.Save();
    EXPECT_NE(ReadBytes(std::string(path.begin(), path.end())).find("CompactMode=1\r\n"), std::string::npos);
}

}  // namespace

}  // namespace mvconfig_test
