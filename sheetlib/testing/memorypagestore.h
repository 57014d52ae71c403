#pragma once

// The single PDF written as the sheets once did: every page kept in memory as
// its recording until the end, then painted into a new document in order.
// The tests compare it with the sheets' own store.

#include <memory>
#include <vector>

#include "grlib/documents.h"
#include "sheetlib/pagestore.h"

namespace testing_support {

class VMemoryPageStore : public VSheetPageStore {
public:
    explicit VMemoryPageStore(VSinglePdfSpec spec) : spec_(std::move(spec)) {}
    void Add(std::unique_ptr<VPageRecording> page) override { pages_.push_back(std::move(page)); }
    uint64_t GetCount() const override { return pages_.size(); }
    void Write(const VPdfMetadata& metadata, bool reversed) override;

private:
    VSinglePdfSpec spec_;
    std::vector<std::unique_ptr<VPageRecording>> pages_;
};

}  // namespace testing_support
