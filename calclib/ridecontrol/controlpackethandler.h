#pragma once

// The window's handling of one control packet: the packet is read (see
// controlpacket.h), its log records are written, and only a packet that is
// accepted does anything: the automatic stop, or the automatic start of a
// ride that carries the packet's "INSTRUCTION" and "PASSPORT" in its
// description, so that its own copy of the decoding options takes them. The
// process's option sets stay as the operator set them, and the next ride
// runs by them unless its own packet says otherwise. Runs on the window's
// thread.
//
// Errors: nothing escapes; a failure of the option set is logged.

#include <string>

class VAutomaticRideControl;
class VDetectOptions;
struct VMvConfig;

class VControlPacketHandler {
public:
    // config: the program settings, copied for each packet and never
    // changed; options: the operator's decoding options, owned by the
    // window, that the next ride's own copy is made from (only read, for the
    // instruction in force when a packet names none).
    VControlPacketHandler(const VMvConfig& config, const VDetectOptions& options, VAutomaticRideControl& control);

    void OnControlPacket(const std::wstring& text);

private:
    const VMvConfig& config_;
    const VDetectOptions& options_;
    VAutomaticRideControl& control_;
};
