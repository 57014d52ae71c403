// The control-message receiver's handling of one datagram, on any bytes:
// nothing is thrown, a datagram posts at most one event, a datagram whose
// text differs from the last and passes the check posts its packet event
// (one that fails posts its error event only while the log takes its
// lines), the same datagram again posts nothing, and a packet event goes
// only with a packet that passes the check.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/encoding.h"
#include "calclib/ridecontrol/commandthread.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace controldatagram_fuzz {

struct CountingSink : VControlEventSink {
    void PostInfo(const std::wstring&) override { ++events; }
    void PostError(const std::wstring&) override { ++events; }
    void PostPacket(const std::wstring&) override
    {
        ++events;
        ++packets;
    }
    size_t events = 0;
    size_t packets = 0;
};

}  // namespace controldatagram_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace controldatagram_fuzz;
    fuzz_support::KeepLogSmall();
    static CountingSink sink;
    static VControlPacketFilter filter(sink);
    static std::wstring last;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring text = Utf8ToWString(std::string(bytes.substr(0, kControlDatagramSize)));

    const size_t events = sink.events, packets = sink.packets;
    filter.Take(bytes);
    const bool fresh = text != last;
    Require(sink.events <= events + (fresh ? 1 : 0), "at most one event for a new text, none for a repeat");
    std::vector<std::wstring> findings;
    const bool valid = command_thread::CheckPacket(text, findings);
    Require(valid == findings.empty(), "a packet fails with its findings");
    Require(sink.packets == packets + (fresh && valid ? 1 : 0), "a packet event for each new valid packet only");
    last = text;

    const size_t afterFirst = sink.events;
    filter.Take(bytes);
    Require(sink.events == afterFirst, "the same datagram again posts nothing");
    return 0;
}
