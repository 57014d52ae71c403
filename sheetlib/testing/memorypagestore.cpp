/*
 * Opens a new single PDF, sets every metadata entry, paints the recordings kept since Add into it
 * as pages in insertion order or reversed, then finishes the document.
 */
#include "sheetlib/testing/memorypagestore.h"

namespace testing_support {

void VMemoryPageStore::Write(const VPdfMetadata& metadata, bool reversed)
{
    const std::unique_ptr<VPDFDocument> opened = OpenSheetPdf(spec_, spec_.path);
    VPDFDocument& document = *opened;
    for (const auto& [key, text] : metadata)
        document.SetMetadata(key, text);
    if (reversed)
        for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
            document.AddPage((*it)->GetSurface());
    else
        for (const auto& page : pages_)
            document.AddPage(page->GetSurface());
    document.Finish();
}

}  // namespace testing_support
