// The colour theme under the light appearance of the test display: the
// title bar's theme variant read back from the X server, and the windows'
// own colours set again when the switch is on.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "platform/gui/appearance.h"
#include "uilib/colourtheme.h"
#include "uilib/testing/wxtestenv.h"

namespace colourtheme_window_test {

using testing_support::LogCapture;

namespace {

// A colour of the toolkit's colour database (a wxColour made from a name
// asks GTK's CSS names first, whose greys differ).
wxColour Named(const char* name) { return wxTheColourDatabase->Find(name); }

// The window's _GTK_THEME_VARIANT as the X server holds it; empty when it
// has none (or no X window yet).
std::string ThemeVariant(wxWindow& window)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(static_cast<GtkWidget*>(window.GetHandle()));
    if (!gdkWindow)
        return std::string();
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    std::string value;
    if (gdk_property_get(gdkWindow, gdk_atom_intern("_GTK_THEME_VARIANT", FALSE), GDK_NONE, 0, 1024, FALSE, &type,
                         &format, &length, &data)) {
        value.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        g_free(data);
    }
    return value;
}

VRgb Rgb(const wxColour& c) { return VRgb{c.Red(), c.Green(), c.Blue()}; }

// A top-level window with a panel holding two labels, each with colours
// of its own.
class Themed : public ::testing::Test {
protected:
    Themed()
    {
        frame_ = new wxFrame(wxtestenv::Frame(), wxID_ANY, "themed");
        panel_ = new wxPanel(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
        first_ = new wxStaticText(panel_, wxID_ANY, "a", wxDefaultPosition, wxDefaultSize, 0, "first");
        second_ = new wxStaticText(panel_, wxID_ANY, "b", wxDefaultPosition, wxDefaultSize, 0, "second");
        panel_->SetBackgroundColour(wxColour(200, 10, 10));
        panel_->SetForegroundColour(wxColour(1, 2, 3));
        first_->SetBackgroundColour(wxColour(10, 200, 10));
        first_->SetForegroundColour(wxColour(4, 5, 6));
        second_->SetBackgroundColour(wxColour(10, 10, 200));
        second_->SetForegroundColour(wxColour(7, 8, 9));
    }
    ~Themed() override { frame_->Destroy(); }

    wxFrame* frame_;
    wxPanel* panel_;
    wxStaticText* first_;
    wxStaticText* second_;
};

// The values the table names are the toolkit's own colours of those names.
TEST(ListColourNames, AreTheToolkitsColours)
{
    const VRgb any{1, 2, 3};
    const VListColourValues light = MakeListColourValues(false, false, any, any);
    const VListColourValues dark = MakeListColourValues(true, true, any, any);
    EXPECT_EQ(light.linkText, Rgb(Named("NAVY")));
    EXPECT_EQ(light.alternateBackground, Rgb(Named("LIGHT GREY")));
    EXPECT_EQ(light.grey, Rgb(Named("GREY")));
    EXPECT_EQ(dark.normalText, Rgb(Named("WHITE")));
    EXPECT_EQ(dark.linkText, Rgb(Named("LIGHT BLUE")));
    EXPECT_EQ(dark.normalBackground, Rgb(Named("DARK GREY")));
    EXPECT_EQ(dark.alternateBackground, Rgb(Named("DIM GREY")));
    EXPECT_EQ(dark.grey, Rgb(Named("GREY")));
}

TEST_F(Themed, SwitchOffChangesNothing)
{
    ASSERT_FALSE(wxSystemSettings::GetAppearance().IsDark());
    const VDarkThemeOverride off(false);
    frame_->Show();
    ApplyColourTheme(*frame_);
    EXPECT_EQ(ThemeVariant(*frame_), "");
    EXPECT_FALSE(frame_->UseBgCol());
    EXPECT_FALSE(frame_->UseForegroundColour());
    EXPECT_EQ(panel_->GetBackgroundColour(), wxColour(200, 10, 10));

    const VListColours colours = MakeListColours(*first_);
    EXPECT_EQ(colours.normalBackground, wxColour(10, 200, 10));
    EXPECT_EQ(colours.normalText, wxColour(4, 5, 6));
    EXPECT_EQ(colours.linkText, Named("NAVY"));
    EXPECT_EQ(colours.alertBackground, wxColour(255, 192, 192));
}

// Under a light appearance the switch still asks for the dark title bar,
// and every window gets its own colours set explicitly, children first.
TEST_F(Themed, SwitchOnWithLightAppearance)
{
    ASSERT_FALSE(wxSystemSettings::GetAppearance().IsDark());
    const VDarkThemeOverride on(true);
    frame_->Show();
    const wxColour frameBackground = frame_->GetBackgroundColour();
    const wxColour frameText = frame_->GetForegroundColour();
    LogCapture log;
    ApplyColourTheme(*frame_);

    EXPECT_EQ(ThemeVariant(*frame_), "dark");
    const VListColours colours = MakeListColours(*first_);
    EXPECT_EQ(colours.normalBackground, wxColour(10, 200, 10));
    EXPECT_EQ(colours.linkText, Named("NAVY"));
    EXPECT_EQ(colours.highlightBackground, wxColour(192, 192, 255));
    EXPECT_TRUE(frame_->UseBgCol());
    EXPECT_EQ(frame_->GetBackgroundColour(), frameBackground);
    EXPECT_EQ(frame_->GetForegroundColour(), frameText);
    EXPECT_EQ(frame_->GetBackgroundStyle(), wxBG_STYLE_COLOUR);
    EXPECT_EQ(first_->GetBackgroundColour(), wxColour(10, 200, 10));
    EXPECT_EQ(second_->GetForegroundColour(), wxColour(7, 8, 9));
    EXPECT_EQ(panel_->GetBackgroundColour(), wxColour(200, 10, 10));
    // The colours set before were the windows' own already: the toolkit
    // reports no change, in the order the windows were done.
    EXPECT_EQ(log.TextsAtLevel(VLOG_DEBUG), (std::vector<std::wstring>{
                                                L"Не удалось установить цвет фона [first]",
                                                L"Не удалось установить цвет текста [first]",
                                                L"Не удалось установить цвет фона [second]",
                                                L"Не удалось установить цвет текста [second]",
                                                L"Не удалось установить цвет фона [panel]",
                                                L"Не удалось установить цвет текста [panel]",
                                            }));
}

// GTK writes the variant itself when it realizes a window: asked before
// that, the window still carries "dark" once shown.
TEST_F(Themed, TitleBarAskedBeforeTheWindowIsShown)
{
    const VDarkThemeOverride on(true);
    ASSERT_FALSE(gtk_widget_get_realized(static_cast<GtkWidget*>(frame_->GetHandle())));
    ApplyColourTheme(*frame_);
    EXPECT_EQ(ThemeVariant(*frame_), "");
    frame_->Show();
    EXPECT_EQ(ThemeVariant(*frame_), "dark");
    // Still there once the window's events have run.
    wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(ThemeVariant(*frame_), "dark");

    // Only a top-level window has a title bar.
    LogCapture log;
    ApplyColourTheme(*panel_);
    EXPECT_TRUE(log.Has(L"Тёмный заголовок окна недоступен [panel]"));
}

TEST(Appearance, PreferenceOfTheApplication)
{
    GtkSettings* settings = gtk_settings_get_default();
    ASSERT_NE(settings, nullptr);
    auto preferDark = [settings] {
        gboolean value = FALSE;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &value, nullptr);
        return value != FALSE;
    };
    const bool before = preferDark();
    EXPECT_TRUE(platform::gui::SetAppearance(platform::gui::Appearance::Dark));
    EXPECT_TRUE(preferDark());
    EXPECT_TRUE(platform::gui::SetAppearance(platform::gui::Appearance::System));
    EXPECT_TRUE(preferDark());
    EXPECT_TRUE(platform::gui::SetAppearance(platform::gui::Appearance::Light));
    EXPECT_FALSE(preferDark());
    g_object_set(settings, "gtk-application-prefer-dark-theme", before ? TRUE : FALSE, nullptr);
}

}  // namespace

}  // namespace colourtheme_window_test
