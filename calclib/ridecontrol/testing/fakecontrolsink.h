#pragma once

// Stand-ins for the two ends of the control-message receiver: a sink that
// keeps the events it is given in order (safe to read from another thread
// while the receiver posts), and a UDP sender of datagrams to 127.0.0.1.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "calclib/ridecontrol/commandthread.h"

namespace testing_support {

struct ControlEvent {
    enum Kind { Info, Error, Packet };
    Kind kind;
    std::wstring text;

    bool operator==(const ControlEvent&) const = default;
};

class FakeControlSink : public VControlEventSink {
public:
    void PostInfo(const std::wstring& text) override { Add(ControlEvent::Info, text); }
    void PostError(const std::wstring& text) override { Add(ControlEvent::Error, text); }
    void PostPacket(const std::wstring& text) override;

    std::vector<ControlEvent> GetEvents() const;
    size_t GetCount() const;
    // A packet of this text throws std::runtime_error from PostPacket, as a
    // fault behind the sink would.
    void ThrowOnPacket(const std::wstring& text);

private:
    void Add(ControlEvent::Kind kind, const std::wstring& text);

    mutable std::mutex mutex_;
    std::vector<ControlEvent> events_;
    std::wstring throwOn_;
    bool throwing_ = false;
};

// A UDP socket of its own that sends datagrams to 127.0.0.1 at the port.
class ControlDatagramSender {
public:
    explicit ControlDatagramSender(uint16_t port);
    ~ControlDatagramSender();
    ControlDatagramSender(const ControlDatagramSender&) = delete;
    ControlDatagramSender& operator=(const ControlDatagramSender&) = delete;

    void Send(const std::string& bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A UDP port of 127.0.0.1 held bound for the life of the object.
class BoundUdpPort {
public:
    BoundUdpPort();
    ~BoundUdpPort();
    uint16_t GetPort() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
