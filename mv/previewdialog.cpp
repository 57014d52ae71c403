/*
 * Shows a query's rows in a modal results dialog and keeps the operator's selection only on OK.
 */
#include "mv/previewdialog.h"

#include "uilib/queryresultsdialog.h"

bool VPreviewDialog::Preview(const std::wstring& title, const VIBDataHandlerParameter& result,
                             const std::wstring& previewText)
{
    // Clearing first means a cancel leaves no selection from an earlier preview.
    selection_.clear();
    VQueryResultsDialog dialog(parent_, title, result, previewText);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    selection_ = dialog.GetSelection();
    return true;
}
