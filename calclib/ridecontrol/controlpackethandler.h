#pragma once

// The window's handling of one control packet: the packet is read (see
// controlpacket.h), its log records are written, and only a packet that is
// accepted changes anything: the decoding options "INSTRUCTION" and
// "PASSPORT", then the automatic stop or start. Runs on the window's thread,
// which alone changes the option sets; a running ride reads its own copy.
//
// Errors: nothing escapes; a failure of the option set is logged.

#include <string>

class VAutomaticRideControl;
class VOptionSet;
struct VMvConfig;

class VControlPacketHandler {
public:
    // config: the program settings, copied for each packet and never
    // changed; decodingOptions: the process's decoding option set.
    VControlPacketHandler(const VMvConfig& config, VOptionSet& decodingOptions, VAutomaticRideControl& control);

    void OnControlPacket(const std::wstring& text);

private:
    const VMvConfig& config_;
    VOptionSet& decodingOptions_;
    VAutomaticRideControl& control_;
};
