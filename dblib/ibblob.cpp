/*
 * Keeps the whole contents of a BLOB in a byte array that copies share, filled from a stream, from
 * a buffer or from the server. ReadBlob opens the BLOB by id within a transaction, reads the
 * largest segment size and the total length from the info reply, and pulls segments until the
 * engine stops returning data. It then closes the handle and replaces the caller's blob with the
 * bytes read.
 */
#include <cstring>
#include <fstream>
#include <istream>

#include "baselib/base64.h"
#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "dblib/ibblob.h"
#include "dblib/ibclient.h"

// Measures the stream by seeking to its end, then rewinds before reading; a length of zero, or -1
// when tellg fails, leaves the blob empty.
VIBBlob::VIBBlob(std::istream& stream)
{
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    stream.seekg(0, std::ios::beg);
    if (end <= 0)
        return;
    size_ = static_cast<uint64_t>(end);
    data_.reset(new unsigned char[size_]);
    stream.read(reinterpret_cast<char*>(data_.get()), static_cast<std::streamsize>(size_));
    const std::streamsize got = stream.gcount();
    // A short read shrinks size_ to what arrived, while the allocation keeps its first size; e.g.
    // an end of 100 with gcount 60 gives size 60.
    if (got >= 0 && static_cast<uint64_t>(got) < size_)
        size_ = static_cast<uint64_t>(got);
}

VIBBlob::VIBBlob(const void* data, uint64_t size) : size_(size)
{
    if (size_ == 0)
        return;
    data_.reset(new unsigned char[size_]);
    std::memcpy(data_.get(), data, size_);
}

void VIBBlob::SaveToFile(const wchar_t* path) const
{
    if (!path)
        throw MakeNullPointerError(__FILE__, __LINE__);
    std::ofstream out(CWStringToString(path), std::ios::binary | std::ios::trunc);
    if (!out)
        V_THROW(L"Не удалось записать BLOB в файл.", path);
    if (size_)
        out.write(reinterpret_cast<const char*>(data_.get()), static_cast<std::streamsize>(size_));
}

std::string VIBBlob::ToBase64() const { return EncodeBase64(data_.get(), static_cast<size_t>(size_)); }

void VIBDatabase::ReadBlob(VIBTransaction& transaction, const GDS_QUAD_t& id, VIBBlob& blob)
{
    isc_blob_handle handle = 0;
    isc_tr_handle trHandle = transaction.handle_;
    ISC_QUAD blobId = id;
    isc_open_blob2(status_, &handle_, &trHandle, &handle, &blobId, 0, nullptr);
    if (Failed())
        throw MakeRuntimeError(GetErrorText(), __FILE__, __LINE__);

    // Closes with a status vector of its own, so status_ still holds the failure whose text the
    // following throw reports.
    auto closeQuietly = [&handle] {
        ISC_STATUS_ARRAY status{};
        isc_close_blob(status, &handle);
    };

    const char items[] = {isc_info_blob_max_segment, isc_info_blob_num_segments, isc_info_blob_total_length,
                          isc_info_blob_type};
    char reply[40] = {};
    isc_blob_info(status_, &handle, sizeof(items), items, sizeof(reply), reply);
    if (Failed()) {
        const std::string text = GetErrorText();
        closeQuietly();
        throw MakeRuntimeError(text, __FILE__, __LINE__);
    }

    ISC_LONG maxSegment = 0;
    ISC_LONG totalLength = 0;
    // Each reply cluster is a code byte, a two-byte little-endian length and the value; e.g. code,
    // 4, 0 and four value bytes move pos by 7. Parsing stops at isc_info_end, at the end of the
    // buffer or at a cluster that would overrun it.
    for (size_t pos = 0; pos < sizeof(reply) && reply[pos] != isc_info_end;) {
        const char item = reply[pos];
        if (item == isc_info_truncated) {
            closeQuietly();
            V_THROW(L"Не удалось получить информацию о BLOB целиком.", L"");
        }
        if (item == isc_info_error) {
            closeQuietly();
            V_THROW(L"Не удалось получить информацию о BLOB.", L"");
        }
        if (pos + 3 > sizeof(reply))
            break;
        const short length = static_cast<short>(isc_vax_integer(reply + pos + 1, 2));
        if (length < 0 || pos + 3 + static_cast<size_t>(length) > sizeof(reply))
            break;
        const ISC_LONG value = isc_vax_integer(reply + pos + 3, length);
        if (item == isc_info_blob_max_segment)
            maxSegment = value;
        else if (item == isc_info_blob_total_length)
            totalLength = value;
        pos += 3 + static_cast<size_t>(length);
    }

    // The total length reserves room; the bytes actually read decide the size.
    std::vector<unsigned char> contents;
    contents.reserve(totalLength > 0 ? static_cast<size_t>(totalLength) : 0);
    // The buffer holds one largest segment, capped at 65535 because isc_get_segment takes an
    // unsigned short length; with no known maximum it is a single byte.
    std::vector<char> segment(static_cast<size_t>(maxSegment > 0 ? std::min<ISC_LONG>(maxSegment, 65535) : 1));
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS result =
            isc_get_segment(status_, &handle, &got, static_cast<unsigned short>(segment.size()), segment.data());
        // 0 is a whole segment and isc_segment is part of one; both deliver got bytes. Any other
        // result, including the end of the BLOB, stops reading.
        if (result != 0 && result != isc_segment)
            break;
        contents.insert(contents.end(), segment.begin(), segment.begin() + got);
    }
    isc_close_blob(status_, &handle);

    blob = VIBBlob(contents.data(), contents.size());
}
