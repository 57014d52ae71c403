#include "sheetlib/testing/pdfpages.h"

#include "sheetlib/pdfpagetree.h"

namespace testing_support {

std::vector<VPdfPageInfo> ReadPdfPages(const std::wstring& path)
{
    VPdfFile pdf(path);
    std::vector<VPdfPageInfo> pages;
    for (const uint32_t object : pdf.GetPages()) {
        VPdfPageInfo page;
        page.object = object;
        const std::vector<double> box = VPdfFile::FindNumbers(pdf.ReadObject(object), "/MediaBox");
        if (box.size() == 4) {
            page.width = box[2] - box[0];
            page.height = box[3] - box[1];
        }
        pages.push_back(page);
    }
    return pages;
}

}  // namespace testing_support
