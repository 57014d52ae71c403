#pragma once

// A loopback TCP server for the fakes of the servers on the car: it listens
// on 127.0.0.1 at a port the system picks, serves every connection from a
// thread of its own, reads requests of a fixed size one after the other and
// sends each the reply its responder gives (called on the server's thread).
// A reply may come in two pieces with a pause between them, close the
// connection after its bytes, or be nothing at all (the server stays
// silent and reads on).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace testing_support {

struct ScriptedReply {
    std::string bytes;
    bool close = false;
    // With a delay, the first `split` bytes go at once and the rest after it.
    size_t split = 0;
    int delayMs = 0;
};

class ScriptedTcpServer {
public:
    using Responder = std::function<ScriptedReply(const std::string& request)>;

    ScriptedTcpServer(size_t requestSize, Responder responder);
    ~ScriptedTcpServer();
    ScriptedTcpServer(const ScriptedTcpServer&) = delete;
    ScriptedTcpServer& operator=(const ScriptedTcpServer&) = delete;

    uint16_t GetPort() const;
    int GetConnectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The little-endian bytes of a 32-bit count.
std::string Le32Bytes(uint32_t value);

}  // namespace testing_support
