#include "calclib/ridecontrol/controlpackethandler.h"

#include <exception>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/options/optionset.h"
#include "calclib/ridecontrol/automaticridecontrol.h"
#include "calclib/ridecontrol/controlpacket.h"

VControlPacketHandler::VControlPacketHandler(const VMvConfig& config, VOptionSet& decodingOptions,
                                             VAutomaticRideControl& control)
    : config_(config), decodingOptions_(decodingOptions), control_(control)
{
}

void VControlPacketHandler::OnControlPacket(const std::wstring& text)
{
    try {
        const std::wstring current = decodingOptions_.GetOption(L"INSTRUCTION").GetValue();
        VControlPacket packet = ParseControlPacket(text, config_, current);
        for (const VControlLogLine& line : packet.log)
            VLog::Instance().Write(VLogRecord(line.text, line.level));
        if (!packet.IsAccepted())
            return;
        if (packet.instruction)
            decodingOptions_.GetOption(L"INSTRUCTION").SetValue(*packet.instruction);
        if (packet.passport)
            decodingOptions_.GetOption(L"PASSPORT").SetValue(*packet.passport);
        if (packet.decision == VControlDecision::kStop)
            control_.Stop(*packet.ride);
        else
            control_.Start(packet.ride, packet.databaseId, packet.rideId);
    } catch (const std::exception& e) {
        VLog::Instance().Write(
            VLogRecord(L"Ошибка обработки управляющей посылки: " + CStringToWString(e.what()), VLOG_ERROR));
    }
}
