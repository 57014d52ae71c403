#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/bytebuffer.h"
#include "baselib/vtime.h"
#include "vztlib/parameters.h"

class VBaseDataFile;

// One entry of a data file's history: when, what (0 for a plain text), a
// text and optional attached bytes.
struct VOperationRecord {
    VTime time = VTime::Zero();
    int32_t code = 0;
    std::wstring text;
    VByteBuffer data;

    void SetData(const void* bytes, uint64_t size);

};

// The history of operations done to a data file, kept as its HISTORY block.
class VHistory : public VParameterProto<VOperationRecord> {
public:
    static constexpr int kBlockType = 132;

    VHistory() = default;
    ~VHistory() override;

    uint64_t GetCount() const override { return records_.size(); }
    VOperationRecord& GetItem(uint64_t index) override;
    const VOperationRecord& GetItem(uint64_t index) const override;

    void Add(const std::wstring& text);
    void Add(int code, const std::wstring& text);

    // Reads the HISTORY block behind the records already held; a loaded
    // history reads nothing. The type argument is not used.
    bool Load(VBaseDataFile& file, int typeCode = kBlockType);
    // Writes the records as the HISTORY block; false for an empty history.
    bool Save(VBaseDataFile& file);

private:
    std::vector<VOperationRecord> records_;
};
