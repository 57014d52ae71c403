// The rail-profile client on any bytes a server sends back: the input is the
// whole answer, after which the server closes the connection. Whatever the
// bytes, the client returns at once (no wait for bytes that will not come),
// the values are those of a whole answer or none, and each value equals its
// four bytes.
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "calclib/chain/datasourceppr.h"
#include "calclib/chain/ppranswer.h"
#include "calclib/chain/testing/fakepprserver.h"
#include "fuzz_support.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    static testing_support::FakePprServer server;
    static const std::wstring port = std::to_wstring(server.GetPort());
    constexpr uint16_t kCode = 7;
    server.SetAnswer(kCode, testing_support::PprAnswer{std::string(reinterpret_cast<const char*>(data), size), true});

    VDataSourceAsyncPPR client;
    client.Connect(L"127.0.0.1", port);
    const std::deque<uint32_t> values = client.GetParameter<uint32_t>(kCode, 1);
    client.Close();

    uint32_t announced = 0;
    if (size >= 4)
        announced = ReadPprAnswerSize(data);
    const bool whole = size >= 4 && announced != 0 && announced <= kPprMaxAnswerBytes && size - 4 >= announced;
    if (!whole) {
        Require(values.empty(), "no values from an answer that is not whole");
        return 0;
    }
    Require(values.size() == announced / 4, "every whole word of the answer is a value");
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t word = 0;
        std::memcpy(&word, data + 4 + 4 * i, 4);
        Require(values[i] == word, "a value equals its bytes");
    }
    return 0;
}
