// The report template tree over templates in two temporary folders: its
// groups and order, the filter, what presses on texts and pictures do, the
// ticked reports and the current one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "reportlib/testing/reporttemplatetext.h"
#include "reportlib/xmlreportbuilder.h"
#include "uilib/reporttemplatetree.h"
#include "uilib/testing/wxtestenv.h"

namespace reporttemplatetree_window_test {

namespace {

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::MakeReportTemplateText;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Hosts a tree under the shared test frame, with two template folders in a temporary directory;
// first and second are built from dir, which works only because dir is declared above them. The
// destructor calls Destroy on the tree.
struct Hosted {
    TempDir dir;
    std::string first = dir.file("first");
    std::string second = dir.file("second");
    VReportTemplateTree* tree = new VReportTemplateTree(wxtestenv::Frame(), wxID_ANY);

    Hosted()
    {
        fs::create_directories(first);
        fs::create_directories(second);
        // A fixed size gives the items on-screen rectangles, which TextOf and PictureOf need.
        tree->SetSize(400, 600);
    }
    ~Hosted() { tree->Destroy(); }

    void Write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& attributes)
    {
        WriteBytes(path, MakeReportTemplateText(attributes));
    }
    void Load(const std::wstring& filter = L"")
    {
        // Both folders and the filter go to the tree; the 20 ms pump lets the control lay out the
        // new items before their positions are asked for.
        tree->LoadTemplates(Utf8ToWString(first), Utf8ToWString(second), filter, false);
        wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    // Looks only at the root's children and matches on text; on no match it adds a non-fatal
    // failure and returns an invalid id.
    wxTreeItemId Group(const std::wstring& text) const
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId g = tree->GetFirstChild(tree->GetRootItem(), cookie); g.IsOk();
             g = tree->GetNextChild(tree->GetRootItem(), cookie))
            if (tree->GetItemText(g) == text)
                return g;
        ADD_FAILURE() << "no group " << WStringToUtf8(text);
        return wxTreeItemId();
    }
    wxTreeItemId Report(const std::wstring& group, const std::wstring& name) const
    {
        const wxTreeItemId g = Group(group);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId r = tree->GetFirstChild(g, cookie); r.IsOk(); r = tree->GetNextChild(g, cookie))
            if (tree->GetItemText(r) == name)
                return r;
        ADD_FAILURE() << "no report " << WStringToUtf8(name);
        return wxTreeItemId();
    }
    // "group: report report" in the order shown.
    std::vector<std::wstring> Shown() const
    {
        std::vector<std::wstring> lines;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId g = tree->GetFirstChild(tree->GetRootItem(), cookie); g.IsOk();
             g = tree->GetNextChild(tree->GetRootItem(), cookie)) {
            std::wstring line = tree->GetItemText(g).ToStdWstring() + L":";
            wxTreeItemIdValue inner;
            for (wxTreeItemId r = tree->GetFirstChild(g, inner); r.IsOk(); r = tree->GetNextChild(g, inner))
                line += L" " + tree->GetItemText(r).ToStdWstring();
            lines.push_back(line);
        }
        return lines;
    }
    // Sends a down event of the given type and then a left-up at the same point straight to the
    // tree's handler, with no real mouse; m_leftDown is set so that handlers checking the button
    // state see it held.
    void Press(const wxPoint& point, wxEventType type = wxEVT_LEFT_DOWN)
    {
        wxMouseEvent event(type);
        event.m_x = point.x;
        event.m_y = point.y;
        event.m_leftDown = true;
        event.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(event);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.m_x = point.x;
        up.m_y = point.y;
        up.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(up);
    }
    // With its last argument true, GetBoundingRect gives only the label's rectangle, and its
    // centre lies on the text; the item must be visible, so its group must be expanded.
    wxPoint TextOf(const wxTreeItemId& item) const
    {
        wxRect rect;
        EXPECT_TRUE(tree->GetBoundingRect(item, rect, true));
        return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }
    // A point of the item's picture, found by asking the control.
    wxPoint PictureOf(const wxTreeItemId& item) const
    {
        wxRect rect;
        EXPECT_TRUE(tree->GetBoundingRect(item, rect, true));
        const int y = rect.y + rect.height / 2;
        for (int x = rect.x; x >= 0; --x) {
            int flags = 0;
            if (tree->HitTest(wxPoint(x, y), flags) == item && (flags & wxTREE_HITTEST_ONITEMICON))
                return wxPoint(x, y);
        }
        ADD_FAILURE() << "no picture";
        return wxPoint();
    }
};

TEST(ReportTemplateTree, GroupsSortedNamesAndTheHiddenRoot)
{
    Hosted h;
    h.Write(h.first + "/a.xml", {{"name", "Б"}, {"group", "Путь"}, {"order", "1"}});
    h.Write(h.second + "/b.xml", {{"name", "А"}, {"group", "Путь"}, {"order", "2"}});
    h.Write(h.second + "/c.xml", {{"name", "Общая"}});
    h.Write(h.second + "/d.xml", {{"group", "Путь"}});
    h.Load();
    EXPECT_TRUE(h.tree->HasFlag(wxTR_HIDE_ROOT));
    EXPECT_EQ(h.tree->GetItemText(h.tree->GetRootItem()), L"Отчеты");
    const std::wstring noName = Utf8ToWString(h.second + "/d.xml");
    // A template without a group goes to Остальные and one without a name is shown by its full
    // path; after loading, Путь lists its reports by text, path first, ignoring the order
    // attribute.
    EXPECT_EQ(h.Shown(), (std::vector<std::wstring>{L"Остальные: Общая", L"Путь: " + noName + L" А Б"}));
    // Groups start closed, a report has the same image whether or not it is selected, and the
    // image list holds five 13 by 13 pictures.
    EXPECT_EQ(h.tree->GetItemImage(h.Group(L"Путь")), kGroupClosed);
    EXPECT_EQ(h.tree->GetItemImage(h.Report(L"Путь", L"А")), kReportNotTicked);
    EXPECT_EQ(h.tree->GetItemImage(h.Report(L"Путь", L"А"), wxTreeItemIcon_Selected), kReportNotTicked);
    EXPECT_EQ(h.tree->GetImageList()->GetImageCount(), 5);
    int width = 0, height = 0;
    h.tree->GetImageList()->GetSize(0, width, height);
    EXPECT_EQ(width, 13);
    EXPECT_EQ(height, 13);
    // Sorting the children by the comparison: the order values first.
    h.tree->SortChildren(h.Group(L"Путь"));
    EXPECT_EQ(h.Shown()[1], L"Путь: " + noName + L" Б А");
}

TEST(ReportTemplateTree, FilterAndDuplicateNames)
{
    Hosted h;
    h.Write(h.first + "/a.xml", {{"name", "Станционная"}, {"group", "1"}, {"filter", "main;Station"}});
    h.Write(h.first + "/b.xml", {{"name", "Ремонтная"}, {"group", "1"}, {"filter", "main;repair"}});
    h.Write(h.second + "/c.xml", {{"name", "Ремонтная"}, {"group", "2"}, {"filter", "repair"}});
    LogCapture log;
    // "station" matches the item "Station" in "main;Station" regardless of case; neither Ремонтная
    // passes, so no duplicate is logged.
    h.Load(L"station");
    EXPECT_EQ(h.Shown(), std::vector<std::wstring>{L"1: Станционная"});
    EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
    h.Load(L"");
    // Without a filter both Ремонтная templates load, each into its own group, and two errors name
    // the later file, the one in the second folder.
    EXPECT_EQ(h.Shown(), (std::vector<std::wstring>{L"1: Ремонтная Станционная", L"2: Ремонтная"}));
    // The short name is the name where the template gives none.
    const std::wstring later = L" (" + Utf8ToWString(h.second) + L"/c.xml)";
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
              (std::vector<std::wstring>{L"Дублируются названия отчетных форм: Ремонтная" + later,
                                         L"Дублируются короткие названия отчетных форм: Ремонтная" + later}));
}

TEST(ReportTemplateTree, PressesOnGroupsAndReports)
{
    Hosted h;
    h.Write(h.first + "/a.xml", {{"name", "Первая"}, {"group", "1"}});
    h.Write(h.first + "/b.xml", {{"name", "Вторая"}, {"group", "1"}});
    h.Write(h.first + "/c.xml", {{"name", "Третья"}, {"group", "2"}});
    h.Load();
    const wxTreeItemId one = h.Group(L"1");
    // The group's text: neither selected nor opened; a double press neither.
    h.Press(h.TextOf(one));
    h.Press(h.TextOf(one), wxEVT_LEFT_DCLICK);
    EXPECT_FALSE(h.tree->IsExpanded(one));
    EXPECT_NE(h.tree->GetSelection(), one);
    // Its picture opens and closes it.
    h.Press(h.PictureOf(one));
    EXPECT_TRUE(h.tree->IsExpanded(one));
    EXPECT_EQ(h.tree->GetItemImage(one), kGroupOpen);
    h.Press(h.PictureOf(one));
    EXPECT_FALSE(h.tree->IsExpanded(one));
    EXPECT_EQ(h.tree->GetItemImage(one), kGroupClosed);
    EXPECT_NE(h.tree->GetSelection(), one);
    EXPECT_FALSE(h.tree->GetCurrentReport());

    // The groups are expanded from code and the events pumped so that report rows get rectangles
    // for PictureOf.
    h.tree->Expand(one);
    h.tree->Expand(h.Group(L"2"));
    wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    // A report's picture ticks it and selects it.
    const wxTreeItemId second = h.Report(L"1", L"Вторая");
    // A press on a report's picture both ticks and selects it, which also makes it the current
    // report.
    h.Press(h.PictureOf(second));
    EXPECT_EQ(h.tree->GetItemImage(second), kReportTicked);
    EXPECT_EQ(h.tree->GetItemImage(second, wxTreeItemIcon_Selected), kReportTicked);
    EXPECT_EQ(h.tree->GetSelection(), second);
    ASSERT_TRUE(h.tree->GetCurrentReport());
    EXPECT_EQ(h.tree->GetCurrentReport()->GetName(), L"Вторая");
    // A report's text selects it without ticking.
    const wxTreeItemId third = h.Report(L"2", L"Третья");
    h.Press(h.TextOf(third));
    EXPECT_EQ(h.tree->GetSelection(), third);
    EXPECT_EQ(h.tree->GetItemImage(third), kReportNotTicked);
    EXPECT_EQ(h.tree->GetCurrentReport()->GetName(), L"Третья");
    // Ticks Третья and Первая, and a second press unticks Вторая, leaving exactly Первая and
    // Третья ticked.
    h.Press(h.PictureOf(third));
    h.Press(h.PictureOf(h.Report(L"1", L"Первая")));
    h.Press(h.PictureOf(second));  // unticked again
    EXPECT_EQ(h.tree->GetItemImage(second), kReportNotTicked);

    // Closing the group that holds no selection keeps it; the ticked reports
    // of a closed group count.
    h.tree->SelectItem(third);
    h.tree->Collapse(one);
    EXPECT_EQ(h.tree->GetSelection(), third);
    std::vector<std::wstring> ticked;
    for (const auto& report : h.tree->GetTickedReports())
        ticked.push_back(report->GetName());
    // Ticked reports come in tree order, group 1 before group 2, and those in a collapsed group
    // still count.
    EXPECT_EQ(ticked, (std::vector<std::wstring>{L"Первая", L"Третья"}));
    EXPECT_TRUE(h.tree->HasTickedReports());
    // A group is never selected from the program either.
    h.tree->SelectItem(h.Group(L"2"));
    EXPECT_EQ(h.tree->GetSelection(), third);
}

TEST(ReportTemplateTree, ReloadStartsAfresh)
{
    Hosted h;
    h.Write(h.first + "/a.xml", {{"name", "Первая"}});
    h.Load();
    EXPECT_FALSE(h.tree->HasTickedReports());
    EXPECT_TRUE(h.tree->GetTickedReports().empty());
    h.tree->Expand(h.Group(L"Остальные"));
    wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    h.Press(h.PictureOf(h.Report(L"Остальные", L"Первая")));
    EXPECT_TRUE(h.tree->HasTickedReports());
    // Loading again clears the ticks and the current report and shows the same single report
    // afresh.
    h.Load();
    EXPECT_FALSE(h.tree->HasTickedReports());
    EXPECT_FALSE(h.tree->GetCurrentReport());
    EXPECT_EQ(h.Shown(), std::vector<std::wstring>{L"Остальные: Первая"});

    // Builds the tree by class name through wxWidgets' runtime type information; made this way it
    // has no parent and no templates, reports no ticks and is freed with a plain delete.
    wxObject* made = wxCreateDynamicObject("VReportTemplateTree");
    ASSERT_NE(wxDynamicCast(made, VReportTemplateTree), nullptr);
    EXPECT_TRUE(wxDynamicCast(made, VReportTemplateTree)->GetTickedReports().empty());
    delete made;
}

}  // namespace

}  // namespace reporttemplatetree_window_test
