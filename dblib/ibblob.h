#pragma once

// The contents of a BLOB.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

// The whole contents of a BLOB; copies share the bytes.
class VIBBlob {
public:
    VIBBlob() = default;
    explicit VIBBlob(std::istream& stream);
    VIBBlob(const void* data, uint64_t size);

    uint64_t GetSize() const { return size_; }
    const unsigned char* GetData() const { return data_.get(); }
    bool HasData() const { return size_ > 0; }
    // Writes the contents to a file; VSimpleException when it cannot be opened.
    void SaveToFile(const wchar_t* path) const;
    std::string ToBase64() const;

private:
    friend class VIBDatabase;
    uint64_t size_ = 0;
    std::shared_ptr<unsigned char[]> data_;
};
