// The dialogs' sizes by kind and the shared handlers that close them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>

#include "uilib/dialogsupport.h"
#include "uilib/testing/wxtestenv.h"

namespace dialogsupport_window_test {

namespace {

// Kinds 0, 1 and 2 take half, 0.7 and 0.9 of the display; any other kind, here -1, 3 and 5, falls
// back to half. With a 1920-pixel-wide display, kind 1 gives about 1344. The one-pixel tolerance
// covers rounding.
TEST(DialogSize, ShareOfTheDisplayByKind)
{
    const wxSize display = wxGetDisplaySize();
    ASSERT_GT(display.x, 0);
    struct Case {
        int kind;
        double share;
    };
    const Case cases[] = {{0, 0.5}, {1, 0.7}, {2, 0.9}, {5, 0.5}, {-1, 0.5}, {3, 0.5}};
    for (const Case& c : cases) {
        const wxSize size = GetDialogSize(c.kind);
        EXPECT_NEAR(size.x, display.x * c.share, 1.0) << c.kind;
        EXPECT_NEAR(size.y, display.y * c.share, 1.0) << c.kind;
    }
}

// A dialog whose three buttons are bound to the shared handlers.
class Closable : public wxDialog {
public:
    // The buttons sit at y 0, 40 and 80 so they do not overlap. Each Bind is filtered by id, so
    // each handler sees only its own button.
    Closable() : wxDialog(wxtestenv::Frame(), wxID_ANY, "closable")
    {
        ok = new wxButton(this, wxID_OK, "OK");
        cancel = new wxButton(this, wxID_CANCEL, "Отмена", wxPoint(0, 40));
        no = new wxButton(this, wxID_NO, "Нет", wxPoint(0, 80));
        Bind(wxEVT_BUTTON, &EndModalOk, wxID_OK);
        Bind(wxEVT_BUTTON, &EndModalCancel, wxID_CANCEL);
        Bind(wxEVT_BUTTON, &EndModalNo, wxID_NO);
    }
    // The event is processed by the button so that it propagates up to the dialog, where the bound
    // handlers sit.
    void Click(wxButton* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    wxButton* ok;
    wxButton* cancel;
    wxButton* no;
};

TEST(EndModal, HandlersEndTheDialogWithTheirCode)
{
    struct Case {
        std::function<wxButton*(Closable&)> button;
        int code;
    };
    const Case cases[] = {
        {[](Closable& d) { return d.ok; }, 5100},
        {[](Closable& d) { return d.cancel; }, 5101},
        {[](Closable& d) { return d.no; }, wxID_NO},
    };
    for (const Case& c : cases) {
        Closable dialog;
        // CallAfter defers the click until ShowModal's event loop is running; a direct click here
        // would come before the modal run began.
        wxTheApp->CallAfter([&] { dialog.Click(c.button(dialog)); });
        // ShowModal returns the code the bound handler ended it with.
        EXPECT_EQ(dialog.ShowModal(), c.code);
        EXPECT_FALSE(dialog.IsShown());

        // Shown without a modal run: hidden with the code.
        dialog.Show();
        dialog.Click(c.button(dialog));
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_EQ(dialog.GetReturnCode(), c.code);
    }
}

}  // namespace

}  // namespace dialogsupport_window_test
