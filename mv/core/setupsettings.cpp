/*
 * Moves the settings dialog's values between the program configuration and a plain record, and
 * checks them in between. ReadSetupSettings copies each configuration field into the record, with
 * Recv1 to Recv6 becoming receivers 0 to 5. StoreSetupSettings copies them back with the same
 * pairing and then saves the configuration, logging before, during and after. FindSetupProblem
 * depends on neither and reports only the first fault it meets.
 */
#include "mv/core/setupsettings.h"

#include <algorithm>
#include <cwctype>

#include "baselib/log.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/ridecontrol/exchangesender.h"

namespace {

// Each record goes to the shared log instance at debug level.
void LogDebug(const wchar_t* text) { VLog::Instance().Write(VLogRecord(std::wstring(text), VLOG_DEBUG)); }

}  // namespace

VSetupSettings ReadSetupSettings(const VMvConfig& config)
{
    VSetupSettings s;
    s.expandedMode = config.ExpandedMode;
    s.compactMode = config.CompactMode;
    s.buildRoutes = config.BuildRoutes;
    s.immediateChroute = config.ImmediateChroute;
    s.indicateOptSwitches = config.IndicateOptSwitches;
    s.commitStopRide = config.CommitStopRide;
    s.logSyncMessages = config.LogSyncMessages;
    s.expressBell = config.ExpressBell;
    s.restrictionBell = config.RestrictionBell;
    s.errorMsgbox = config.ErrorMsgbox;
    s.controlMessages = config.ControlMessages;
    s.autoStartConfirmCoord = config.AutoStartConfirmCoord;
    s.startKms = config.StartKMS;
    s.startStation = config.StartStation;
    s.startSwitch = config.StartSwitch;
    s.startPicket = config.StartPicket;
    s.startBridge = config.StartBridge;
    s.chrouteButton = config.ChrouteButton;
    s.indicateOvrs = config.IndicateOvrs;
    s.packetFormat = config.PacketFormat;
    s.sensor = config.Sensor;
    s.receivers = {config.Recv1, config.Recv2, config.Recv3, config.Recv4, config.Recv5, config.Recv6};
    return s;
}

std::wstring FindSetupProblem(const VSetupSettings& settings)
{
    // Receivers are checked in order and the first bad one is reported, numbered from 1 to match
    // Recv1 to Recv6.
    for (std::size_t i = 0; i < settings.receivers.size(); ++i) {
        const std::wstring& address = settings.receivers[i];
        // An empty receiver is allowed; only a non-empty one must be a numeric IPv4 address.
        if (!address.empty() && !IsNumericIpv4Address(address))
            return L"IP-адрес приёмника " + std::to_wstring(i + 1) + L" указан неверно: \"" + address +
                   L"\" (нужен адрес вида 192.168.1.10 или пустое поле)";
    }
    const std::wstring& sensor = settings.sensor;
    // An empty source passes, but a blank or control character anywhere in it is refused.
    if (std::any_of(sensor.begin(), sensor.end(), [](wchar_t c) { return std::iswspace(c) || std::iswcntrl(c); }))
        return L"IP-адрес источника не должен содержать пробелов: \"" + sensor + L"\"";
    return std::wstring();
}

void StoreSetupSettings(const VSetupSettings& s, VMvConfig& config)
{
    LogDebug(L"Обновление настроек MV");
    config.ExpandedMode = s.expandedMode;
    config.CompactMode = s.compactMode;
    config.BuildRoutes = s.buildRoutes;
    config.IndicateOptSwitches = s.indicateOptSwitches;
    config.CommitStopRide = s.commitStopRide;
    config.LogSyncMessages = s.logSyncMessages;
    config.StartKMS = s.startKms;
    config.StartStation = s.startStation;
    config.StartSwitch = s.startSwitch;
    config.StartPicket = s.startPicket;
    config.StartBridge = s.startBridge;
    config.ChrouteButton = s.chrouteButton;
    config.PacketFormat = s.packetFormat;
    config.ImmediateChroute = s.immediateChroute;
    config.ExpressBell = s.expressBell;
    config.RestrictionBell = s.restrictionBell;
    config.ControlMessages = s.controlMessages;
    config.IndicateOvrs = s.indicateOvrs;
    config.AutoStartConfirmCoord = s.autoStartConfirmCoord;
    config.ErrorMsgbox = s.errorMsgbox;
    config.Recv1 = s.receivers[0];
    config.Recv2 = s.receivers[1];
    config.Recv3 = s.receivers[2];
    config.Recv4 = s.receivers[3];
    config.Recv5 = s.receivers[4];
    config.Recv6 = s.receivers[5];
    config.Sensor = s.sensor;
    LogDebug(L"Запись настроек MV в файл");
    // Save runs only after every field is assigned, so the file gets the whole record; the last
    // log record follows its return.
    config.Save();
    LogDebug(L"Настройки MV сохранены");
}
