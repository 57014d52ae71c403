// The start-point confirmation: what it shows, how its fields keep OK, and
// the answer the ride controller gets through the main window.

#include <gtest/gtest.h>

#include <string>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "baselib/encoding.h"
#include "mv/startpointdialog.h"
#include "uilib/screenbox.h"
#include "uilib/testing/dialogdriver.h"
#include "uilib/testing/wxtestenv.h"

namespace startpointdialog_window_test {

namespace {

// Finds the field by id and fails the test if it is not a text control; the ASSERT returns only
// from this helper, so the caller goes on.
void Type(VMvStartPointConfirmDialog& dialog, int id, const wchar_t* text)
{
    auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
    ASSERT_NE(field, nullptr) << id;
    // The dialog handles the event this sends by parsing the field again and enabling or disabling
    // OK.
    field->SetValue(text);  // sends the text-changed event
}

class StartPointDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(wxtestenv::Frame(), nullptr);
        // The distance 812.3 and the absolute coordinate 1234.6 are shown rounded to whole metres,
        // 812 and 1235, and the start metre 456.7 is shown as 457.
        dialog_ = new VMvStartPointConfirmDialog(wxtestenv::Frame(), 812.3f, 1234.6, VWayCoord(127, 456.7f),
                                                 L"км столб");
    }
    // Destroy is used rather than delete, so the window toolkit frees the dialog once it is idle.
    void TearDown() override { dialog_->Destroy(); }

    VMvStartPointConfirmDialog* dialog_ = nullptr;
};

TEST_F(StartPointDialog, ShowsTheRideGreyedAndThePointToEdit)
{
    EXPECT_EQ(dialog_->GetTitle(), L"Подтверждение точки старта");
    VScreenBox& info = *dialog_->GetInfoBox();
    ASSERT_EQ(info.GetRowCount(), 3u);
    const wchar_t* labels[] = {L"Пройденный путь, м", L"Абс. координата, м", L"Метка оператора"};
    const wchar_t* texts[] = {L"812", L"1235", L"км столб"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(info.GetRow(i)->GetLabelWindow()->GetLabel(), labels[i]);
        EXPECT_EQ(info.GetText(i), texts[i]);
        EXPECT_FALSE(info.GetRow(i)->GetTextCtrl()->IsEnabled());
        EXPECT_EQ(info.GetRow(i)->GetTextCtrl()->GetSize().GetWidth(), 100);
    }
    VScreenBox& start = *dialog_->GetStartBox();
    ASSERT_EQ(start.GetRowCount(), 2u);
    // The ids 401 and 402 are the ones the helper Type uses to reach the kilometre and metre
    // fields.
    EXPECT_EQ(start.GetRow(0)->GetTextCtrl()->GetId(), 401);
    EXPECT_EQ(start.GetRow(1)->GetTextCtrl()->GetId(), 402);
    EXPECT_EQ(start.GetRow(0)->GetLabelWindow()->GetLabel(), L"км");
    EXPECT_EQ(start.GetRow(1)->GetLabelWindow()->GetLabel(), L"м");
    EXPECT_EQ(start.GetText(0), L"127");
    EXPECT_EQ(start.GetText(1), L"457");
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(start.GetRow(i)->GetTextCtrl()->IsEnabled());
        EXPECT_TRUE(start.GetRow(i)->GetTextCtrl()->HasFlag(wxTE_RIGHT));
    }
    // The texts written at the start send no event: OK is enabled and the
    // point is the one given, to the fraction of a metre.
    EXPECT_TRUE(dialog_->GetOkButton()->IsEnabled());
    EXPECT_EQ(dialog_->GetStartPoint(), VWayCoord(127, 456.7f));
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog_->FindWindow(wxID_CANCEL))->GetLabel(), L"Отмена");
    // The minimum width of 350 is checked only after PrepareToShow.
    dialog_->PrepareToShow();
    EXPECT_EQ(dialog_->GetMinSize().GetWidth(), 350);
}

TEST_F(StartPointDialog, OkOnlyWhileBothFieldsParse)
{
    // point is the start point expected after this step's text is typed, given all the earlier
    // steps.
    struct Step {
        int id;
        const wchar_t* text;
        bool ok;
        VWayCoord point;
    };
    // A field that fails to parse keeps its last good value: "12a" leaves km 127, and "9x" leaves
    // km 12.
    const Step steps[] = {
        {401, L"12a", false, VWayCoord(127, 456.7f)},
        {401, L"12", true, VWayCoord(12, 456.7f)},
        {402, L"nan", false, VWayCoord(12, 456.7f)},
        {402, L"100.5", true, VWayCoord(12, 100.5f)},
        {401, L"9x", false, VWayCoord(12, 100.5f)},
        // A good metre after a bad kilometre keeps OK disabled.
        {402, L"50", false, VWayCoord(12, 50.0f)},
        {401, L"9", true, VWayCoord(9, 50.0f)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(WStringToUtf8(s.text));
        Type(*dialog_, s.id, s.text);
        EXPECT_EQ(dialog_->GetOkButton()->IsEnabled(), s.ok);
        EXPECT_EQ(dialog_->GetStartPoint(), s.point);
    }
}

// Shown modally, OK and Отмена end it with their results.
TEST_F(StartPointDialog, ModalResultOfItsButtons)
{
    // Each button gets a fresh guard and its own modal run of the same dialog.
    for (const int button : {wxID_OK, wxID_CANCEL}) {
        const testing_support::ModalGuard guard;
        // The click is queued to run inside the loop that ShowModal starts, because ShowModal does
        // not return until the dialog is ended.
        testing_support::CallInNextModalLoop([this, button] {
            EXPECT_TRUE(dialog_->IsShown());
            EXPECT_TRUE(testing_support::ClickButton(*dialog_, button));
        });
        // ShowModal returns the id of the button that ended it.
        EXPECT_EQ(dialog_->ShowModal(), button);
        EXPECT_EQ(dialog_->GetMinSize().GetWidth(), 350);
    }
}

}  // namespace

}  // namespace startpointdialog_window_test
