/*
 * Reads the picture server's length-prefixed answers from any byte source, holds a fetched picture
 * as a stream, and runs one request-and-answer exchange over a deadline connection, closing that
 * connection on any failure.
 */
#include "calclib/ridecontrol/imagetransfer.h"

#include <exception>
#include <stdexcept>

#include "baselib/encoding.h"
#include "calclib/chain/ppranswer.h"

void VMemoryByteSource::ReadExactly(void* data, size_t n)
{
    // Compared against the bytes remaining rather than against position_ + n, so a huge n cannot
    // wrap around and pass the check.
    if (n > bytes_.size() - position_)
        throw std::runtime_error("read: конец данных");
    bytes_.copy(static_cast<char*>(data), n, position_);
    position_ += n;
}

std::string ReadImageAnswer(VImageByteSource& source)
{
    unsigned char header[4];
    source.ReadExactly(header, sizeof header);
    const uint32_t count = ReadPprAnswerSize(header);
    // For a count of 0 nothing after the 4-byte header is read.
    if (count == 0)
        return {};
    // The cap is checked before the string is allocated, so an oversized count never reserves
    // memory.
    if (count > kImageMaxAnswerBytes)
        throw std::runtime_error("Слишком большой ответ сервера изображений: " + std::to_string(count) + " байт");
    std::string bytes(count, '\0');
    source.ReadExactly(bytes.data(), count);
    return bytes;
}

void VImagePicture::Replace(std::string bytes)
{
    stream_.str(std::move(bytes));
    // Clears the eof or fail flags that an earlier Read past the end may have left on the stream.
    stream_.clear();
}

std::istream& VImagePicture::Read(char* buffer, size_t n)
{
    stream_.clear();
    // Each Read starts again from the first byte, whatever earlier reads consumed.
    stream_.seekg(0);
    stream_.read(buffer, static_cast<std::streamsize>(n));
    return stream_;
}

namespace {

class ConnectionBytes : public VImageByteSource {
public:
    explicit ConnectionBytes(VDeadlineConnection& connection) : connection_(connection) {}
    // Adapts the connection to the byte-source interface so that ReadImageAnswer can be shared
    // with in-memory sources.
    void ReadExactly(void* data, size_t n) override { connection_.Read(data, n); }

private:
    VDeadlineConnection& connection_;
};

}  // namespace

void VImageTransfer::Connect(const std::wstring& host, const std::wstring& port)
{
    connection_.Connect(WStringToUtf8(host), WStringToUtf8(port));
}

std::string VImageTransfer::Fetch(const void* request, size_t n)
{
    try {
        connection_.Write(request, n);
        ConnectionBytes bytes(connection_);
        return ReadImageAnswer(bytes);
    } catch (const std::exception&) {
        connection_.Close();
        throw;
    }
}
