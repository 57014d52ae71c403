#pragma once

// The window's handling of one control packet: the packet is read (see
// controlpacket.h), its log records are written, and only a packet that is
// accepted changes anything: the process's decoding options "INSTRUCTION"
// and "PASSPORT", published before the automatic stop or start, so that the
// ride it starts takes them with its snapshot of the options. Runs on the
// window's thread, which alone changes the option sets; a running ride reads
// its own copy.
//
// Errors: nothing escapes; a failure of the option set is logged.

#include <string>

class VAutomaticRideControl;
struct VMvConfig;

class VControlPacketHandler {
public:
    // config: the program settings, copied for each packet and never
    // changed.
    VControlPacketHandler(const VMvConfig& config, VAutomaticRideControl& control);

    void OnControlPacket(const std::wstring& text);

private:
    const VMvConfig& config_;
    VAutomaticRideControl& control_;
};
