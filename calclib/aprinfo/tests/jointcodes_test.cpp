/*
 * Checks the fixed code lists for joint attributes. AllJointCodeLists must return twelve lists in
 * a set order, each with a set code sequence and set texts. Some texts must use particular
 * characters, and GetSleeperKindText must map codes to texts, with one fallback text for unknown
 * codes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "calclib/aprinfo/jointcodes.h"

namespace jointcodes_test {

namespace {

// Collects the codes of a list in order, so that whole lists compare as vectors.
std::vector<int32_t> Codes(const VCodeList& list)
{
    std::vector<int32_t> codes;
    for (const auto& e : list)
        codes.push_back(e.code);
    return codes;
}

TEST(JointCodes, ListsInBuildOrderWithTheirCodes)
{
    const auto& all = AllJointCodeLists();
    // Entries are compared as pointers, so AllJointCodeLists must hold the very objects the single
    // accessors return.
    ASSERT_EQ(all.size(), 12u);
    struct Case { const VCodeList* list; std::vector<int32_t> codes; };
    // The code sequence shared by the three defect lists.
    const std::vector<int32_t> presence{0, 1};
    const Case cases[] = {
        {&BallastSplashList(), {0, 1, -1}},
        {&FasteningKindList(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {&FishPlateDefectList(), {0, 1, 2, 3}},
        {&SleeperKindList(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {&JointDefectList1(), presence},
        {&JointDefectList2(), presence},
        {&JointKindList(), {-1, 1, 0, 2}},
        {&BallastList(), {1, 2, 3}},
        {&BoltList(), {1, 2, 3, 4, 5}},
        {&FishPlateKindList(), {-1, 1, 2}},
        {&TurnedSleeperList(), {0, 1}},
        {&JointDefectList3(), presence},
    };
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i], cases[i].list);
        EXPECT_EQ(Codes(*cases[i].list), cases[i].codes);
    }
    // Texts are read by position, not by code: position 1 of JointKindList holds code 1 because
    // its sequence is -1, 1, 0, 2.
    EXPECT_EQ(JointKindList()[1].text, L"Изолирующий");
    EXPECT_EQ(JointKindList()[2].text, L"Болтовой");
    EXPECT_EQ(JointDefectList3()[1].text, L"Дефект присутствует");
    EXPECT_EQ(BallastSplashList()[2].text, L"Длина выплеска равна или более 10 м");
}

TEST(JointCodes, LatinKAndEnDash)
{
    // The first fastening text must be exactly two characters, U+004B and the digit 2.
    const std::wstring k2 = FasteningKindList()[0].text;
    ASSERT_EQ(k2.size(), 2u);
    EXPECT_EQ(k2[0], L'\x4B');
    EXPECT_EQ(k2[1], L'2');
    // The fourth bolt text has an en dash, U+2013, right after its leading digit.
    const std::wstring bolt4 = BoltList()[3].text;
    ASSERT_GT(bolt4.size(), 2u);
    EXPECT_EQ(bolt4[0], L'6');
    EXPECT_EQ(bolt4[1], L'\x2013');
    // The other bolt texts use the plain hyphen.
    EXPECT_EQ(BoltList()[4].text.substr(0, 4), L"4-х ");
}

TEST(JointCodes, SleeperKindText)
{
    struct Case { int32_t code; const wchar_t* text; };
    // Codes 1 to 17 have their own texts. The codes 0, 18 and -1 lie outside that range and all
    // give the same fallback text.
    const Case cases[] = {
        {1, L"ЖБ (до 96)"}, {2, L"ЖБ"}, {10, L"Брусья п. дерев. клееные"}, {16, L"Комб. решётка"},
        {17, L"ЖБ (до 2005)"}, {0, L"Некорректное значение"}, {18, L"Некорректное значение"},
        {-1, L"Некорректное значение"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSleeperKindText(c.code), c.text) << c.code;
}

} // namespace

}  // namespace jointcodes_test
