#include "calclib/ridecontrol/controlpackethandler.h"

#include <exception>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/options/detectoptions.h"
#include "calclib/ridecontrol/automaticridecontrol.h"
#include "calclib/ridecontrol/controlpacket.h"

VControlPacketHandler::VControlPacketHandler(const VMvConfig& config, VAutomaticRideControl& control)
    : config_(config), control_(control)
{
}

void VControlPacketHandler::OnControlPacket(const std::wstring& text)
{
    try {
        VDetectOptions& options = VSingleton<VDetectOptions>::Instance();
        const std::wstring current = options.GetOption(L"INSTRUCTION").GetValue();
        VControlPacket packet = ParseControlPacket(text, config_, current);
        for (const VControlLogLine& line : packet.log)
            VLog::Instance().Write(VLogRecord(line.text, line.level));
        if (!packet.IsAccepted())
            return;
        if (packet.instruction)
            options.GetOption(L"INSTRUCTION").SetValue(*packet.instruction);
        if (packet.passport)
            options.GetOption(L"PASSPORT").SetValue(*packet.passport);
        // A ride reads the published snapshot, never the live set: the ride
        // this packet starts (or the part it changes to) runs by them.
        if (packet.instruction || packet.passport)
            VSingleton<VDetectOptions>::Publish();
        if (packet.decision == VControlDecision::kStop)
            control_.Stop(*packet.ride);
        else
            control_.Start(packet.ride, packet.databaseId, packet.rideId);
    } catch (const std::exception& e) {
        VLog::Instance().Write(
            VLogRecord(L"Ошибка обработки управляющей посылки: " + CStringToWString(e.what()), VLOG_ERROR));
    }
}
