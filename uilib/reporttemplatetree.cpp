/*
 * Fills a tree control with report templates grouped under a hidden root, ticks reports when their
 * pictures are clicked, and remembers the selected report. LoadTemplates empties everything and
 * then adds group and report items from LoadReportTemplates. Each report item carries a
 * VTreeItemReport holding the builder and its tick. Left presses go through DecideReportTreeClick,
 * which opens or closes groups and toggles ticks here; only presses on reports reach the control.
 * Selecting a group is vetoed, and a selected report is stored in current_ before the event goes
 * on to the dialog.
 */
#include "uilib/reporttemplatetree.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "baselib/utf16order.h"
#include "reportlib/xmlreportbuilder.h"

wxIMPLEMENT_DYNAMIC_CLASS(VReportTemplateTree, wxTreeCtrl);

// clang-format off
wxBEGIN_EVENT_TABLE(VReportTemplateTree, VTree)
    EVT_LEFT_DOWN(VReportTemplateTree::OnLeftDown)
    EVT_LEFT_DCLICK(VReportTemplateTree::OnLeftDoubleClick)
    EVT_TREE_SEL_CHANGING(wxID_ANY, VReportTemplateTree::OnSelChanging)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VReportTemplateTree::OnSelChanged)
    EVT_TREE_ITEM_EXPANDED(wxID_ANY, VReportTemplateTree::OnItemExpanded)
    EVT_TREE_ITEM_COLLAPSED(wxID_ANY, VReportTemplateTree::OnItemCollapsed)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

constexpr int kPictureSize = 13;

// One 13 × 13 picture: a box, with a plus, a minus or a tick in it.
enum class ReportTreeMark { Plus, Minus, Tick, None };

wxBitmap DrawReportTreePicture(ReportTreeMark mark, const wxColour& ink)
{
    // With kPictureSize 13, the frame is drawn inset at 1 and middle is 6. The strokes run between
    // 4 and 9, inside the frame.
    wxBitmap bitmap(kPictureSize, kPictureSize, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(ink));
    dc.DrawRectangle(1, 1, kPictureSize - 2, kPictureSize - 2);
    const int middle = kPictureSize / 2;
    switch (mark) {
    case ReportTreeMark::Plus:
        dc.DrawLine(middle, 4, middle, kPictureSize - 4);
        // A plus is the vertical stroke plus the minus's horizontal stroke, hence the fallthrough.
        [[fallthrough]];
    case ReportTreeMark::Minus:
        dc.DrawLine(4, middle, kPictureSize - 4, middle);
        break;
    case ReportTreeMark::Tick:
        // The tick uses its own 2-pixel green pen, so the ink colour sets only its frame.
        dc.SetPen(wxPen(wxColour(0, 160, 0), 2));
        dc.DrawLine(3, middle, middle - 1, kPictureSize - 4);
        dc.DrawLine(middle - 1, kPictureSize - 4, kPictureSize - 3, 3);
        break;
    case ReportTreeMark::None:
        break;
    }
    // The bitmap is released from the memory DC before it is returned, so it can go into the image
    // list.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace

// The default constructor makes no window and no pictures; the destructor checks for a missing
// handle.
VReportTemplateTree::VReportTemplateTree() = default;

VReportTemplateTree::VReportTemplateTree(wxWindow* parent, wxWindowID id)
    : VTree(parent, id, L"Отчеты", wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT)
{
    MakePictures();
}

VReportTemplateTree::~VReportTemplateTree()
{
    // A tree that was never created as a window has no handle and nothing to clean up.
    if (GetHandle() == nullptr)
        return;
    // Items, and the report data they carry, are deleted here under Freeze, so the control does
    // not redraw for each one.
    Freeze();
    DeleteAllItems();
    Thaw();
    // The pictures go with this object, before the control.
    SetImageList(nullptr);
}

void VReportTemplateTree::MakePictures()
{
    // The mask is on and there is room for five pictures. The order of the Adds below must match
    // the VReportTreeImage values 0 to 4.
    images_.Create(kPictureSize, kPictureSize, true, 5);
    const wxColour black(0, 0, 0), grey(160, 160, 160);
    images_.Add(DrawReportTreePicture(ReportTreeMark::Plus, black));
    images_.Add(DrawReportTreePicture(ReportTreeMark::Minus, black));
    // Index 2, the grey plus, is kGroupDisabled.
    images_.Add(DrawReportTreePicture(ReportTreeMark::Plus, grey));
    images_.Add(DrawReportTreePicture(ReportTreeMark::None, black));
    images_.Add(DrawReportTreePicture(ReportTreeMark::Tick, black));
    SetImageList(&images_);
}

void VReportTemplateTree::SetBothImages(const wxTreeItemId& item, int image)
{
    // The selected picture is set to the same image as the normal one, so an item's picture does
    // not change when it is selected.
    SetItemImage(item, image, wxTreeItemIcon_Normal);
    SetItemImage(item, image, wxTreeItemIcon_Selected);
}

void VReportTemplateTree::LoadTemplates(const std::wstring& firstFolder, const std::wstring& secondFolder,
                                        const std::wstring& filter, bool protect)
{
    // Each load starts from nothing: items, name sets, the current report and the templates are
    // all cleared before loading.
    firstFolder_ = firstFolder;
    secondFolder_ = secondFolder;
    DeleteAllItems();
    names_.Clear();
    current_.reset();
    templates_.clear();
    int failed = 0;
    templates_ = LoadReportTemplates(firstFolder, secondFolder, protect, &failed);
    if (failed > 0)
        wxSetCursor(wxNullCursor);
    // The root is hidden, so groups show as top-level items and reports as their children.
    root_ = AddRoot(L"Отчеты");
    // Templates that the filter leaves out stay in templates_ but get no item and no duplicate
    // check.
    for (const std::shared_ptr<VXMLReportBuilder>& report : templates_)
        if (IsReportListedFor(report->GetFilter(), filter))
            AddReport(report);
}

void VReportTemplateTree::AddReport(const std::shared_ptr<VXMLReportBuilder>& report)
{
    wxTreeItemId group;
    wxTreeItemIdValue cookie;
    // A report's group is found by a linear search of the root's children by text; the group item
    // is created the first time its text appears.
    for (wxTreeItemId child = GetFirstChild(root_, cookie); child.IsOk(); child = GetNextChild(root_, cookie)) {
        if (GetItemText(child) == report->GetGroup()) {
            group = child;
            break;
        }
    }
    if (!group.IsOk())
        group = AppendItem(root_, report->GetGroup(), kGroupClosed, kGroupClosed);
    // The item takes a new VTreeItemReport that shares the builder; the tree control owns that
    // data object.
    AppendItem(group, report->GetName(), kReportNotTicked, kReportNotTicked, new VTreeItemReport(report));
    names_.Add(*report);
}

// Counts ancestors: the hidden root is 0, a group 1, a report 2, the depths DecideReportTreeClick
// expects.
int VReportTemplateTree::GetDepth(const wxTreeItemId& item) const
{
    int depth = 0;
    for (wxTreeItemId parent = GetItemParent(item); parent.IsOk(); parent = GetItemParent(parent))
        ++depth;
    return depth;
}

// Walks just two levels, groups and then their reports, reading each tick from the item data.
// Collapsed groups are included, and the result is in tree order.
std::vector<std::shared_ptr<VXMLReportBuilder>> VReportTemplateTree::GetTickedReports() const
{
    std::vector<std::shared_ptr<VXMLReportBuilder>> ticked;
    // Before any load there is no root, so nothing is ticked.
    if (!root_.IsOk())
        return ticked;
    wxTreeItemIdValue groupCookie;
    for (wxTreeItemId group = GetFirstChild(root_, groupCookie); group.IsOk();
         group = GetNextChild(root_, groupCookie)) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = GetFirstChild(group, cookie); item.IsOk(); item = GetNextChild(group, cookie)) {
            const auto* data = dynamic_cast<const VTreeItemReport*>(GetItemData(item));
            if (data && data->IsTicked())
                ticked.push_back(data->GetReport());
        }
    }
    return ticked;
}

bool VReportTemplateTree::HasTickedReports() const { return !GetTickedReports().empty(); }

int VReportTemplateTree::OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2)
{
    const auto* first = dynamic_cast<const VTreeItemReport*>(GetItemData(item1));
    const auto* second = dynamic_cast<const VTreeItemReport*>(GetItemData(item2));
    // Two reports compare by their order value first; orders 2 and 5 give -1. Equal orders, or an
    // item with no report data, fall back to comparing the item texts by UTF-16 code units.
    if (first && second && first->GetReport()->GetOrder() != second->GetReport()->GetOrder())
        return first->GetReport()->GetOrder() < second->GetReport()->GetOrder() ? -1 : 1;
    return CompareUtf16(GetItemText(item1).ToStdWstring(), GetItemText(item2).ToStdWstring());
}

void VReportTemplateTree::OnLeftDown(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // A press on empty space is not skipped either, so the control never sees it.
    if (!item.IsOk())
        return;
    // Only a hit on the item's icon counts as on the picture. A press on a report's label is only
    // passed on, which selects the report.
    const VReportTreeClick click = DecideReportTreeClick(GetDepth(item), (flags & wxTREE_HITTEST_ONITEMICON) != 0);
    if (click.toggleGroup) {
        if (IsExpanded(item))
            Collapse(item);
        else
            Expand(item);
    }
    if (click.toggleTick) {
        // Group items carry no VTreeItemReport, so only report items can be ticked.
        if (auto* data = dynamic_cast<VTreeItemReport*>(GetItemData(item))) {
            data->SetTicked(!data->IsTicked());
            SetBothImages(item, data->IsTicked() ? kReportTicked : kReportNotTicked);
        }
    }
    if (click.passOn)
        event.Skip();
}

// Double clicks are handled without Skip, so they are not passed on to the control.
void VReportTemplateTree::OnLeftDoubleClick(wxMouseEvent&) {}

void VReportTemplateTree::OnSelChanging(wxTreeEvent& event)
{
    // Selecting an item that has children, a group, is vetoed.
    if (event.GetItem().IsOk() && ItemHasChildren(event.GetItem()))
        event.Veto();
}

void VReportTemplateTree::OnSelChanged(wxTreeEvent& event)
{
    if (event.GetItem().IsOk()) {
        // current_ is set before Skip passes the event on, so the dialog's handler that follows
        // reads the new report.
        if (const auto* data = dynamic_cast<const VTreeItemReport*>(GetItemData(event.GetItem())))
            current_ = data->GetReport();
    }
    event.Skip();
}

// A group's picture follows whether it is open or closed.
void VReportTemplateTree::OnItemExpanded(wxTreeEvent& event) { SetBothImages(event.GetItem(), kGroupOpen); }

void VReportTemplateTree::OnItemCollapsed(wxTreeEvent& event)
{
    SetBothImages(event.GetItem(), kGroupClosed);
    // The selection is cleared only when the collapsed group itself is selected; current_ keeps
    // the last report.
    if (GetSelection() == event.GetItem())
        Unselect();
}
