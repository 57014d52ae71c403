#pragma once

// The preview through which a report build shows the rows of a query to the
// user and lets the user choose the rows that go into the report.

#include <string>
#include <vector>

class VIBDataHandlerParameter;

class VPreview {
public:
    virtual ~VPreview() = default;
    // Shows the result; true when the user confirmed, false when the user
    // cancelled. previewText is the query's preview attribute: the shown
    // columns and their headings (ParseColumnCaptions).
    virtual bool Preview(const std::wstring& title, const VIBDataHandlerParameter& result,
                         const std::wstring& previewText) = 0;
    // One flag per result row, set for the rows chosen; may be empty (all).
    virtual std::vector<bool> GetSelection() = 0;
};
