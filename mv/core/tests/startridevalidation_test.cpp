/*
 * Tests the whole-number parser used for the start kilometre and metre fields, then the
 * start-of-ride validation. The validation fixture builds one generated way and a section over all
 * of it, and MainWay fills a main-way state that points at that section and at the fixture's route
 * vector. Each case changes a field or two of that state and checks the single message and the ok
 * flag that ValidateStartRide returns. Pairs such as "file before section" and "km before m" pin
 * which problem is reported when several are present at once.
 */
#include "mv/core/startridevalidation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/ridedescr.h"
#include "mv/core/routeeditor.h"
#include "mv/core/testing/wayobjectlist.h"
#include "mv/core/wholenumber.h"

namespace startridevalidation_test {

using testing_support::TempDir;

namespace {

TEST(WholeNumber, SignAndDigitsWithin32Bits)
{
    struct Case {
        const wchar_t* text;
        bool parsed;
        int32_t value;
    };
    // The cases cover both 32-bit limits and one past each, a plus sign, a lone sign, an empty
    // text, spaces on either side, a decimal point and non-ASCII digits. The minimum is written as
    // -2147483647 - 1 because 2147483648 alone is not an int literal. '/' and ':' are the
    // characters just below '0' and just above '9'.
    const Case cases[] = {
        {L"12", true, 12},          {L"-3", true, -3},        {L"+7", true, 7},
        {L"0", true, 0},            {L"2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},              {L"2147483648", false, 0},
        {L"-2147483649", false, 0}, {L"99999999999", false, 0}, {L"12a", false, 0},
        {L"12.5", false, 0},        {L"", false, 0},          {L"-", false, 0},
        {L" 12", false, 0},         {L"12 ", false, 0},       {L"١٢", false, 0},
        // The characters either side of the digits.
        {L"9", true, 9},            {L"/1", false, 0},        {L"1:", false, 0},
    };
    for (const Case& c : cases) {
        // Seeded with 99 so the next checks can see that a failed parse leaves the output as it
        // was.
        int32_t value = 99;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.parsed) << WStringToUtf8(c.text);
        EXPECT_EQ(value, c.parsed ? c.value : 99) << WStringToUtf8(c.text);
    }
}

class Validation : public ::testing::Test {
protected:
    // One way with ten switches. Its range of 1 km 0 m to 11 km 0 m is what the "at start", "at
    // end" and "metre ... " cases lean on.
    VWayObjectList list_ = testing_support::MakeWayObjectList(1, 10);
    // Way 1 from 1 km 0 m to 11 km 0 m.
    VRouteItem section_ = MakeWholeWaySection(list_[0].way);
    std::vector<VRouteItem> route_;
    TempDir dir_;

    // The returned state holds pointers to section_ and route_, so it is only usable while the
    // fixture lives.
    VStartRideState MainWay(const wchar_t* km, const wchar_t* m)
    {
        VStartRideState state;
        state.mode = kSelectionMainWay;
        state.currentSection = &section_;
        state.route = &route_;
        state.kmText = km;
        state.mText = m;
        return state;
    }
};

TEST_F(Validation, FirstProblemInOrder)
{
    const std::wstring inm = dir_.wfile(L"ride.inm");
    // A one-byte file that exists. The cases expect the verdict on it to follow metresPerFrame: at
    // zero it reads as not recognised, at 0.25 as Ok.
    testing_support::WriteBytes(WStringToUtf8(inm), "x");
    // A section whose start and end are both unspecified points. It is expected to give the same
    // message as having no section at all.
    VRouteItem unchosen(list_[0].way, MakeUnspecifiedPoint(), MakeUnspecifiedPoint());
    std::vector<VRouteItem> open;
    // A route that ends in a point only, so its last section is open.
    VRouteEditor(open).AddPoint(list_[0].way, *list_[0].switches[0]);
    std::vector<VRouteItem> closed;
    // A whole-way route, so its last section is closed.
    VRouteEditor(closed).AddWay(list_[0].way);

    struct Case {
        const char* name;
        std::function<void(VStartRideState&)> change;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"valid", [](VStartRideState&) {}, L"Ok"},
        {"no section", [](VStartRideState& s) { s.currentSection = nullptr; }, L"Не указано направление/путь"},
        {"unchosen start", [&](VStartRideState& s) { s.currentSection = &unchosen; }, L"Не указано направление/путь"},
        {"station mode", [](VStartRideState& s) { s.mode = kSelectionStationWay, s.currentSection = nullptr; },
         L"Не указана станция/путь"},
        {"file without name", [](VStartRideState& s) { s.dataSource = kDataSourceInmFast; }, L"Не указан файл INM"},
        {"missing file",
         [&](VStartRideState& s) { s.dataSource = kDataSourceInmRide, s.inmFileName = dir_.wfile(L"нет.inm"); },
         L"Файл не существует"},
        {"step 0", [&](VStartRideState& s) { s.dataSource = kDataSourceInmFast, s.inmFileName = inm; },
         L"Файл не опознан как INM"},
        {"file recognised",
         [&](VStartRideState& s) { s.dataSource = kDataSourceInmFast, s.inmFileName = inm, s.metresPerFrame = 0.25; },
         L"Ok"},
        {"emergency: source not examined",
         [&](VStartRideState& s) { s.emergency = true, s.dataSource = kDataSourceInmFast; }, L"Ok"},
        {"file before section",
         [](VStartRideState& s) { s.dataSource = kDataSourceInmFast, s.currentSection = nullptr; },
         L"Не указан файл INM"},
        {"empty route", [](VStartRideState& s) { s.mode = kSelectionRoute; }, L"Маршрут пуст"},
        {"open route", [&](VStartRideState& s) { s.mode = kSelectionRoute, s.route = &open; },
         L"Последний участок маршрута не закрыт"},
        {"closed route", [&](VStartRideState& s) { s.mode = kSelectionRoute, s.route = &closed; }, L"Ok"},
        {"km letters", [](VStartRideState& s) { s.kmText = L"12a"; }, L"Нецифровое значение километров точки старта"},
        {"km too long", [](VStartRideState& s) { s.kmText = L"99999999999"; },
         L"Нецифровое значение километров точки старта"},
        {"m empty", [](VStartRideState& s) { s.mText = L""; }, L"Нецифровое значение метров точки старта"},
        {"km before m", [](VStartRideState& s) { s.kmText = L"", s.mText = L""; },
         L"Нецифровое значение километров точки старта"},
        {"at start", [](VStartRideState& s) { s.kmText = L"1", s.mText = L"0"; }, L"Ok"},
        {"at end", [](VStartRideState& s) { s.kmText = L"11", s.mText = L"0"; }, L"Ok"},
        {"metre before start", [](VStartRideState& s) { s.kmText = L"0", s.mText = L"999"; },
         L"Точка старта должна лежать внутри участка"},
        {"metre after end", [](VStartRideState& s) { s.kmText = L"11", s.mText = L"1"; },
         L"Точка старта должна лежать внутри участка"},
        {"station: any number",
         [&](VStartRideState& s) { s.mode = kSelectionStationWay, s.kmText = L"900", s.mText = L"-5"; }, L"Ok"},
        {"route: outside first section",
         [&](VStartRideState& s) { s.mode = kSelectionRoute, s.route = &closed, s.kmText = L"11", s.mText = L"1"; },
         L"Точка старта должна лежать внутри участка"},
        {"coordinate checked: nothing read",
         [](VStartRideState& s) { s.coordinateChecked = true, s.kmText = L"x"; }, L"Ok"},
    };
    for (const Case& c : cases) {
        // The kilometre text is reset to "5" because MainWay's "12" with 400 m would fall past the
        // way's 11 km end. The base state is therefore 5 km 400 m, which is valid.
        VStartRideState state = MainWay(L"12", L"400");
        state.kmText = L"5";
        c.change(state);
        const VStartRideVerdict v = ValidateStartRide(state);
        EXPECT_EQ(v.message, c.message) << c.name;
        // The ok flag is expected to be true exactly when the message is "Ok".
        EXPECT_EQ(v.ok, std::wstring(c.message) == L"Ok") << c.name;
    }
}

TEST_F(Validation, DirectionStartAndEnabledControls)
{
    VStartRideState state = MainWay(L"5", L"100");
    VStartRideVerdict v = ValidateStartRide(state);
    EXPECT_TRUE(v.directionRead && v.startRead);
    // The direction is 1 while decreasing is unset, and -1 once it is set.
    EXPECT_EQ(v.direction, 1);
    EXPECT_EQ(v.start, VWayCoord(5, 100.0f));
    EXPECT_TRUE(v.startBoxEnabled && v.bindingEnabled && v.kmDirectionEnabled && v.sourceEnabled);
    EXPECT_FALSE(v.fileEnabled || v.removeEnabled || v.saveEnabled);

    state.decreasing = true;
    EXPECT_EQ(ValidateStartRide(state).direction, -1);

    // The coordinate check box: nothing read, the start controls disabled.
    state.coordinateChecked = true;
    v = ValidateStartRide(state);
    EXPECT_TRUE(v.ok);
    EXPECT_FALSE(v.directionRead || v.startRead);
    EXPECT_FALSE(v.startBoxEnabled || v.bindingEnabled || v.kmDirectionEnabled);

    // Route mode: the first section's direction; no km direction choice;
    // "Сохранить" and "Перевернуть" only for a closed route.
    std::vector<VRouteItem> route;
    // The whole way is added and reversed, then a point at the fifth switch opens a new section.
    // The route is then open: the verdict is not ok, removal is enabled and saving is not.
    VRouteEditor editor(route);
    editor.AddWay(list_[0].way);
    editor.ReverseLast();
    editor.AddPoint(list_[0].way, *list_[0].switches[4]);
    VStartRideState routeState = MainWay(L"5", L"100");
    routeState.mode = kSelectionRoute;
    routeState.route = &route;
    v = ValidateStartRide(routeState);
    EXPECT_FALSE(v.ok);
    EXPECT_TRUE(v.removeEnabled);
    EXPECT_FALSE(v.saveEnabled);
    EXPECT_FALSE(v.kmDirectionEnabled);
    // Dropping the open section leaves the reversed closed one. The route is then valid, and its
    // direction of -1 comes from the reversal.
    route.pop_back();
    v = ValidateStartRide(routeState);
    EXPECT_TRUE(v.ok && v.saveEnabled && v.removeEnabled);
    EXPECT_EQ(v.direction, -1);

    // Emergency: no source controls, no binding; a file source is not looked at.
    state = MainWay(L"5", L"100");
    state.emergency = true;
    v = ValidateStartRide(state);
    EXPECT_FALSE(v.sourceEnabled || v.fileEnabled || v.bindingEnabled);
    EXPECT_TRUE(v.startBoxEnabled && v.kmDirectionEnabled);
    state.emergency = false;
    // Only outside emergency, with a file source chosen, is the file control expected to be
    // enabled.
    state.dataSource = kDataSourceInmFast;
    v = ValidateStartRide(state);
    EXPECT_TRUE(v.sourceEnabled && v.fileEnabled);
}

}  // namespace

}  // namespace startridevalidation_test
