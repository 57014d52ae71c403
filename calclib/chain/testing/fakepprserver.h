#pragma once

// A stand-in for the rail-profile unit's data server on 127.0.0.1 at a port
// the system picks, served by a thread of its own. Each query code answers
// as scripted; a code without a script answers with kDefaultRows values,
// element k being DefaultValue(code, k), so a test can tell which code fed
// which slot. Every query received is kept.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "calclib/chain/testing/scriptedserver.h"

namespace testing_support {

// An answer: the bytes sent back, then the connection closed or kept.
// Empty bytes and a kept connection: the server stays silent. With a delay,
// the bytes are sent in two pieces: the first `split` bytes at once, the
// rest after the delay.
using PprAnswer = ScriptedReply;

// A well-formed answer carrying the values (4 bytes each).
PprAnswer PprValues(const std::vector<float>& values);
PprAnswer PprWords(const std::vector<uint32_t>& values);
// The byte count alone, then the given bytes (fewer or more than it says).
PprAnswer PprRaw(uint32_t announced, const std::string& bytes = {}, bool close = false);
// Sends nothing and keeps the connection.
PprAnswer PprSilent();
// The answer with its first `split` bytes sent at once and the rest after
// the delay.
PprAnswer PprInPieces(PprAnswer answer, size_t split, int delayMs);

// Bytes of an answer header and its values (the fuzz seeds use it too).
std::string EncodePprAnswer(const std::vector<uint32_t>& words);

struct PprQuery {
    uint16_t code = 0;
    uint32_t fileCode = 0;
    uint16_t value = 0;

    bool operator==(const PprQuery&) const = default;
};

class FakePprServer {
public:
    static constexpr uint32_t kDefaultRows = 8;
    static float DefaultValue(uint16_t code, uint32_t row) { return static_cast<float>(code * 1000 + row); }

    FakePprServer();
    ~FakePprServer();
    FakePprServer(const FakePprServer&) = delete;
    FakePprServer& operator=(const FakePprServer&) = delete;

    uint16_t GetPort() const;
    // Points PPR_SERVER_ADDRESS and PPR_SERVER_PORT of the calculation
    // options at this server.
    void UseInOptions() const;

    // The answer to every later query of the code (of any file).
    void SetAnswer(uint16_t code, PprAnswer answer);
    // The answer to the queries of the code for one file; before the code's own.
    void SetAnswer(uint16_t code, uint32_t fileCode, PprAnswer answer);

    std::vector<PprQuery> GetQueries() const;
    int GetConnectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A port of 127.0.0.1 where nothing listens (a server's, after it stopped).
uint16_t GetClosedPort();

}  // namespace testing_support
