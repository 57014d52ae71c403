#pragma once

// The tree of report templates of the report selection dialog: under a
// hidden root one group per group text, under each group one report per
// template with a check box picture. A press on a group's picture opens or
// closes it (a group is never selected), a press on a report's picture
// ticks it; selecting a report makes it the current one, whose parameters
// the dialog shows in a VReportParametersGrid. The dialog runs the ticked
// reports.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <wx/imaglist.h>

#include "uilib/reporttemplates.h"
#include "uilib/tree.h"

class VXMLReportBuilder;

// Carried by every report item: the template's builder and its tick.
class VTreeItemReport : public wxTreeItemData {
public:
    explicit VTreeItemReport(std::shared_ptr<VXMLReportBuilder> report) : report_(std::move(report)) {}
    const std::shared_ptr<VXMLReportBuilder>& GetReport() const { return report_; }
    bool IsTicked() const { return ticked_; }
    void SetTicked(bool ticked) { ticked_ = ticked; }

private:
    std::shared_ptr<VXMLReportBuilder> report_;
    bool ticked_ = false;
};

class VReportTemplateTree : public VTree {
public:
    // No window (created by class name); the members empty.
    VReportTemplateTree();
    VReportTemplateTree(wxWindow* parent, wxWindowID id);
    ~VReportTemplateTree() override;

    // Loads the templates of both folders anew (builders made with
    // `protect`) and shows those the filter text lists.
    void LoadTemplates(const std::wstring& firstFolder, const std::wstring& secondFolder, const std::wstring& filter,
                       bool protect);
    // The ticked reports group by group, top to bottom, closed groups too.
    std::vector<std::shared_ptr<VXMLReportBuilder>> GetTickedReports() const;
    bool HasTickedReports() const;
    // The report last selected; empty before the first.
    std::shared_ptr<VXMLReportBuilder> GetCurrentReport() const { return current_; }

    // Two reports by their order values, then by their texts; anything else
    // by the texts (UTF-16 code units).
    int OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2) override;

private:
    void MakePictures();
    void AddReport(const std::shared_ptr<VXMLReportBuilder>& report);
    int GetDepth(const wxTreeItemId& item) const;
    void SetBothImages(const wxTreeItemId& item, int image);

    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnSelChanging(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnItemExpanded(wxTreeEvent& event);
    void OnItemCollapsed(wxTreeEvent& event);

    std::wstring firstFolder_;
    std::wstring secondFolder_;
    std::deque<std::shared_ptr<VXMLReportBuilder>> templates_;
    std::shared_ptr<VXMLReportBuilder> current_;
    wxImageList images_;
    VReportNameSets names_;

    wxDECLARE_DYNAMIC_CLASS(VReportTemplateTree);
    wxDECLARE_EVENT_TABLE();
};
