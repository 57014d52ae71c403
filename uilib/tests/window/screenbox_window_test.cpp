// The value panel's windows on a real display (a virtual X server under
// CTest): what the plain rules decide must arrive in the controls.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "uilib/screenbox.h"
#include "uilib/testing/wxtestenv.h"

namespace screenbox_window_test {

namespace {

// Every window made through Keep is deleted in TearDown, so one a test leaves early through an
// ASSERT is still freed; SetUp requires the shared frame to exist.
class ScreenBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(wxtestenv::Frame(), nullptr); }
    void TearDown() override
    {
        for (wxWindow* w : windows_)
            delete w;
    }
    template <class W>
    W* Keep(W* window)
    {
        windows_.push_back(window);
        return window;
    }

    std::vector<wxWindow*> windows_;
};

// Keeps only the alignment bits of the style; wxTE_LEFT is 0 in wxWidgets, so a result of 0 means
// left alignment.
long Alignment(wxTextCtrl* text)
{
    return text->GetWindowStyleFlag() & (wxTE_LEFT | wxTE_CENTRE | wxTE_RIGHT);
}

TEST_F(ScreenBoxTest, RowsFromIdentifierAndTitle)
{
    // The last constructor argument is the grid's column count, as GridFilledLineByLine shows with
    // 3.
    auto* box = Keep(new VScreenBox(wxtestenv::Frame(), L"", 1));
    // A row with id -1 stays display-only even with the last argument true, while the row with id
    // 307 is editable and takes that id; the display row is right-aligned.
    EXPECT_TRUE(box->AddRow(L"км", 60, -1, true));
    EXPECT_TRUE(box->AddRow(L"м", 60, 307, true));
    box->ApplySizer();
    ASSERT_EQ(box->GetRowCount(), 2u);
    wxTextCtrl* shown = box->GetRow(0)->GetTextCtrl();
    wxTextCtrl* edited = box->GetRow(1)->GetTextCtrl();
    ASSERT_TRUE(shown && edited);
    EXPECT_FALSE(shown->IsEditable());
    EXPECT_TRUE(edited->IsEditable());
    EXPECT_EQ(edited->GetId(), 307);
    EXPECT_EQ(Alignment(shown), wxTE_RIGHT);
    // No title: no static box, the grid is the top sizer.
    EXPECT_EQ(box->GetSizer(), box->GetGrid());

    // The title-and-labels constructor makes one display-only, right-aligned row per label, three
    // here, inside a static box sizer labelled with the title.
    auto* titled = Keep(new VScreenBox(wxtestenv::Frame(), L"Координата", L"км", L"м", L"скор", 60));
    ASSERT_EQ(titled->GetRowCount(), 3u);
    auto* staticBox = dynamic_cast<wxStaticBoxSizer*>(titled->GetSizer());
    ASSERT_NE(staticBox, nullptr);
    EXPECT_EQ(staticBox->GetStaticBox()->GetLabel(), L"Координата");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(titled->GetRow(i)->GetTextCtrl()->IsEditable()) << i;
        EXPECT_EQ(Alignment(titled->GetRow(i)->GetTextCtrl()), wxTE_RIGHT) << i;
    }
    EXPECT_EQ(Keep(new VScreenBox(wxtestenv::Frame(), L"Положение на пути", L"напр-путь", L"перегон", 100))->GetRowCount(), 2u);
}

TEST_F(ScreenBoxTest, TextsAndClearWithoutEvents)
{
    auto* box = Keep(new VScreenBox(wxtestenv::Frame(), L"", 1));
    for (int i = 0; i < 3; ++i)
        box->AddRow(L"поле", 80, 300 + i, false);
    box->ApplySizer();
    int events = 0;
    box->Bind(wxEVT_TEXT, [&events](wxCommandEvent&) { ++events; });

    // SetText writes without sending wxEVT_TEXT; the handler bound on the box counts the text
    // events that reach it from its rows.
    box->SetText(0, L"712");
    box->SetText(2, L"перегон");
    EXPECT_EQ(box->GetText(0), L"712");
    EXPECT_EQ(box->GetText(2), L"перегон");
    EXPECT_EQ(events, 0);
    // The counter does see a change that sends its event.
    box->GetRow(1)->GetTextCtrl()->SetValue(L"x");
    EXPECT_EQ(events, 1);

    box->Clear();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(box->GetText(i), L"") << i;
    EXPECT_EQ(events, 1);

    // Each indexed method throws std::out_of_range for an index at or beyond the row count, 3 and
    // 5 here with three rows.
    EXPECT_THROW(box->GetText(5), std::out_of_range);
    EXPECT_THROW(box->SetText(3, L"x"), std::out_of_range);
    EXPECT_THROW(box->SetAlignment(3, 1), std::out_of_range);
    EXPECT_THROW(box->EnableRow(3, false), std::out_of_range);
}

// A written field is left as the toolkit's own quiet write leaves it: the
// whole new text, the cursor at the start, nothing selected, not marked as
// edited, and no event; on a display-only row and on an edited one alike.
TEST_F(ScreenBoxTest, WrittenFieldHoldsOnlyTheNewText)
{
    auto* box = Keep(new VScreenBox(wxtestenv::Frame(), L"", 1));
    box->AddRow(L"показ", 80);
    box->AddRow(L"ввод", 80, 310, true);
    box->ApplySizer();
    int events = 0;
    box->Bind(wxEVT_TEXT, [&events](wxCommandEvent&) { ++events; });
    for (std::size_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        wxTextCtrl* field = box->GetRow(row)->GetTextCtrl();
        box->SetText(row, L"1520.5");
        // A selection and a dirty mark are set first, so the next SetText has to reset both.
        field->SetSelection(1, 3);
        field->MarkDirty();
        box->SetText(row, L"Перегон 12");
        EXPECT_EQ(box->GetText(row), L"Перегон 12");
        EXPECT_EQ(field->GetInsertionPoint(), 0);
        EXPECT_FALSE(field->HasSelection());
        EXPECT_FALSE(field->IsModified());
        // Even with the cursor at the end, the next write leaves it at position 0.
        field->SetInsertionPointEnd();
        box->SetText(row, L"7");
        EXPECT_EQ(box->GetText(row), L"7");
        EXPECT_EQ(field->GetInsertionPoint(), 0);
        box->SetText(row, L"");
        EXPECT_EQ(box->GetText(row), L"");
    }
    EXPECT_EQ(events, 0);
}

TEST_F(ScreenBoxTest, ChoiceAndCheckRows)
{
    // The fifth argument picks the control: 1 gives a read-only combo box.
    auto* choice = Keep(new VScreenBox::Value(wxtestenv::Frame(), wxID_ANY, L"Источник", wxSize(120, -1), 1, true));
    ASSERT_NE(choice->GetComboBox(), nullptr);
    EXPECT_TRUE(choice->GetComboBox()->HasFlag(wxCB_READONLY));
    // Adds the items and selects the given index, 1 here; Clear later drops the selection but
    // keeps the items.
    choice->AppendChoices({L"Сеть", L"Файл"}, 1);
    EXPECT_EQ(choice->GetComboBox()->GetCount(), 2u);
    EXPECT_EQ(choice->GetComboBox()->GetSelection(), 1);
    EXPECT_EQ(choice->GetComboBox()->GetString(0), L"Сеть");
    choice->Clear();
    EXPECT_EQ(choice->GetComboBox()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(choice->GetComboBox()->GetCount(), 2u);

    // Kind 2 gives a check box; with an empty label no label window is made.
    auto* check = Keep(new VScreenBox::Value(wxtestenv::Frame(), wxID_ANY, L"", wxDefaultSize, 2, false));
    ASSERT_NE(check->GetCheckBox(), nullptr);
    EXPECT_EQ(check->GetLabelWindow(), nullptr);
    check->SetCheck(true);
    EXPECT_TRUE(check->GetCheckBox()->GetValue());
    check->Clear();
    EXPECT_FALSE(check->GetCheckBox()->GetValue());
}

TEST_F(ScreenBoxTest, WrongKindOperationsThrow)
{
    struct Row {
        int kind;
        VScreenBox::Value* value;
    };
    std::vector<Row> rows;
    // Kinds 0, 1 and 2 give the text, combo and check rows; 5 is none of these and yields a row
    // with only its label.
    for (int kind : {0, 1, 2, 5})
        rows.push_back({kind, Keep(new VScreenBox::Value(wxtestenv::Frame(), wxID_ANY, L"метка", wxDefaultSize, kind, false))});

    const auto description = [](const wchar_t* control) {
        return std::wstring(L"VScreenBox: ожидается тип данных ") + control;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // For a matching kind the operation must succeed; otherwise it must throw
        // DataTypeException naming the expected control, and any other exception fails the test.
        const auto expect = [&](bool ok, const wchar_t* control, auto op) {
            if (ok) {
                EXPECT_NO_THROW(op());
                return;
            }
            try {
                op();
                ADD_FAILURE() << "no exception";
            } catch (const VScreenBox::DataTypeException& e) {
                EXPECT_EQ(e.GetDescription(), description(control));
                EXPECT_EQ(e.GetDetails(), L"Выбранное поле имеет другой тип данных");
            }
        };
        expect(r.kind == 0, L"wxTextCtrl", [&] { r.value->SetText(L"1"); });
        expect(r.kind == 0, L"wxTextCtrl", [&] { (void)r.value->GetText(); });
        expect(r.kind == 1, L"wxComboBox", [&] { r.value->AppendChoices({L"a"}, 0); });
        expect(r.kind == 2, L"wxCheckBox", [&] { r.value->SetCheck(true); });
        // These skip a missing control.
        EXPECT_NO_THROW(r.value->Clear());
        EXPECT_NO_THROW(r.value->SetAlignment(VTextAlignment::Centre));
    }
    // The label-only row has nothing to enable.
    EXPECT_FALSE(rows.back().value->Enable(false));
}

TEST_F(ScreenBoxTest, GridFilledLineByLine)
{
    auto* box = Keep(new VScreenBox(wxtestenv::Frame(), L"", 3));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(box->AddRow(L"r" + std::to_wstring(i), 40));
    box->ApplySizer();
    box->Layout();
    wxFlexGridSizer* grid = box->GetGrid();
    // Six rows over three columns fill two grid lines, left to right, so row 3 starts the second
    // line under row 0.
    EXPECT_EQ(grid->GetCols(), 3);
    EXPECT_EQ(grid->GetEffectiveRowsCount(), 2);
    const auto pos = [box](int i) { return box->GetRow(i)->GetPosition(); };
    EXPECT_EQ(pos(1).y, pos(0).y);
    EXPECT_GT(pos(1).x, pos(0).x);
    EXPECT_GT(pos(2).x, pos(1).x);
    EXPECT_EQ(pos(3).x, pos(0).x);
    EXPECT_GT(pos(3).y, pos(0).y);
}

TEST_F(ScreenBoxTest, AlignmentModes)
{
    auto* box = Keep(new VScreenBox(wxtestenv::Frame(), L"", 1));
    box->AddRow(L"a", 60, 301, true);
    box->ApplySizer();
    wxTextCtrl* text = box->GetRow(0)->GetTextCtrl();
    // 1 gives right, 0 centre and -1 left alignment.
    box->SetAlignment(0, 1);
    EXPECT_EQ(Alignment(text), wxTE_RIGHT);
    box->SetAlignment(0, 0);
    EXPECT_EQ(Alignment(text), wxTE_CENTRE);
    box->SetAlignment(0, -1);
    EXPECT_EQ(Alignment(text), wxTE_LEFT);
    // The other style bits stay.
    EXPECT_TRUE(text->IsEditable());
}

TEST_F(ScreenBoxTest, EnableTouchesTheControlOnly)
{
    auto* box = Keep(new VScreenBox(wxtestenv::Frame(), L"", 2));
    box->AddRow(L"a", 60);
    box->AddRow(L"b", 60);
    box->ApplySizer();
    // EnableRow returns whether the state changed, so disabling a row that is already disabled
    // returns false; the label window stays enabled.
    EXPECT_TRUE(box->EnableRow(0, false));
    EXPECT_FALSE(box->GetRow(0)->GetTextCtrl()->IsEnabled());
    EXPECT_TRUE(box->GetRow(0)->GetLabelWindow()->IsEnabled());
    EXPECT_FALSE(box->EnableRow(0, false));  // already so
    // EnableAll switches the control of every row.
    box->EnableAll(false);
    EXPECT_FALSE(box->GetRow(1)->GetTextCtrl()->IsEnabled());
    box->EnableAll(true);
    EXPECT_TRUE(box->GetRow(0)->GetTextCtrl()->IsEnabled());
    EXPECT_TRUE(box->GetRow(1)->GetTextCtrl()->IsEnabled());
}

TEST_F(ScreenBoxTest, BoxWithoutAppliedSizerIsReleased)
{
    // Destroyed before ApplySizer: the box still owns its sizers (the leak
    // check of the sanitizer build sees them otherwise).
    auto* box = new VScreenBox(wxtestenv::Frame(), L"Без раскладки", 2);
    box->AddRow(L"a", 60);
    delete box;
}

}  // namespace

}  // namespace screenbox_window_test
