// The colour theme under a dark appearance (this program runs with
// GTK_THEME=Adwaita:dark): the dark list colours and the recoloured windows
// need the switch as well.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "uilib/colourtheme.h"
#include "uilib/testing/wxtestenv.h"

namespace colourtheme_dark_window_test {

namespace {

// A colour of the toolkit's colour database (a wxColour made from a name
// asks GTK's CSS names first, whose greys differ).
wxColour Named(const char* name) { return wxTheColourDatabase->Find(name); }

// Builds a shown frame holding a panel and a label. The label has its own background colour (250,
// 250, 200), so the tests can tell the theme's colours apart from the window's own. The destructor
// destroys the frame, and its children go with it.
class DarkTheme : public ::testing::Test {
protected:
    DarkTheme()
    {
        frame_ = new wxFrame(wxtestenv::Frame(), wxID_ANY, "dark");
        panel_ = new wxPanel(frame_);
        label_ = new wxStaticText(panel_, wxID_ANY, "a");
        label_->SetBackgroundColour(wxColour(250, 250, 200));
        frame_->Show();
    }
    ~DarkTheme() override { frame_->Destroy(); }

    wxFrame* frame_;
    wxPanel* panel_;
    wxStaticText* label_;
};

TEST_F(DarkTheme, SwitchOnGivesTheDarkColours)
{
    // Stops the test, rather than failing each colour check, when the toolkit's appearance is not
    // dark.
    ASSERT_TRUE(wxSystemSettings::GetAppearance().IsDark()) << "run with GTK_THEME=Adwaita:dark";
    const VDarkThemeOverride on(true);
    const VListColours colours = MakeListColours(*label_);
    EXPECT_EQ(colours.normalText, Named("WHITE"));
    EXPECT_EQ(colours.normalBackground, Named("DARK GREY"));
    EXPECT_EQ(colours.linkText, Named("LIGHT BLUE"));
    EXPECT_EQ(colours.alternateBackground, Named("DIM GREY"));
    EXPECT_EQ(colours.alertBackground, wxColour(92, 0, 0));
    EXPECT_EQ(colours.highlightBackground, wxColour(0, 0, 92));
    EXPECT_EQ(colours.alertText, wxColour(192, 0, 0));
    // As the expected values show, index 6 gives the alternate background and index 8 gives the
    // alert background.
    EXPECT_EQ(GetListColour(colours, 6), Named("DIM GREY"));
    EXPECT_EQ(GetListColour(colours, 8), wxColour(92, 0, 0));

    ApplyColourTheme(*frame_);
    // The frame and both of its descendants get the theme's background and text colours and a
    // colour background style, so ApplyColourTheme reaches down the whole window tree.
    for (wxWindow* window : {static_cast<wxWindow*>(frame_), static_cast<wxWindow*>(panel_),
                             static_cast<wxWindow*>(label_)}) {
        EXPECT_EQ(window->GetBackgroundColour(), Named("DARK GREY")) << window->GetName();
        EXPECT_EQ(window->GetForegroundColour(), Named("WHITE")) << window->GetName();
        EXPECT_EQ(window->GetBackgroundStyle(), wxBG_STYLE_COLOUR) << window->GetName();
    }
}

TEST_F(DarkTheme, SwitchOffKeepsTheToolkitsColours)
{
    const VDarkThemeOverride off(false);
    const VListColours colours = MakeListColours(*label_);
    // With the switch off, the normal background is the label's own colour, and the link and alert
    // colours are the light ones.
    EXPECT_EQ(colours.normalBackground, wxColour(250, 250, 200));
    EXPECT_EQ(colours.linkText, Named("NAVY"));
    EXPECT_EQ(colours.alertBackground, wxColour(255, 192, 192));
    ApplyColourTheme(*frame_);
    // The frame is left without a background colour of its own, and the label keeps the colour it
    // was given.
    EXPECT_FALSE(frame_->UseBgCol());
    EXPECT_EQ(label_->GetBackgroundColour(), wxColour(250, 250, 200));
}

}  // namespace

}  // namespace colourtheme_dark_window_test
