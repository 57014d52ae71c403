#pragma once

// The pages of a PDF file this program wrote, read back through its page
// tree: their object numbers and media boxes, in the tree's order.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct VPdfPageInfo {
    uint32_t object = 0;
    double width = 0;
    double height = 0;
};

// Raises the reader's runtime error for a file that is not one of ours.
std::vector<VPdfPageInfo> ReadPdfPages(const std::wstring& path);

}  // namespace testing_support
