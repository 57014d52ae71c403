/*
 * Checks the static rules of VScreenBoxRules for screen box rows. These cover which control a row
 * kind needs and that control's wx class name, the typed error for a wrong control, index checks,
 * text field style, text alignment and grid line counts.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "uilib/screenboxrules.h"

namespace screenboxrules_test {

namespace {

using R = VScreenBoxRules;

TEST(ScreenBoxRulesTest, RowKindsAndTheirControls)
{
    EXPECT_EQ(R::ControlOfKind(0), VRowControl::Text);
    EXPECT_EQ(R::ControlOfKind(1), VRowControl::Choice);
    EXPECT_EQ(R::ControlOfKind(2), VRowControl::Check);
    // Only kinds 0 to 2 have a control, and any other number gives None.
    for (int other : {-1, 3, 100})
        EXPECT_EQ(R::ControlOfKind(other), VRowControl::None) << other;
    EXPECT_STREQ(R::ControlClassName(VRowControl::Text), L"wxTextCtrl");
    EXPECT_STREQ(R::ControlClassName(VRowControl::Choice), L"wxComboBox");
    EXPECT_STREQ(R::ControlClassName(VRowControl::Check), L"wxCheckBox");
}

TEST(ScreenBoxRulesTest, WrongControlThrowsTheTypedException)
{
    const VRowControl all[] = {VRowControl::Text, VRowControl::Choice, VRowControl::Check, VRowControl::None};
    // Every pairing of a present control with a needed one is tried. The needed side never
    // includes None, so a None present is always a mismatch.
    for (VRowControl present : all) {
        for (VRowControl needed : {VRowControl::Text, VRowControl::Choice, VRowControl::Check}) {
            if (present == needed) {
                EXPECT_NO_THROW(R::RequireControl(present, needed));
                continue;
            }
            // The description names the class of the needed control, the details are fixed, and
            // the location is empty.
            try {
                R::RequireControl(present, needed);
                ADD_FAILURE() << "no exception";
            } catch (const VScreenBoxDataTypeException& e) {
                EXPECT_EQ(e.GetDescription(), std::wstring(L"VScreenBox: ожидается тип данных ") + R::ControlClassName(needed));
                EXPECT_EQ(e.GetDetails(), L"Выбранное поле имеет другой тип данных");
                EXPECT_EQ(e.GetLocation(), L"");
            }
        }
    }
    // Caught as the program's own exception too.
    EXPECT_THROW(R::RequireControl(VRowControl::Check, VRowControl::Text), VSimpleException);
    // The same throw is caught by a handler for the base VException as well.
    EXPECT_THROW(R::RequireControl(VRowControl::Check, VRowControl::Text), VException);
}

TEST(ScreenBoxRulesTest, IndexCheck)
{
    EXPECT_NO_THROW(R::CheckIndex(2, 3));
    // CheckIndex(i, n) needs i below n, so with n of 0 every index fails.
    EXPECT_THROW(R::CheckIndex(3, 3), std::out_of_range);
    EXPECT_THROW(R::CheckIndex(5, 3), std::out_of_range);
    EXPECT_THROW(R::CheckIndex(0, 0), std::out_of_range);
}

TEST(ScreenBoxRulesTest, TextFieldStyleAndAlignment)
{
    // Among these cases only -1 with true gives a read-only field, and 0 with true does not, so
    // the first argument decides it there. The same (-1, true) is also right aligned, while (307,
    // false) is neither.
    EXPECT_TRUE(R::TextFieldStyle(-1, true).readOnly);
    EXPECT_TRUE(R::TextFieldStyle(-1, true).rightAligned);
    EXPECT_FALSE(R::TextFieldStyle(307, false).readOnly);
    EXPECT_FALSE(R::TextFieldStyle(307, false).rightAligned);
    EXPECT_FALSE(R::TextFieldStyle(0, true).readOnly);

    // Modes 1 and 7 align right, 0 centres, and -1 aligns left.
    EXPECT_EQ(R::AlignmentOfMode(1), VTextAlignment::Right);
    EXPECT_EQ(R::AlignmentOfMode(7), VTextAlignment::Right);
    EXPECT_EQ(R::AlignmentOfMode(0), VTextAlignment::Centre);
    EXPECT_EQ(R::AlignmentOfMode(-1), VTextAlignment::Left);
}

TEST(ScreenBoxRulesTest, GridLines)
{
    // The count rounds up: 6 items in 3 columns need 2 lines, 7 need 3, and no items need none.
    EXPECT_EQ(R::GridLineCount(6, 3), 2u);
    EXPECT_EQ(R::GridLineCount(7, 3), 3u);
    EXPECT_EQ(R::GridLineCount(0, 3), 0u);
    EXPECT_EQ(R::GridLineCount(3, 1), 3u);
    // A grid without columns gets one.
    EXPECT_EQ(R::ClampColumns(0), 1);
    // With 0 columns, one column is used, so 2 items give 2 lines.
    EXPECT_EQ(R::GridLineCount(2, 0), 2u);
}

}  // namespace

}  // namespace screenboxrules_test
