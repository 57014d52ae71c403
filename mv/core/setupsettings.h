#pragma once

// The program settings that the settings dialog edits, as plain values: read
// from the program configuration when the dialog is built, checked after
// every change, and stored back and saved when the operator presses OK.
//
// The addresses are checked because the program can use nothing else: the
// coordinate exchange packets go only to numeric IPv4 receivers, and the
// measuring computer's address is a host name or address without blanks. A
// mistyped receiver would otherwise be stored and then skipped at every ride
// without a word.

#include <array>
#include <cstdint>
#include <string>

struct VMvConfig;

struct VSetupSettings {
    bool expandedMode = false;
    bool compactMode = false;
    bool buildRoutes = false;
    bool immediateChroute = false;
    bool indicateOptSwitches = false;
    bool commitStopRide = false;
    bool logSyncMessages = false;
    bool expressBell = false;
    bool restrictionBell = false;
    bool errorMsgbox = false;
    bool controlMessages = false;
    bool autoStartConfirmCoord = false;
    bool startKms = false;
    bool startStation = false;
    bool startSwitch = false;
    bool startPicket = false;
    bool startBridge = false;
    int32_t chrouteButton = 0;  // 0-4
    int32_t indicateOvrs = 0;   // 0-4
    int32_t packetFormat = 0;   // 0-1
    std::wstring sensor;
    std::array<std::wstring, 6> receivers;  // Recv1 ... Recv6
};

VSetupSettings ReadSetupSettings(const VMvConfig& config);

// The first problem of the settings, or an empty text when there is none:
// each receiver in turn must be empty or a numeric IPv4 address, then the
// source must be empty or hold no blank.
std::wstring FindSetupProblem(const VSetupSettings& settings);

// Stores the settings into the configuration and saves its file (whole,
// under a temporary name), between the three debug records "Обновление
// настроек MV", "Запись настроек MV в файл", "Настройки MV сохранены".
void StoreSetupSettings(const VSetupSettings& settings, VMvConfig& config);
