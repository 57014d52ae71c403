#include "calclib/ridecontrol/controlpackethandler.h"

#include <exception>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/options/detectoptions.h"
#include "calclib/ridecontrol/automaticridecontrol.h"
#include "calclib/ridecontrol/controlpacket.h"

VControlPacketHandler::VControlPacketHandler(const VMvConfig& config, const VDetectOptions& options,
                                             VAutomaticRideControl& control)
    : config_(config), options_(options), control_(control)
{
}

void VControlPacketHandler::OnControlPacket(const std::wstring& text)
{
    try {
        // Read on the window's thread that owns the options; a packet never
        // writes them.
        VControlPacket packet = ParseControlPacket(text, config_, options_.GetOption(L"INSTRUCTION").GetValue());
        for (const VControlLogLine& line : packet.log)
            VLog::Instance().Write(VLogRecord(line.text, line.level));
        if (!packet.IsAccepted())
            return;
        if (packet.decision == VControlDecision::kStop) {
            control_.Stop(*packet.ride);
            return;
        }
        // The ride the packet starts (or the section it hands a running
        // ride) runs by the packet's instruction and zero-line source in its
        // own copy of the options.
        packet.ride->detectChoice.instruction = packet.instruction;
        packet.ride->detectChoice.passport = packet.passport;
        control_.Start(packet.ride, packet.databaseId, packet.rideId);
    } catch (const std::exception& e) {
        VLog::Instance().Write(
            VLogRecord(L"Ошибка обработки управляющей посылки: " + CStringToWString(e.what()), VLOG_ERROR));
    }
}
