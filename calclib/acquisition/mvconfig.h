#pragma once

// The program's own settings, kept in the file ".mirval" of the
// configuration folder: one "key=value" line per setting, UTF-8 with a
// byte-order mark, sorted by key, CR LF; keys are compared with case and
// keys the program does not know are kept.
//
// Each setting is a VConfigItem: its key, the file it came from, its value
// and whether the file had it. The process-wide object
// (VSingleton<VMvConfig>) is read and changed on the user-interface thread
// only; a ride takes a copy of it at start and reads that copy. Copies share
// the file's tree but never write to it: only Save stores the values into
// the tree and writes the file (under a temporary name, renamed into place).
//
// Errors: a missing or damaged file gives the defaults and a line in the
// log; nothing here throws on the contents of a file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/iniconfig.h"

class VBaseListEntry;
class VFileName;

// One setting of type bool, int32_t or std::wstring.
template <class T>
class VConfigItem {
public:
    std::wstring key;                   // empty: tied to no key, never read or stored
    std::shared_ptr<VIniConfig> file;   // may be null
    T value{};
    bool loaded = false;                // the file held the key as a text (also one that is no number)

    VConfigItem() = default;
    // The default, then the file's text of the key when there is one. A
    // number that cannot be read is logged, the default stays and the item
    // counts as loaded.
    VConfigItem(std::wstring key, T defaultValue, std::shared_ptr<VIniConfig> file);

    // Sets the value as the key's text in the file's tree ("0"/"1" for a
    // bool, decimal for a number); false without key or file. The file
    // itself is not written.
    bool Store() const;

    operator const T&() const { return value; }
    VConfigItem& operator=(const T& v)
    {
        value = v;
        return *this;
    }
};

extern template class VConfigItem<bool>;
extern template class VConfigItem<int32_t>;
extern template class VConfigItem<std::wstring>;

// The settings in the order of the settings table: X(name, type, default,
// keyed). The name is also the key; the one setting without key is the
// automatic-start flag of a ride started by the registration system.
#define MV_CONFIG_ITEMS(X)                      \
    X(CompactMode, bool, false, true)           \
    X(AllOvrsTogether, bool, false, true)       \
    X(ExpandedMode, bool, false, true)          \
    X(Maximized, bool, true, true)              \
    X(BuildRoutes, bool, false, true)           \
    X(BuildStations, bool, false, true)         \
    X(IndicateOptSwitches, bool, true, true)    \
    X(ConfirmCoord, bool, false, true)          \
    X(CommitStopRide, bool, true, true)         \
    X(DebugLogging, bool, true, true)           \
    X(PrintingGeometry, bool, false, true)      \
    X(PrintingExtra, bool, false, true)         \
    X(PrintingExtra2330, bool, false, true)     \
    X(SensorCoord, bool, true, true)            \
    X(ExtraChrouteKeepGoing, bool, true, true)  \
    X(StartFromButton, bool, true, true)        \
    X(ImmediateChroute, bool, false, true)      \
    X(ExpressBell, bool, false, true)           \
    X(RestrictionBell, bool, false, true)       \
    X(ControlMessages, bool, false, true)       \
    X(WindowWidth, int32_t, -1, true)           \
    X(WindowHeight, int32_t, -1, true)          \
    X(StartRideWinWidth, int32_t, -1, true)     \
    X(StartRideWinHeight, int32_t, -1, true)    \
    X(DataSource, int32_t, 0, true)             \
    X(LogSyncMessages, bool, false, true)       \
    X(ChrouteButton, int32_t, 1, true)          \
    X(PacketFormat, int32_t, 0, true)           \
    X(IndicateOvrs, int32_t, 0, true)           \
    X(TypeOfTrail, int32_t, -1, true)           \
    X(ChrouteWriteImmediately, bool, true, true) \
    X(StartKMS, bool, true, true)               \
    X(StartStation, bool, false, true)          \
    X(StartSwitch, bool, false, true)           \
    X(StartPicket, bool, false, true)           \
    X(StartBridge, bool, false, true)           \
    X(WaySelection, std::wstring, L"", true)    \
    X(INMFilePath, std::wstring, L"", true)     \
    X(MCHFilePath, std::wstring, L"", true)     \
    X(AutoStart, bool, false, false)            \
    X(AutoStartConfirmCoord, bool, true, true)  \
    X(ErrorMsgbox, bool, false, true)           \
    X(Recv1, std::wstring, L"", true)           \
    X(Recv2, std::wstring, L"", true)           \
    X(Recv3, std::wstring, L"", true)           \
    X(Recv4, std::wstring, L"", true)           \
    X(Recv5, std::wstring, L"", true)           \
    X(Recv6, std::wstring, L"", true)           \
    X(Sensor, std::wstring, L"", true)

struct VMvConfig {
    static constexpr const char* kClassName = "class VMvConfig";
    // The file name in the configuration folder.
    static constexpr const wchar_t* kFileName = L".mirval";

#define MV_CONFIG_MEMBER(NAME, TYPE, DEFAULT, KEYED) VConfigItem<TYPE> NAME;
    MV_CONFIG_ITEMS(MV_CONFIG_MEMBER)
#undef MV_CONFIG_MEMBER

    std::shared_ptr<VIniConfig> file;
    // The "Database" text of ".databases" (no key, no file); loaded when the
    // key was found.
    VConfigItem<std::wstring> currentDatabaseText;
    // Built from that text; shared, not copied, by copies of the settings.
    std::shared_ptr<VBaseListEntry> currentDatabase;

    // The defaults, tied to no file.
    VMvConfig();
    // Every keyed setting read from the file (which may be null).
    explicit VMvConfig(std::shared_ptr<VIniConfig> file);
    VMvConfig(const VMvConfig&) = default;
    VMvConfig& operator=(const VMvConfig&) = default;
    ~VMvConfig();

    // Stores every keyed setting into the file's tree and writes the file.
    // A file whose import failed is left as it is (and that is logged), so a
    // damaged file never loses settings to a save. True in every case.
    bool Save();
    // Reads "Database" of the known-bases file into the current-database
    // text when it is there, then builds the current database from the
    // text. A text that cannot be parsed is logged and gives an empty entry.
    void LoadDatabases(const VFileName& file);
    // Recv1 ... Recv6 that are not empty, in that order.
    std::vector<std::wstring> GetReceivers() const;
};

// Reads ".mirval" of the configuration folder into the process-wide
// settings, marks them initialised and loads the current database from
// ".databases" of the same folder.
void LoadProgramConfig();
