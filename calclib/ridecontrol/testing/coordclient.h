#pragma once

// A fake coordinate client: one TCP connection to the server on 127.0.0.1
// (from a local address of its own choice, such as 127.0.0.2), requests
// sent one by one or pipelined, answers read at their exact sizes. Every
// wait is bounded; a client belongs to one thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The bytes of the three requests. CXQUEST2's 44 unread bytes are 0x55.
std::string CoordRequestI(uint32_t dpp);
std::string CoordRequestJ(uint32_t dpp, float offset);
std::string CoordRequest2(uint32_t dpp, float offset, int32_t selector);
// The size of the answer to a request: 1024 for the new form, else 313.
size_t CoordAnswerSizeFor(const std::string& request);

// Looks at the condition every millisecond until it holds or the time is up;
// true when it held.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

class VFakeCoordClient {
public:
    // Connects to 127.0.0.1 at the port, bound to the local address when one
    // is given; waits up to the time. Connected() tells whether it has.
    explicit VFakeCoordClient(uint16_t port, const std::string& localAddress = "", int timeoutMs = 5000);
    ~VFakeCoordClient();
    VFakeCoordClient(const VFakeCoordClient&) = delete;
    VFakeCoordClient& operator=(const VFakeCoordClient&) = delete;

    bool Connected() const;
    // Writes all the bytes; false when the connection is gone or the time
    // is up.
    bool Send(const std::string& bytes, int timeoutMs = 5000);
    // Exactly size bytes, or nothing when they do not come in time or the
    // connection ends first.
    std::optional<std::string> Read(size_t size, int timeoutMs = 5000);
    // One request and its whole answer.
    std::optional<std::string> Ask(const std::string& request, int timeoutMs = 5000);
    // The requests written at once, then their answers in order; as many
    // answers as arrived whole in time.
    std::vector<std::string> AskPipelined(const std::vector<std::string>& requests, int timeoutMs = 5000);
    // True when the server closes the connection within the time without
    // sending anything more.
    bool WaitForClose(int timeoutMs = 5000);
    // Closes the connection (the server reads the end of the stream).
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
