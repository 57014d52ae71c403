#pragma once

// The pages of a PDF file this program wrote, read back through its page
// tree: their object numbers and media boxes, in the tree's order; and what
// a page's content does to the drawing it paints, so that a length of the
// drawing can be measured on the paper.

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

// A PDF transformation [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
struct VPdfMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // The length in points that a length along x (along y) of what the
    // matrix maps takes.
    double ScaleX() const;
    double ScaleY() const;
};

// The transformation under which the page's content paints its first
// object (the sheet's drawing): the product of the "cm" operators in force
// at its first "Do", the content inflated. Raises std::runtime_error for a
// page without content or one that paints no object.
VPdfMatrix ReadPageTransform(const std::wstring& path, size_t page);

}  // namespace testing_support
