// The reading of control packets of the registration system on any bytes,
// shared by the XML and the JSON target. The bytes are decoded as the
// receiver decodes a datagram and read twice: as the window gets the text,
// and imported in the target's form whatever its first character, so that
// every tree the importer makes reaches the field readers. For any input:
// nothing is thrown, the settings given are not changed, the decision agrees
// with the completeness, a refused packet says why, the options a packet
// sets are among their texts, and the route never has more sections than
// the text has characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/ridecontrol/controlpacket.h"
#include "dblib/baselist.h"
#include "fuzz_support.h"

namespace controlpacket_fuzz {

using fuzz_support::Require;

inline const VMvConfig& Settings()
{
    static const VMvConfig* const config = [] {
        auto* c = new VMvConfig;
        c->currentDatabaseText = L"Текущая;;/data/cur.fdb;/rides";
        c->currentDatabase = std::make_shared<VBaseListEntry>(c->currentDatabaseText.value);
        return c;
    }();
    return *config;
}

inline bool SameSettings(const VMvConfig& a, const VMvConfig& b)
{
    bool same = true;
#define MV_SAME_ITEM(NAME, TYPE, DEFAULT, KEYED) same = same && a.NAME.value == b.NAME.value;
    MV_CONFIG_ITEMS(MV_SAME_ITEM)
#undef MV_SAME_ITEM
    return same && a.currentDatabaseText.value == b.currentDatabaseText.value &&
           a.currentDatabase->ToString() == b.currentDatabase->ToString();
}

inline void Check(const VControlPacket& packet, const std::wstring& text)
{
    Require(packet.ride != nullptr, "a ride description");
    Require(packet.IsAccepted() == (packet.decision == VControlDecision::kStop ||
                                    packet.decision == VControlDecision::kStart),
            "accepted is stop or start");
    if (packet.IsAccepted()) {
        Require(packet.complete, "an accepted packet is complete");
        Require((packet.decision == VControlDecision::kStop) == (packet.command == 0), "stop is command 0");
    } else {
        Require(!packet.log.empty() && packet.log.back().level == VLOG_ERROR, "a refused packet says why");
    }
    if (packet.instruction)
        Require(*packet.instruction == kInstructionCdi436 || *packet.instruction == kInstructionCp515 ||
                    *packet.instruction == kInstructionCp617,
                "an instruction of the three");
    Require(packet.ride->route.size() <= text.size() / 2 + 1, "no more sections than the text holds");
    for (const auto& line : packet.log)
        Require(line.level >= VLOG_ERROR && line.level <= VLOG_DEBUG, "a log level");
}

inline void Run(const uint8_t* data, size_t size, bool xml)
{
    fuzz_support::KeepLogSmall();
    const VMvConfig before = Settings();
    const std::wstring text = Utf8ToWString(std::string(reinterpret_cast<const char*>(data), size));
    const std::wstring current = L"ЦП-617";

    Check(ParseControlPacket(text, Settings(), current), text);

    VDataTree tree;
    if (xml ? tree.ImportXml(text) : tree.ImportJson(text))
        Check(ReadControlTree(tree, Settings(), current), text);

    Require(SameSettings(before, Settings()), "the settings given are not changed");
}

}  // namespace controlpacket_fuzz
