// The ride lists under the virtual display: their columns and minimum
// sizes, the deviation list's rank filter, texts and colours, the kept
// record behind each row (a separator has none), the kilometre rows, the
// pairing of the rails' gaps, the stored column widths and the two
// deviation dialogs of the main window.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "baselib/datatree.h"
#include "baselib/testing/logcapture.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/hashname.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/ridecontrol/ridemessages.h"
#include "mv/core/columnwidths.h"
#include "mv/core/commands.h"
#include "mv/core/ridelistrows.h"
#include "mv/ctrlarealist.h"
#include "mv/kmlist.h"
#include "mv/ovrlist.h"
#include "mv/ovrsdialog.h"
#include "mv/tests/window/mainwindowfixture.h"
#include "mv/zazorlist.h"
#include "uilib/testing/wxtestenv.h"

namespace ridelists_window_test {

namespace {

using namespace std::chrono_literals;

struct Column {
    const wchar_t* title;
    int format;
    int width;
};

// Checks the column count with ASSERT first, so the loop never reads past the list's columns; each
// failure is tagged with the column index i.
void ExpectColumns(wxListCtrl& list, const std::vector<Column>& columns)
{
    ASSERT_EQ(list.GetColumnCount(), static_cast<int>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        wxListItem item;
        // GetColumn fills only the fields named in the mask, so text, alignment and width must all
        // be requested before they are compared.
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
        ASSERT_TRUE(list.GetColumn(static_cast<int>(i), item));
        EXPECT_EQ(item.GetText(), columns[i].title) << i;
        EXPECT_EQ(item.GetAlign(), columns[i].format) << i;
        EXPECT_EQ(list.GetColumnWidth(static_cast<int>(i)), columns[i].width) << i;
    }
}

// Short aliases for the two alignments, so each expected column fits on one line of a table.
constexpr int R = wxLIST_FORMAT_RIGHT;
constexpr int L = wxLIST_FORMAT_LEFT;

// Defaults describe a deviation of type 5, degree 1 on km 12 of group 1 that is neither
// restricting, close to the upper bound nor excluded; each test overrides only the fields it needs
// through designated initializers.
struct Dev {
    uint32_t type = 5;
    int64_t degree = 1;
    bool restricts = false;
    bool close = false;
    int32_t km = 12;
    bool excluded = false;
    int group = 1;
};

// Builds a VOverstepAnalysis from a Dev: every deviation gets value 14, length 12 and order speeds
// 120/80, and only a restricting one gets restricted speeds 60/60.
std::shared_ptr<VBasicOverstep> Make(const Dev& d)
{
    VOverstepData data;
    // Begin, end and coordinate are all the km times 1000, so km 12 gives 12000.0; the way
    // coordinate puts it at metre 345.6 of that km.
    data.begin = data.end = data.coord = 1000.0 * d.km;
    data.wayCoord = VWayCoord(d.km, 345.6f);
    data.type = d.type;
    data.degree = d.degree;
    data.closeToUpper = d.close;
    data.value = 14;
    data.length = 12;
    data.prkSpeeds = VSpeeds(120, 80);
    if (d.restricts)
        data.restrictedSpeeds = VSpeeds(60, 60);
    auto o = std::make_shared<VOverstepAnalysis>(data, d.group, 0, 0);
    // An excluded deviation keeps its row, but its restriction column is shown empty, as the texts
    // test checks on row 3.
    if (d.excluded)
        o->Exclude(L"причина");
    return o;
}

// The lists are made over the shared frame, and go with the test.
template <typename List>
class Owned {
public:
    // The list is a child of the shared test frame, sized 600x300; the destructor ends it with
    // Destroy, the wx way of removing a window, so lists from earlier tests do not stay on the
    // frame.
    Owned() : list_(new List(wxtestenv::Frame(), wxID_ANY)) { list_->SetSize(600, 300); }
    ~Owned() { list_->Destroy(); }
    List* operator->() const { return list_; }
    List& operator*() const { return *list_; }

private:
    List* list_;
};

// Looks the row's text kind up in the list's own colour table, so tests compare the colour
// actually drawn rather than the kind.
wxColour TextColour(VMvListCtrl& list, std::size_t row)
{
    return GetListColour(list.GetColours(), list.GetRowData(row).textKind);
}

class RideListsTest : public ::testing::Test {
protected:
    testing_support::ScopedOptions options_;
    testing_support::LogCapture log_;
};

}  // namespace

TEST_F(RideListsTest, ColumnsAndMinimumSizes)
{
    {
        Owned<VMvOvrList> list;
        ExpectColumns(*list, {{L"км", R, 50},
                              {L"м", R, 50},
                              {L"тип", L, 80},
                              {L"разм", R, 50},
                              {L"длина", R, 65},
                              {L"ст", R, 35},
                              {L"баллы", R, 50},
                              {L"приказ", R, 105},
                              {L"огр", R, 105},
                              {L"примечания", L, 150}});
        // The minimum width is fixed; a height of -1 leaves the height free.
        EXPECT_EQ(list->GetMinSize(), wxSize(790, -1));
    }
    {
        Owned<VMvKmList> list;
        // Without the option set, column 5 is the three-part points column at width 250.
        EXPECT_FALSE(list->IsInstructionCP617());
        ExpectColumns(*list, {{L"км", R, 100},
                              {L"2 ст", R, 50},
                              {L"3 ст", R, 50},
                              {L"4 ст", R, 50},
                              {L"# огр", R, 50},
                              {L"баллы (грк/крв/доп)", R, 250},
                              {L"огр", R, 200},
                              {L"оценка", R, 50},
                              {L"примечания", L, 100},
                              {L"дист/пчу (длина)", L, 200}});
        EXPECT_EQ(list->GetMinSize(), wxSize(1000, -1));
    }
    {
        // The instruction as it is when the list is made.
        testing_support::SetDetectOption(L"INSTRUCTION", L"ЦП-617");
        Owned<VMvKmList> list;
        EXPECT_TRUE(list->IsInstructionCP617());
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        // With ЦП-617 in force, column 5 is the single points column, 100 wide.
        ASSERT_TRUE(list->GetColumn(5, item));
        EXPECT_EQ(item.GetText(), L"баллы");
        EXPECT_EQ(list->GetColumnWidth(5), 100);
    }
    {
        Owned<VMvCtrlAreaList> list;
        ExpectColumns(*list, {{L"км", R, 50},
                              {L"м", R, 50},
                              {L"тип", L, 200},
                              {L"разм", R, 90},
                              {L"норма", R, 90},
                              {L"дельта", R, 90},
                              {L"статус", L, 200}});
        EXPECT_EQ(list->GetMinSize(), wxSize(800, -1));
    }
    {
        Owned<VMvZazorList> list;
        ExpectColumns(*list, {{L"км", R, 50},
                              {L"м", R, 50},
                              {L"левый (мм)", R, 100},
                              {L"правый (мм)", R, 120},
                              {L"шаг (м)", R, 100},
                              {L"ДПП", R, 100}});
        // The gap list sets no minimum size at all.
        EXPECT_EQ(list->GetMinSize(), wxDefaultSize);
    }
}

// The cases pin the rank rule: degree 1 needs a setting of 5; degree 2 needs 4, or 3 when close to
// the upper bound; degree 3 is left out at 1 unless close; degree 4, restricting deviations and
// type 29 are listed even at 0; type 21 needs at least 1.
TEST_F(RideListsTest, DeviationsListedByRankAgainstTheSetting)
{
    struct Case {
        const char* name;
        Dev dev;
        int indicate;
        bool listed;
    };
    const Case cases[] = {
        {"degree 1 with 4", {.degree = 1}, 4, false},
        {"degree 1 with 5", {.degree = 1}, 5, true},
        {"degree 2 with 4", {.degree = 2}, 4, true},
        {"degree 2 with 3", {.degree = 2}, 3, false},
        {"degree 2 close with 3", {.degree = 2, .close = true}, 3, true},
        {"degree 3 with 1", {.degree = 3}, 1, false},
        {"degree 3 close with 1", {.degree = 3, .close = true}, 1, true},
        {"restricting with 0", {.degree = 2, .restricts = true}, 0, true},
        {"degree 4 with 0", {.degree = 4}, 0, true},
        {"degree 3 with 0", {.degree = 3}, 0, false},
        {"type 29 with 0", {.type = 29}, 0, true},
        {"type 21 with 0", {.type = 21}, 0, false},
        {"type 21 with 1", {.type = 21}, 1, true},
    };
    Owned<VMvOvrList> list;
    // The bool result adds 0 or 1, so rows tracks the expected count; both the row count and the
    // kept deviation count must follow it, showing a rejected deviation leaves neither.
    std::size_t rows = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(list->AddOverstep(Make(c.dev), c.indicate), c.listed) << c.name;
        rows += c.listed;
        EXPECT_EQ(list->GetRowCount(), rows) << c.name;
        EXPECT_EQ(list->GetOverstepCount(), rows) << c.name;
    }
}

TEST_F(RideListsTest, DeviationRowTextsAndColours)
{
    Owned<VMvOvrList> list;
    // Widening with its count; a restricting one; degree 3; an excluded
    // restricting one; degree 2.
    const std::shared_ptr<VBasicOverstep> widening = Make({.type = 1, .degree = 4, .km = 12});
    ASSERT_TRUE(list->AddOverstep(widening, 5));
    ASSERT_TRUE(list->AddOverstep(Make({.degree = 2, .restricts = true, .km = 12}), 5));
    ASSERT_TRUE(list->AddOverstep(Make({.degree = 3, .km = 12}), 5));
    ASSERT_TRUE(list->AddOverstep(Make({.degree = 2, .restricts = true, .km = 13, .excluded = true}), 5));
    ASSERT_TRUE(list->AddOverstep(Make({.degree = 2, .km = 13}), 5));

    const std::vector<std::wstring> first = list->GetRow(0);
    // One cell per column, ten in all.
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first[0], L"12");
    // Metre 345.6 from Make is shown rounded to 346.
    EXPECT_EQ(first[1], L"346");
    EXPECT_EQ(first[2], widening->GetTypeText());
    // For a widening the length cell joins the length text and the extra text in parentheses.
    EXPECT_EQ(first[4], widening->GetLengthText() + L" (" + widening->GetExtraText() + L")");
    EXPECT_EQ(first[5], L"4");
    // The order column is the compact text of Make's order speeds 120/80.
    EXPECT_EQ(first[7], VSpeeds(120, 80).ToCompactString());
    // Row 1 restricts and shows its restriction; row 3 restricts too but is excluded, so its cell
    // is empty.
    EXPECT_FALSE(list->GetRow(1)[8].empty());
    EXPECT_EQ(list->GetRow(3)[8], L"");

    // A restricting row is drawn red, degree 3 and degree 4 rows blue, and a plain degree 2 row
    // keeps the normal text kind.
    EXPECT_EQ(TextColour(*list, 1), wxColour(192, 0, 0));
    EXPECT_EQ(TextColour(*list, 2), wxColour(0, 0, 255));
    EXPECT_EQ(TextColour(*list, 0), wxColour(0, 0, 255));
    EXPECT_EQ(list->GetRowData(4).textKind, kRowTextNormal);
    // Three rows of km 12 share a background, km 13 changes it.
    const int backs[] = {5, 5, 5, 6, 6};
    for (std::size_t i = 0; i < std::size(backs); ++i)
        EXPECT_EQ(list->GetRowData(i).backKind, backs[i]) << i;
}

TEST_F(RideListsTest, EachRowLeadsToItsOwnDeviationAndASeparatorToNone)
{
    Owned<VMvOvrList> list;
    const std::shared_ptr<VBasicOverstep> a = Make({.degree = 4, .km = 1});
    const std::shared_ptr<VBasicOverstep> b = Make({.degree = 4, .km = 2});
    ASSERT_TRUE(list->AddOverstep(a, 0));
    // Separators take rows 1 and 3, so b lands on row 2 while being only the second kept
    // deviation.
    list->AddSeparator();
    ASSERT_TRUE(list->AddOverstep(b, 0));
    list->AddSeparator();

    EXPECT_EQ(list->GetRowOverstep(0), a);
    EXPECT_EQ(list->GetRowOverstep(2), b);
    // The record index counts kept deviations only, so row 2 maps to record 1.
    EXPECT_EQ(list->GetRecordIndex(2), 1u);
    // Separator rows 1 and 3, row 4 past the end and -1 for no selection all yield no deviation.
    for (long row : {1L, 3L, 4L, -1L})
        EXPECT_EQ(list->GetRowOverstep(row), nullptr) << row;
    // A separator row fills all ten columns with "-----".
    EXPECT_EQ(list->GetRow(3), std::vector<std::wstring>(10, L"-----"));

    list->Clear();
    EXPECT_EQ(list->GetRowCount(), 0u);
    EXPECT_EQ(list->GetOverstepCount(), 0u);
    EXPECT_EQ(list->GetRowOverstep(0), nullptr);

    // A message without its deviation: logged, nothing kept.
    EXPECT_FALSE(list->AddOverstep(nullptr, 5));
    EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"без отступления"));
    EXPECT_EQ(list->GetRowCount(), 0u);
}

TEST_F(RideListsTest, DeviationWhoseTextsFailIsLoggedAndLeftOut)
{
    // GetValueText throws, so building this deviation's row texts fails inside AddOverstep.
    class Failing : public VOverstepAnalysis {
    public:
        Failing() : VOverstepAnalysis(VOverstepData{}, 1, 0, 0) {}
        std::wstring GetValueText() const override { throw std::runtime_error("нет значения"); }
    };
    Owned<VMvOvrList> list;
    EXPECT_FALSE(list->AddOverstep(std::make_shared<Failing>(), 5));
    EXPECT_EQ(list->GetRowCount(), 0u);
    EXPECT_EQ(list->GetOverstepCount(), 0u);
    // The exception's message is carried into the logged error, and the list keeps neither a row
    // nor the deviation.
    EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"Не удалось добавить отступление в список: нет значения"));
}

TEST_F(RideListsTest, ActivatingADeviationRowDoesNothing)
{
    Owned<VMvOvrList> list;
    ASSERT_TRUE(list->AddOverstep(Make({.degree = 4}), 0));
    int reachedParent = 0;
    auto count = [&](wxListEvent&) { ++reachedParent; };
    // A handler on the parent frame counts any activation that propagates past the list.
    wxtestenv::Frame()->Bind(wxEVT_LIST_ITEM_ACTIVATED, count);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    event.SetEventObject(&*list);
    event.m_itemIndex = 0;
    // ProcessEvent returning true means the list's own handler took the event.
    EXPECT_TRUE(list->GetEventHandler()->ProcessEvent(event));
    // Unbound before the checks, because the lambda refers to the local counter and must not
    // outlive it on the shared frame.
    wxtestenv::Frame()->Unbind(wxEVT_LIST_ITEM_ACTIVATED, count);
    EXPECT_EQ(reachedParent, 0);
    EXPECT_EQ(list->GetRowCount(), 1u);
}

TEST_F(RideListsTest, ControlAreasAreKeptAndDoNotScroll)
{
    Owned<VMvCtrlAreaList> list;
    std::vector<std::shared_ptr<VBasicOverstep>> areas;
    for (int i = 0; i < 60; ++i) {
        // Only the first area has degree 4, making row 0 an alarm row; kms run 5 to 10, ten areas
        // each; type 44 is shown as "СКО шаблон".
        areas.push_back(Make({.type = 44, .degree = i == 0 ? 4 : 0, .km = 5 + i / 10, .group = 8}));
        ASSERT_TRUE(list->AddArea(areas.back()));
        if (i == 30)
            list->AddSeparator();
    }
    // The condition never holds, so this simply runs pending events for 50 ms before the top row
    // is read, showing the list did not scroll to its newest row.
    wxtestenv::PumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(list->GetTopItem(), 0);
    EXPECT_EQ(list->GetRowCount(), 61u);
    EXPECT_EQ(list->GetRow(0)[2], L"СКО шаблон");
    EXPECT_EQ(list->GetRowData(0).textKind, kRowTextAlarm);
    EXPECT_EQ(list->GetRowData(1).textKind, kRowTextNormal);
    EXPECT_EQ(list->GetRowArea(32), areas[31]);
    EXPECT_EQ(list->GetRowArea(31), nullptr);
    // A null area is refused.
    EXPECT_FALSE(list->AddArea(nullptr));
    list->Clear();
    EXPECT_EQ(list->GetAreaCount(), 0u);
}

TEST_F(RideListsTest, KilometreRowKeepsItsTextsOnly)
{
    VMVKmPlace place;
    place.km.km = 12;
    place.km.base = 0;
    place.km.end = 1000;
    place.pchText = L"ПЧ-3";
    place.pchuText = L"ПЧУ-1";
    // Km 12 spans base 0 to end 1000, with two frames at 0 and 999.6.
    auto km = std::make_shared<VMVKmData>(place);
    for (double x : {0.0, 999.6}) {
        auto frame = std::make_shared<VMvParameter>();
        frame->absCoord = frame->correctedAbsCoord = x;
        km->AddFrame(frame);
    }
    // Watches the record so the test can show the list holds no reference to it.
    std::weak_ptr<VMVKmData> watched = km;

    Owned<VMvKmList> list;
    ASSERT_TRUE(list->AddKm(*km));
    // Adding the same km twice is accepted: the list keeps both rows.
    ASSERT_TRUE(list->AddKm(*km));
    place.km.km = 13;
    place.pchuText = L"ПЧУ-2";
    // Km 13 under another ПЧУ text, added from a temporary.
    ASSERT_TRUE(list->AddKm(VMVKmData(place)));
    const std::vector<std::wstring> row = list->GetRow(0);
    EXPECT_EQ(row[0], L"12");
    // The last cell joins the ПЧ and ПЧУ texts with "/" and adds 1000 in parentheses, here with
    // base 0 and end 1000.
    EXPECT_EQ(row[9], L"ПЧ-3/ПЧУ-1 (1000)");
    // The row's item value is the hash of the ПЧ and ПЧУ texts joined by "-".
    EXPECT_EQ(list->GetRowData(0).itemValue, static_cast<int64_t>(HashName(L"ПЧ-3-ПЧУ-1")));
    EXPECT_EQ(list->GetRowData(0).textKind, KmTextKind(km->GetMark()));
    // Km rows keep no record behind them.
    EXPECT_EQ(list->GetRowData(0).record, VListRow::kNoRecord);
    // Striped by distance and section.
    EXPECT_EQ(list->GetRowData(1).backKind, 5);
    EXPECT_EQ(list->GetRowData(2).backKind, 6);
    // The record and its frames go when the ride lets them go.
    km.reset();
    EXPECT_TRUE(watched.expired());
}

TEST_F(RideListsTest, GapsOfBothRailsPairedIntoRows)
{
    // Side -1 fills the left column and 1 the right; the counter is four times the coordinate, so
    // 100 gives 400 in the ДПП column, and the way coordinate puts the gap at metre x of km 1.
    auto gap = [](int side, float mm, double x) {
        VZazorRecord r;
        r.side = side;
        r.gap = mm;
        r.coordinate = x;
        r.counter = static_cast<uint32_t>(x * 4);
        r.wayCoord = VWayCoord(1, static_cast<float>(x));
        r.direction = 1;
        r.orientation = -1;
        return r;
    };
    Owned<VMvZazorList> list;
    // Side 0 makes no row and leaves nothing pending.
    list->AddGap(gap(0, 5, 10));  // no side: ignored
    EXPECT_FALSE(list->GetPending());
    // A lone left gap waits pending for its right partner, so no row yet.
    list->AddGap(gap(-1, 5, 100));
    EXPECT_EQ(list->GetRowCount(), 0u);
    // A second left gap closes the first as a row alone: left 5, right empty, empty step as the
    // first row, ДПП 400.
    list->AddGap(gap(-1, 6, 100.25));  // the same rail: the first alone
    ASSERT_EQ(list->GetRowCount(), 1u);
    EXPECT_EQ(list->GetRow(0), (std::vector<std::wstring>{L"1", L"100", L"5", L"", L"", L"400"}));
    // The right gap is 1.0 m after the pending left at 100.25, close enough to share a row: metre
    // 100, step 0 from the row at 100, ДПП 401.
    list->AddGap(gap(1, 7, 101.25));  // 1.0 m: one row with both
    ASSERT_EQ(list->GetRowCount(), 2u);
    EXPECT_EQ(list->GetRow(1), (std::vector<std::wstring>{L"1", L"100", L"6", L"7", L"0", L"401"}));
    EXPECT_FALSE(list->GetPending());
    list->AddGap(gap(-1, 3, 200));
    // At 1.01 m apart the left gap at 200 becomes a row alone, its step 100 from 100.25, and the
    // right gap stays pending.
    list->AddGap(gap(1, 4, 201.01));  // 1.01 m: the left alone, the right pending
    ASSERT_EQ(list->GetRowCount(), 3u);
    EXPECT_EQ(list->GetRow(2)[3], L"");
    EXPECT_EQ(list->GetRow(2)[4], L"100");
    ASSERT_TRUE(list->GetPending());
    EXPECT_EQ(list->GetPending()->rightGap, 4.0f);

    // The pending gap belongs to the part before the separator.
    list->AddSeparator();
    ASSERT_EQ(list->GetRowCount(), 5u);
    EXPECT_EQ(list->GetRow(3)[3], L"4");
    EXPECT_EQ(list->GetRow(4)[0], L"-----");
    EXPECT_FALSE(list->GetPending());
    list->AddGap(gap(-1, 9, 300));
    // The gap at 400 closes the one at 300 as row 5 and stays pending, so row 6 does not exist
    // yet.
    list->AddGap(gap(-1, 8, 400));
    ASSERT_EQ(list->GetRowCount(), 6u);
    // Each row leads to its own gap, also below the separator.
    ASSERT_NE(list->GetRowZazor(5), nullptr);
    EXPECT_EQ(list->GetRowZazor(5)->leftGap, 9.0f);
    // Direction and orientation are kept from the record added.
    EXPECT_EQ(list->GetRowZazor(5)->direction, 1);
    EXPECT_EQ(list->GetRowZazor(5)->orientation, -1);
    EXPECT_EQ(list->GetRowZazor(4), nullptr);
    EXPECT_EQ(list->GetRowZazor(6), nullptr);
    // Five gap rows: rows 0 to 3 and 5, the separator row not counted.
    EXPECT_EQ(list->GetZazorRows().size(), 5u);

    list->Clear();
    EXPECT_EQ(list->GetRowCount(), 0u);
    EXPECT_TRUE(list->GetZazorRows().empty());
    EXPECT_FALSE(list->GetPending());
    // A new ride's first row has no step.
    list->AddGap(gap(-1, 1, 500));
    list->AddGap(gap(-1, 1, 600));
    // After Clear the step is measured from no previous row, so the first row of a new ride has an
    // empty step.
    EXPECT_EQ(list->GetRow(0)[4], L"");
}

TEST_F(RideListsTest, StoredWidthOfTheFirstColumnOnly)
{
    Owned<VMvKmList> list;
    VDataTree layout;
    // Only column 0 has a stored width; keys are the layout name followed by the column index.
    layout.SetString(L"KmList_0", L"10");
    RestoreColumnWidths(*list, layout, kKmListLayout);
    // A stored 10 comes back as 25, not as stored.
    EXPECT_EQ(list->GetColumnWidth(0), 25);
    const int defaults[] = {100, 50, 50, 50, 50, 250, 200, 50, 100, 200};
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(list->GetColumnWidth(i), defaults[i]) << i;
    VDataTree saved;
    // Saving writes every column, including the restored first one as 25 and the last at its
    // default 200.
    SaveColumnWidths(*list, saved, kKmListLayout);
    EXPECT_EQ(saved.GetString(L"KmList_0", L""), L"25");
    EXPECT_EQ(saved.GetString(L"KmList_9", L""), L"200");
}

// The main window's two deviation dialogs.
class OvrsDialogsTest : public mainwindowfixture::MainWindowFixture {};

TEST_F(OvrsDialogsTest, MadeOnceCollectWhileHiddenAndShowMaximisedOnTheirKeys)
{
    Open();
    // Both dialogs exist as soon as the window is open, index 0 for deviations and 1 for the
    // express assessment, before either is shown.
    VMvOvrsDialog* deviations = frame_->GetOvrsDialog(0);
    VMvOvrsDialog* express = frame_->GetOvrsDialog(1);
    ASSERT_NE(deviations, nullptr);
    ASSERT_NE(express, nullptr);
    EXPECT_EQ(deviations->GetTitle(), L"Отступления");
    EXPECT_EQ(express->GetTitle(), L"Экспресс-оценка");
    EXPECT_FALSE(deviations->IsShown());
    EXPECT_FALSE(express->IsShown());
    const long style = deviations->GetWindowStyleFlag();
    for (long flag : {wxCAPTION, wxSYSTEM_MENU, wxCLOSE_BOX, wxMINIMIZE_BOX, wxMAXIMIZE_BOX, wxRESIZE_BORDER})
        EXPECT_TRUE(style & flag) << flag;
    // Side by side, each list with the same share.
    wxWindow* left = deviations->GetList(0);
    wxWindow* right = deviations->GetList(1);
    ASSERT_NE(left, right);
    EXPECT_LT(left->GetPosition().x, right->GetPosition().x);
    EXPECT_EQ(left->GetPosition().y, right->GetPosition().y);
    // Two deviation lists side by side need at least twice one list's minimum width of 790.
    EXPECT_GE(deviations->GetMinSize().GetWidth(), 2 * 790);

    // Deviations of degree 4 of each group (listed whatever the setting).
    std::deque<VMvMessageData> messages;
    // Each deviation's km equals its group, so the km column shows which group reached which list:
    // groups 1 and 3 go to the left deviations list, 2 and 4 to the right, 5 and 6 to the express
    // lists, and group 8 to none of these four.
    for (int group : {1, 2, 3, 4, 5, 6, 8}) {
        VMvMessageData message(kMessageDeviation, L"", VWayCoord(3, 100));
        message.deviation = Make({.degree = 4, .km = group, .group = group});
        messages.push_back(message);
    }
    // A degree-1 deviation of group 1: not listed with IndicateOvrs 0.
    VMvMessageData low(kMessageDeviation, L"", VWayCoord(3, 100));
    low.deviation = Make({.degree = 1, .km = 9, .group = 1});
    messages.push_back(low);
    messages.push_back(VMvMessageData(kMessagePartBoundary, L"", VWayCoord()));
    frame_->ProcessRideEvents(messages);

    // Collects the km cell of each row of a list.
    auto kms = [](VMvOvrList* list) {
        std::vector<std::wstring> shown;
        for (std::size_t i = 0; i < list->GetRowCount(); ++i)
            shown.push_back(list->GetRow(i)[0]);
        return shown;
    };
    EXPECT_EQ(kms(deviations->GetList(0)), (std::vector<std::wstring>{L"1", L"3"}));
    EXPECT_EQ(kms(deviations->GetList(1)), (std::vector<std::wstring>{L"2", L"4"}));
    EXPECT_EQ(kms(express->GetList(0)), (std::vector<std::wstring>{L"5"}));
    EXPECT_EQ(kms(express->GetList(1)), (std::vector<std::wstring>{L"6"}));
    // Collecting rows while hidden does not show a dialog.
    EXPECT_FALSE(express->IsShown());

    wxCommandEvent f10(wxEVT_MENU, kIdExpressDialog);
    // The express menu command shows only the express dialog, and not as a modal one.
    frame_->GetEventHandler()->ProcessEvent(f10);
    EXPECT_TRUE(express->IsShown());
    EXPECT_FALSE(deviations->IsShown());
    EXPECT_FALSE(express->IsModal());
    wxCommandEvent f9(wxEVT_MENU, kIdDeviationsDialog);
    frame_->GetEventHandler()->ProcessEvent(f9);
    EXPECT_TRUE(deviations->IsShown());
    // The same dialogs, with their rows.
    EXPECT_EQ(frame_->GetOvrsDialog(1), express);
    EXPECT_EQ(express->GetList(0)->GetRowCount(), 1u);
}

}  // namespace ridelists_window_test
