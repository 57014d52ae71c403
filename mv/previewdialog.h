#pragma once

// The preview of the a-priori check's reports: a report build shows the
// rows of a query in the query results dialog, and the rows the operator
// leaves selected go into the report.
//
// The window's thread only.

#include <string>
#include <vector>

#include "reportlib/reportpreview.h"

class wxWindow;

class VPreviewDialog : public VPreview {
public:
    explicit VPreviewDialog(wxWindow* parent) : parent_(parent) {}

    // The rows in a modal query results dialog; true on OK, the selection
    // then kept (one flag per row), else none.
    bool Preview(const std::wstring& title, const VIBDataHandlerParameter& result,
                 const std::wstring& previewText) override;
    std::vector<bool> GetSelection() override { return selection_; }

private:
    wxWindow* parent_;
    std::vector<bool> selection_;
};
