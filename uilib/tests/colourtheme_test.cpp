/*
 * Checks the list colour table, which gives light values unless both the dark switch and a dark
 * appearance are on. It also checks the mapping from kind numbers to colour fields and the dark
 * theme switch with its nested overrides. The light table keeps the caller's own text and
 * background colours, while the dark table replaces both.
 */
#include <gtest/gtest.h>

#include <wx/colour.h>

#include "uilib/colourtheme.h"

namespace colourtheme_test {

namespace {

// Neither own colour equals any fixed value in either table, so a match shows that the caller's
// colour came through.
constexpr VRgb kOwnText{10, 20, 30};
constexpr VRgb kOwnBackground{240, 230, 220};

void ExpectLight(const VListColourValues& v)
{
    EXPECT_EQ(v.alertText, (VRgb{192, 0, 0}));
    EXPECT_EQ(v.highlightText, (VRgb{0, 0, 255}));
    EXPECT_EQ(v.dimmedText, (VRgb{128, 128, 128}));
    EXPECT_EQ(v.normalText, kOwnText);
    EXPECT_EQ(v.linkText, (VRgb{35, 35, 142}));  // navy
    EXPECT_EQ(v.normalBackground, kOwnBackground);
    EXPECT_EQ(v.alertBackground, (VRgb{255, 192, 192}));
    EXPECT_EQ(v.highlightBackground, (VRgb{192, 192, 255}));
    EXPECT_EQ(v.alternateBackground, (VRgb{192, 192, 192}));  // light grey
    EXPECT_EQ(v.grey, (VRgb{128, 128, 128}));
}

// Dark values need both the switch and a dark appearance.
TEST(ListColourTable, LightUnlessSwitchAndAppearanceAreDark)
{
    // The three cases where the two flags are not both true must all give the same light values.
    ExpectLight(MakeListColourValues(false, false, kOwnText, kOwnBackground));
    ExpectLight(MakeListColourValues(false, true, kOwnText, kOwnBackground));
    ExpectLight(MakeListColourValues(true, false, kOwnText, kOwnBackground));

    const VListColourValues dark = MakeListColourValues(true, true, kOwnText, kOwnBackground);
    EXPECT_EQ(dark.alertText, (VRgb{192, 0, 0}));
    EXPECT_EQ(dark.highlightText, (VRgb{0, 0, 255}));
    EXPECT_EQ(dark.dimmedText, (VRgb{128, 128, 128}));
    EXPECT_EQ(dark.normalText, (VRgb{255, 255, 255}));            // white
    EXPECT_EQ(dark.linkText, (VRgb{191, 216, 216}));              // light blue
    EXPECT_EQ(dark.normalBackground, (VRgb{47, 47, 47}));         // dark grey
    EXPECT_EQ(dark.alertBackground, (VRgb{92, 0, 0}));
    EXPECT_EQ(dark.highlightBackground, (VRgb{0, 0, 92}));
    EXPECT_EQ(dark.alternateBackground, (VRgb{84, 84, 84}));      // dim grey
    EXPECT_EQ(dark.grey, (VRgb{128, 128, 128}));
}

// Kinds 6 to 9 do not follow the fields' order.
TEST(ListColourTable, KindsNameFields)
{
    VListColours c;
    // Each field gets a red value equal to its place in declaration order, 1 to 10, so the red of
    // a returned colour names the field.
    c.alertText = wxColour(1, 0, 0);
    c.highlightText = wxColour(2, 0, 0);
    c.dimmedText = wxColour(3, 0, 0);
    c.normalText = wxColour(4, 0, 0);
    c.linkText = wxColour(5, 0, 0);
    c.normalBackground = wxColour(6, 0, 0);
    c.alertBackground = wxColour(7, 0, 0);
    c.highlightBackground = wxColour(8, 0, 0);
    c.alternateBackground = wxColour(9, 0, 0);
    c.grey = wxColour(10, 0, 0);
    // The index is the kind and the value is the field's red: kinds 0 to 5 give fields 1 to 6,
    // kind 6 gives 9 (alternate background) and kind 8 gives 7 (alert background).
    const int fieldOfKind[10] = {1, 2, 3, 4, 5, 6, 9, 10, 7, 8};
    for (int kind = 0; kind < 10; ++kind) {
        const wxColour colour = GetListColour(c, kind);
        ASSERT_TRUE(colour.IsOk()) << kind;
        EXPECT_EQ(colour.Red(), fieldOfKind[kind]) << kind;
    }
    // Kinds outside 0 to 9 give a colour that is not Ok rather than any field.
    EXPECT_FALSE(GetListColour(c, 10).IsOk());
    EXPECT_FALSE(GetListColour(c, -1).IsOk());
}

// The tests' profile has no ".debug" file: the switch is off; overrides
// nest and restore.
TEST(DarkThemeSwitch, OffWithoutTheFileAndOverridable)
{
    EXPECT_FALSE(IsDarkThemeEnabled());
    {
        // Each override sets the switch for its own scope; leaving the inner one brings back the
        // outer override's value, not the default without the file.
        const VDarkThemeOverride on(true);
        EXPECT_TRUE(IsDarkThemeEnabled());
        {
            const VDarkThemeOverride off(false);
            EXPECT_FALSE(IsDarkThemeEnabled());
        }
        EXPECT_TRUE(IsDarkThemeEnabled());
    }
    EXPECT_FALSE(IsDarkThemeEnabled());
}

}  // namespace

}  // namespace colourtheme_test
