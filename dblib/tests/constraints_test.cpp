/*
 * Checks the table of constraint messages returned by ConstraintMessages and the
 * ReplaceConstraintNames function, which puts those messages in place of constraint names inside
 * server error text. The first test sorts every key into a family by its prefix or suffix, counts
 * the families and checks the wording each family must have. The second pins a few exact rows. The
 * third traces sample server texts through the replacement. The tests share nothing but the
 * read-only table.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/encoding.h"
#include "dblib/constraints.h"

namespace constraints_test {

namespace {

// The order of the branches decides the counts. A UNQ_ key ending in _PERIOD is counted as a
// period before the general UNQ_ branch, so the 28 periods are not among the 112 unique keys. Keys
// that match no branch are counted nowhere, so the five families cover 28+40+112+50+15 = 245 of
// the 266 rows.
TEST(ConstraintMessages, TableSizeAndFamilies)
{
    const auto& table = ConstraintMessages();
    EXPECT_EQ(table.size(), 266u);
    size_t periods = 0, dates = 0, unique = 0, coordinates = 0, blanks = 0;
    for (const auto& [key, message] : table) {
        EXPECT_FALSE(message.empty()) << WStringToUtf8(key);
        // rfind(x, 0) == 0 is a prefix test. The size check keeps key.size() - 7 from wrapping
        // around on a key shorter than the suffix, which would make substr throw.
        if (key.rfind(L"UNQ_", 0) == 0 && key.size() > 7 && key.substr(key.size() - 7) == L"_PERIOD") {
            ++periods;
            EXPECT_EQ(message.rfind(L"Период действия ", 0), 0u) << WStringToUtf8(key);
        } else if (key.rfind(L"VALID_", 0) == 0) {
            ++dates;
        } else if (key.rfind(L"UNQ_", 0) == 0) {
            ++unique;
        } else if (key.rfind(L"CHECK_", 0) == 0) {
            ++coordinates;
            // Every coordinate check has the one form; only the speed limits
            // among the checks have sentences of their own.
            const std::wstring prefix = L"Координаты начала участка ";
            const std::wstring suffix = L" должны быть меньше координат конца";
            // Only checks whose message starts with the speed stem skip the prefix and suffix
            // test; every other CHECK_ message must have both.
            if (message.rfind(L"Скорост", 0) != 0) {
                EXPECT_EQ(message.rfind(prefix, 0), 0u) << WStringToUtf8(key);
                // The length test comes first, so compare never gets a position below zero, and a
                // message made of the suffix alone fails.
                EXPECT_TRUE(message.size() > suffix.size() &&
                            message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0)
                    << WStringToUtf8(key);
            }
        } else if (key.find(L"_NOT_SPACE") != std::wstring::npos) {
            ++blanks;
            EXPECT_NE(message.find(L"не долж"), std::wstring::npos) << WStringToUtf8(key);
        }
    }
    EXPECT_EQ(periods, 28u);
    EXPECT_EQ(dates, 40u);
    EXPECT_EQ(unique, 112u);
    EXPECT_EQ(coordinates, 50u);
    EXPECT_EQ(blanks, 15u);
}

// The key must be present and the whole message must match. ASSERT_NE stops at a missing key
// before it->second would read the end iterator.
TEST(ConstraintMessages, PinnedRows)
{
    const auto& table = ConstraintMessages();
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {
        {L"UNQ_ROAD_CODE", L"Код дороги должен быть уникальным"},
        {L"CHECK_APR_SPEED_SPEEDS_VALUE",
         L"Скорость не должна превышать 160 км/ч для пассажирских, 160 км/ч для грузовых, 90 км/ч для порожних поездов"},
        {L"KVLP_NST_KM_VALUE", L"Длина нестандартного километра должна быть в пределах от 0 до 10000"},
        {L"VALID_TEMPSPEED_PERIOD",
         L"Дата начала периода действия временных скоростей по приказу должна быть не больше даты окончания действия"},
        {L"UNQ_SPEED_TR_PERIOD",
         L"Период действия участков скоростей должен быть уникален в пределах пути и в пределах одного типа "
         L"подвижного состава"},
        {L"CHECK_REPSPEED_TR", L"Скорость не должна превышать 350 км/ч для высокоскоростных поездов"},
        {L"APR_ELCURVE_LVLLEN", L"Длина круговой части априорной элементарной кривой должна быть положительной"},
        {L"RNAME_NOT_SPACE", L"Название дороги не должно быть пустым символом или пробелом"},
        {L"UNQ_COMPLETE_FILL", L"Имя таблицы (поля TABLE_NAME) должно быть уникально"},
        {L"CHECK_CURVE_SECTION", L"Координаты начала участка априорной кривой должны быть меньше координат конца"},
        {L"CHECK_CHECK_SECTIONS", L"Координаты начала участка контрольного участка должны быть меньше координат конца"},
    };
    for (const auto& [key, message] : rows) {
        auto it = table.find(key);
        ASSERT_NE(it, table.end()) << WStringToUtf8(key);
        EXPECT_EQ(it->second, message) << WStringToUtf8(key);
    }
}

// The cases show the following. Matching ignores case (unq_road_code is replaced). Every
// occurrence is replaced. Text without a name passes unchanged. The longest name wins
// (UNQ_CURVE_PERIOD, not UNQ_CURVE). A name glued to other identifier characters on either side
// (UNQ_CURVE_X, XUNQ_CURVE) is left alone.
TEST(ConstraintMessages, ReplacementInServerText)
{
    struct Case {
        std::wstring in;
        std::wstring out;
    };
    const Case cases[] = {
        {L"violation of PRIMARY or UNIQUE KEY constraint \"UNQ_ROAD_CODE\" on table \"ADM_ROAD\"",
         L"violation of PRIMARY or UNIQUE KEY constraint \"Код дороги должен быть уникальным\" on table \"ADM_ROAD\""},
        {L"constraint unq_road_code", L"constraint Код дороги должен быть уникальным"},
        {L"UNQ_ROAD_CODE and UNQ_ROAD_CODE", L"Код дороги должен быть уникальным and Код дороги должен быть уникальным"},
        {L"Success!", L"Success!"},
        // A longer name gets its own message, never a shorter name's.
        {L"\"UNQ_CURVE_PERIOD\"", L"\"Период действия априорных кривых должен быть уникален в пределах пути\""},
        {L"KVLP_AVG_LEVEL_VALUE",
         L"Значение уровня на контрольном участке должно быть в пределах от -200 до 200 включительно"},
        {L"UNQ_CURVE_X", L"UNQ_CURVE_X"},
        {L"XUNQ_CURVE", L"XUNQ_CURVE"},
        {L"UNQ_CURVE", L"Участок априорной кривой должен быть уникальным в пределах периода действия"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceConstraintNames(c.in), c.out) << WStringToUtf8(c.in);
}

}  // namespace

}  // namespace constraints_test
