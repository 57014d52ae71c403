/*
 * Tests the setup settings. FindSetupProblem validates the receiver addresses and the source name
 * in VSetupSettings, and ReadSetupSettings and StoreSetupSettings move the settings to and from a
 * VMvConfig backed by an ini file in a temporary folder. The store tests check four things: the
 * log records written while saving, that keys outside the settings survive, that every field
 * reaches its key and reads back from a newly opened config, and that a write cut short by a size
 * limit leaves the old file in place.
 */
#include "mv/core/setupsettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/encoding.h"
#include "baselib/iniconfig.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/mvconfig.h"

namespace setupsettings_test {

using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

// A receiver takes only an empty string or four dot-separated numbers from 0 to 255, with no other
// text or spaces; the source may also be a host name, but without blanks or tabs. A refusal quotes
// the text and names the field it came from.
TEST(SetupProblem, ReceiversMustBeNumericIpv4AndTheSourceWithoutBlanks)
{
    struct Case {
        int receiver;  // 1-6; 0: the source
        const wchar_t* text;
        bool accepted;
    };
    const Case cases[] = {
        {2, L"", true},
        {2, L"192.168.1.30", true},
        {2, L"255.255.255.255", true},
        {2, L"192.168.1.300", false},
        {2, L"10.0.0.1 x", false},
        {2, L" 10.0.0.1", false},
        {2, L"10.0.0", false},
        {2, L"receiver.local", false},
        {1, L"10.0.0.1.", false},
        {6, L"1O.0.0.1", false},
        {0, L"", true},
        {0, L"192.168.0.10", true},
        {0, L"pevm1.local", true},
        {0, L"pevm 1", false},
        {0, L"pevm1\t", false},
    };
    for (const Case& c : cases) {
        VSetupSettings s;
        if (c.receiver == 0)
            s.sensor = c.text;
        else
            s.receivers[c.receiver - 1] = c.text;
        const std::wstring problem = FindSetupProblem(s);
        EXPECT_EQ(problem.empty(), c.accepted) << c.receiver << " " << WStringToUtf8(c.text);
        if (!c.accepted) {
            EXPECT_NE(problem.find(std::wstring(L"\"") + c.text + L"\""), std::wstring::npos) << WStringToUtf8(problem);
            EXPECT_NE(problem.find(c.receiver == 0 ? std::wstring(L"источника")
                                                   : L"приёмника " + std::to_wstring(c.receiver)),
                      std::wstring::npos)
                << WStringToUtf8(problem);
        }
    }
}

TEST(SetupProblem, TheFirstProblemIsNamed)
{
    VSetupSettings s;
    s.sensor = L"a b";
    s.receivers[4] = L"1.2.3.4.5";
    s.receivers[2] = L"300.1.1.1";
    // Only one problem is reported: receivers are checked in order before the source, so clearing
    // receiver 3 moves the report to receiver 5 and then to the source.
    EXPECT_NE(FindSetupProblem(s).find(L"приёмника 3"), std::wstring::npos);
    s.receivers[2].clear();
    EXPECT_NE(FindSetupProblem(s).find(L"приёмника 5"), std::wstring::npos);
    s.receivers[4].clear();
    EXPECT_NE(FindSetupProblem(s).find(L"источника"), std::wstring::npos);
}

// A configuration read from a ".mirval" of a temporary folder.
class SetupStore : public ::testing::Test {
protected:
    SetupStore()
    {
        path_ = dir_.file(".mirval");
        // The file starts with a UTF-8 BOM and holds one key the settings use and one they don't,
        // so the tests can see which lines a store keeps.
        testing_support::WriteBytes(path_, "\xEF\xBB\xBF" "CompactMode=1\r\nRecv1=10.1.1.1\r\nSomethingElse=kept\r\n");
        config_ = VMvConfig(std::make_shared<VIniConfig>(StringToWString(path_)));
    }

    TempDir dir_;
    std::string path_;
    VMvConfig config_;
};

TEST_F(SetupStore, UnchangedSettingsRewriteTheWholeFileBetweenThreeRecords)
{
    // Only level 4 records about MV settings are kept; even an unchanged store rewrites the file
    // and logs these three records in this order.
    LogCapture log;
    StoreSetupSettings(ReadSetupSettings(config_), config_);
    std::vector<std::wstring> ours;
    for (const std::wstring& t : log.TextsAtLevel(4))
        if (t.find(L"настроек MV") != std::wstring::npos || t.find(L"Настройки MV") != std::wstring::npos)
            ours.push_back(t);
    EXPECT_EQ(ours, (std::vector<std::wstring>{L"Обновление настроек MV", L"Запись настроек MV в файл",
                                               L"Настройки MV сохранены"}));
    // Keys missing from the file are written with the values that were read, such as
    // ExpandedMode=0 and an empty Sensor.
    const std::string bytes = ReadBytes(path_);
    // Every setting the dialog edits is written, the others kept.
    for (const char* line : {"CompactMode=1\r\n", "ExpandedMode=0\r\n", "Recv1=10.1.1.1\r\n", "Recv2=\r\n",
                             "Sensor=\r\n", "ChrouteButton=1\r\n", "StartKMS=1\r\n", "SomethingElse=kept\r\n"})
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
}

TEST_F(SetupStore, EveryValueReachesItsKey)
{
    // Each field is set away from its read value.
    VSetupSettings s = ReadSetupSettings(config_);
    s.expandedMode = true;
    s.compactMode = false;
    s.buildRoutes = true;
    s.immediateChroute = true;
    s.indicateOptSwitches = false;
    s.commitStopRide = false;
    s.logSyncMessages = true;
    s.expressBell = true;
    s.restrictionBell = true;
    s.errorMsgbox = true;
    s.controlMessages = true;
    s.autoStartConfirmCoord = false;
    s.startKms = false;
    s.startStation = true;
    s.startSwitch = true;
    s.startPicket = true;
    s.startBridge = true;
    s.chrouteButton = 4;
    s.indicateOvrs = 3;
    s.packetFormat = 1;
    s.sensor = L"pevm1";
    s.receivers = {L"", L"10.0.0.2", L"10.0.0.3", L"10.0.0.4", L"10.0.0.5", L"10.0.0.6"};
    StoreSetupSettings(s, config_);

    // What the next start reads.
    const VMvConfig next(std::make_shared<VIniConfig>(StringToWString(path_)));
    const VSetupSettings r = ReadSetupSettings(next);
    EXPECT_TRUE(r.expandedMode && !r.compactMode && r.buildRoutes && r.immediateChroute && !r.indicateOptSwitches &&
                !r.commitStopRide && r.logSyncMessages && r.expressBell && r.restrictionBell && r.errorMsgbox &&
                r.controlMessages && !r.autoStartConfirmCoord && !r.startKms && r.startStation && r.startSwitch &&
                r.startPicket && r.startBridge);
    EXPECT_EQ(r.chrouteButton, 4);
    EXPECT_EQ(r.indicateOvrs, 3);
    EXPECT_EQ(r.packetFormat, 1);
    EXPECT_EQ(r.sensor, L"pevm1");
    EXPECT_EQ(r.receivers, s.receivers);
    // An empty receiver is written as a key with an empty value rather than left out.
    EXPECT_NE(ReadBytes(path_).find("Recv1=\r\n"), std::string::npos);
}

TEST_F(SetupStore, FileThatCannotBeWrittenWholeKeepsTheOldOne)
{
    const std::string before = ReadBytes(path_);
    VSetupSettings s = ReadSetupSettings(config_);
    s.sensor = L"pevm1";
    LogCapture log;
    {
        // Writes are capped at the current file size inside this scope, and the stored file would
        // be longer, so it cannot be written whole.
        testing_support::FileSizeLimit limit(before.size());
        ASSERT_TRUE(limit.IsSet());
        StoreSetupSettings(s, config_);
    }
    // The file is unchanged byte for byte, and a record at level 1 reports the failure.
    EXPECT_EQ(ReadBytes(path_), before);
    EXPECT_TRUE(log.Contains(1, L"Настройки программы не записаны в файл"));
}

}  // namespace

}  // namespace setupsettings_test
