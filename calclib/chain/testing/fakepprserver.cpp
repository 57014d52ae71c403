/*
 * Serves scripted answers to 8-byte queries over a TCP server on its own thread. Record decodes
 * each query and logs it. It then picks a reply from the script for that code and file, else the
 * script for the code, else default values. The builder functions compose replies from a
 * byte-count header and words, or from raw bytes. The test thread's SetAnswer and GetQueries calls
 * and the server thread's Record share the maps and the log under one mutex.
 */
#include "calclib/chain/testing/fakepprserver.h"

// Boost 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <algorithm>
#include <cstring>

#include "calclib/chain/testing/chaintesting.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace testing_support {

namespace {

uint32_t FloatBits(float f)
{
    uint32_t w = 0;
    // Copies the float's bits unchanged, so a value decodes back to the same float.
    std::memcpy(&w, &f, 4);
    return w;
}

}  // namespace

std::string EncodePprAnswer(const std::vector<uint32_t>& words)
{
    // The header counts bytes, not words: three words give 12, and then 12 bytes follow.
    std::string bytes = Le32Bytes(static_cast<uint32_t>(words.size() * 4));
    for (uint32_t w : words)
        bytes += Le32Bytes(w);
    return bytes;
}

PprAnswer PprWords(const std::vector<uint32_t>& values)
{
    return {EncodePprAnswer(values), false};
}

PprAnswer PprValues(const std::vector<float>& values)
{
    std::vector<uint32_t> words;
    for (float v : values)
        words.push_back(FloatBits(v));
    return PprWords(words);
}

PprAnswer PprRaw(uint32_t announced, const std::string& bytes, bool close)
{
    // The announced count is independent of the bytes, so a test can send a count that disagrees
    // with what follows, or one that exceeds the size limit.
    return {Le32Bytes(announced) + bytes, close};
}

PprAnswer PprSilent()
{
    return {};
}

PprAnswer PprInPieces(PprAnswer answer, size_t split, int delayMs)
{
    // The split is clamped to the byte count, so a split past the end leaves the second piece
    // empty.
    answer.split = std::min(split, answer.bytes.size());
    answer.delayMs = delayMs;
    return answer;
}

struct FakePprServer::Impl {
    mutable std::mutex mutex;
    std::map<uint16_t, PprAnswer> byCode;
    std::map<std::pair<uint16_t, uint32_t>, PprAnswer> byFile;
    std::vector<PprQuery> queries;
    // Last: stopped before what its responder reads goes.
    ScriptedTcpServer server{8, [this](const std::string& query) { return Record(query); }};

    PprAnswer Record(const std::string& bytes)
    {
        // Reads the layout written by EncodePprQuery: file code in bytes 0 to 3, value in bytes 4
        // and 5, code in bytes 6 and 7.
        const auto* query = reinterpret_cast<const unsigned char*>(bytes.data());
        PprQuery q;
        q.fileCode = static_cast<uint32_t>(query[0]) | static_cast<uint32_t>(query[1]) << 8 |
                     static_cast<uint32_t>(query[2]) << 16 | static_cast<uint32_t>(query[3]) << 24;
        q.value = static_cast<uint16_t>(query[4] | query[5] << 8);
        q.code = static_cast<uint16_t>(query[6] | query[7] << 8);
        // The lock is taken only after decoding. It covers the log and the lookup, so SetAnswer on
        // the test thread cannot change a map while this thread reads it.
        std::lock_guard<std::mutex> lock(mutex);
        queries.push_back(q);
        if (auto it = byFile.find({q.code, q.fileCode}); it != byFile.end())
            return it->second;
        if (auto it = byCode.find(q.code); it != byCode.end())
            return it->second;
        // With no script, code 3 answers with 8 values: 3000 to 3007.
        std::vector<uint32_t> words;
        for (uint32_t k = 0; k < kDefaultRows; ++k)
            words.push_back(FloatBits(DefaultValue(q.code, k)));
        return {EncodePprAnswer(words), false};
    }
};

FakePprServer::FakePprServer() : impl_(std::make_unique<Impl>()) {}

FakePprServer::~FakePprServer() = default;

uint16_t FakePprServer::GetPort() const
{
    return impl_->server.GetPort();
}

void FakePprServer::UseInOptions() const
{
    SetCalcOption(L"PPR_SERVER_ADDRESS", L"127.0.0.1");
    SetCalcOption(L"PPR_SERVER_PORT", std::to_wstring(GetPort()));
}

void FakePprServer::SetAnswer(uint16_t code, PprAnswer answer)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->byCode[code] = std::move(answer);
}

void FakePprServer::SetAnswer(uint16_t code, uint32_t fileCode, PprAnswer answer)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->byFile[{code, fileCode}] = std::move(answer);
}

std::vector<PprQuery> FakePprServer::GetQueries() const
{
    // Returns a copy taken under the lock, so the caller can read it while the server keeps
    // appending.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->queries;
}

int FakePprServer::GetConnectionCount() const
{
    return impl_->server.GetConnectionCount();
}

uint16_t GetClosedPort()
{
    asio::io_context io;
    // Port 0 lets the system choose a free port. The acceptor closes when the function returns, so
    // nothing of this process listens there afterwards.
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

}  // namespace testing_support
