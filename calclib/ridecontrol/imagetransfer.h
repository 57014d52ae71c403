#pragma once

// The transfer of one picture from a camera server: the request is written
// whole, the answer is a little-endian 32-bit byte count followed by that
// many bytes of image file; a count of 0 means the server does not have the
// frame. The count comes from outside the program: above
// kImageMaxAnswerBytes it is a failed fetch and nothing is allocated for it.
//
// Errors: every failure throws a std::runtime_error; those of the network
// name the failed step ("connect", "write", "read"), a count above the cap
// says "Слишком большой ответ сервера изображений: <count> байт".

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "calclib/chain/deadlineconnection.h"

// Far above a camera's picture file (a few MiB).
inline constexpr uint32_t kImageMaxAnswerBytes = 64u << 20;
// How long one step of a transfer may wait for a picture server.
inline constexpr std::chrono::milliseconds kImageTimeout{5000};

// A source of the answer's bytes: fills exactly n bytes or throws.
class VImageByteSource {
public:
    virtual ~VImageByteSource() = default;
    virtual void ReadExactly(void* data, size_t n) = 0;
};

// Bytes held in memory; asking past their end throws "read: конец данных"
// and reads nothing.
class VMemoryByteSource : public VImageByteSource {
public:
    explicit VMemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
    void ReadExactly(void* data, size_t n) override;
    size_t GetPosition() const { return position_; }

private:
    std::string_view bytes_;
    size_t position_ = 0;
};

// One answer: the count, the cap, the bytes. Empty for a count of 0 (then
// nothing but the count is read).
std::string ReadImageAnswer(VImageByteSource& source);

// The picture of a source: empty until a fetch succeeds; a fetch replaces
// it whole, moving the fetched buffer in (no copy).
class VImagePicture {
public:
    uint64_t GetSize() const { return stream_.view().size(); }
    void Replace(std::string bytes);
    std::istream& Read(char* buffer, size_t n);
    std::istream& GetStream() { return stream_; }

private:
    std::istringstream stream_;
};

// A source's connection to its picture server, kept for the source's life.
class VImageTransfer {
public:
    explicit VImageTransfer(std::chrono::milliseconds timeout) : connection_(timeout) {}

    // Resolves and connects within the time-out; throws naming "resolve" or
    // "connect".
    void Connect(const std::wstring& host, const std::wstring& port);
    bool IsConnected() const { return connection_.IsOpen(); }
    // Writes the request and reads the answer; the picture's bytes, empty
    // when the server does not have the frame. After a failure the
    // connection is closed, since the answer's bytes can no longer be told
    // from the next one's, and every later fetch fails at once.
    std::string Fetch(const void* request, size_t n);

private:
    VDeadlineConnection connection_;
};
