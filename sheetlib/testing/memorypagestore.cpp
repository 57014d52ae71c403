#include "sheetlib/testing/memorypagestore.h"

namespace testing_support {

void VMemoryPageStore::Write(const VPdfMetadata& metadata, bool reversed)
{
    VPDFDocument document(spec_.path, spec_.portrait ? spec_.height : spec_.width,
                          spec_.portrait ? spec_.width : spec_.height);
    for (const auto& [key, text] : metadata)
        document.SetMetadata(key, text);
    if (spec_.portrait)
        TurnToPortrait(document, spec_.height);
    if (reversed)
        for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
            document.AddPage((*it)->GetSurface());
    else
        for (const auto& page : pages_)
            document.AddPage(page->GetSurface());
    document.Finish();
}

}  // namespace testing_support
