/*
 * Works out, from the start-of-ride dialog's state, which controls are enabled and the first
 * problem with the input. The enable flags are set first and then the checks run in a fixed order:
 * data source and INM file, then section or route, then direction and start point. The first check
 * that fails returns the verdict with its message and ok false. Flags set before that point stay
 * in the returned verdict, so the dialog can update its controls even when the input is invalid.
 */
#include "mv/core/startridevalidation.h"

#include "baselib/filename.h"
#include "calclib/acquisition/ridedescr.h"
#include "mv/core/wholenumber.h"

VStartRideVerdict ValidateStartRide(const VStartRideState& state)
{
    VStartRideVerdict v;
    // A null route is read as this static empty vector, so the code below can take a reference
    // without a null check and without allocating.
    static const std::vector<VRouteItem> kNoRoute;
    const std::vector<VRouteItem>& route = state.route ? *state.route : kNoRoute;
    // The last route item counts as open when it has no end point or its end point is of kind 7.
    // Such a route can be edited (remove) but not saved.
    const bool lastOpen = !route.empty() && (!route.back().endPoint || route.back().endPoint->kind == 7);
    if (state.mode == kSelectionRoute) {
        v.removeEnabled = !route.empty();
        v.saveEnabled = !route.empty() && !lastOpen;
    }
    if (!state.coordinateChecked) {
        v.startBoxEnabled = true;
        v.bindingEnabled = true;
        v.kmDirectionEnabled = state.mode != kSelectionRoute;
    }
    // Stores the message in v and returns a copy of the whole verdict, so the enable flags already
    // set and the direction or start read so far go back with the failure.
    auto fail = [&v](const wchar_t* text) {
        v.message = text;
        return v;
    };
    // In an emergency, the data source and file checks are skipped and binding is turned off, even
    // if the unchecked coordinate box enabled it above.
    if (state.emergency) {
        v.bindingEnabled = false;
    } else {
        v.sourceEnabled = true;
        if (state.dataSource != kDataSourceNetwork) {
            v.fileEnabled = true;
            if (state.inmFileName.empty())
                return fail(L"Не указан файл INM");
            VFileName file;
            file.SetPath(state.inmFileName);
            if (!FileExists(file))
                return fail(L"Файл не существует");
            // A metresPerFrame of zero is taken to mean the existing file could not be read as
            // INM.
            if (state.metresPerFrame == 0.0)
                return fail(L"Файл не опознан как INM");
        }
    }
    const VRouteItem* section = state.currentSection;
    // A section counts as missing when it is null, has no way or start point, or its start point
    // is of kind 7. Only the main-way and station-way pages use this.
    const bool noSection = !section || !section->dirWay || !section->startPoint || section->startPoint->kind == 7;
    if (state.mode == kSelectionRoute) {
        if (route.empty())
            return fail(L"Маршрут пуст");
        if (lastOpen)
            return fail(L"Последний участок маршрута не закрыт");
    } else if (noSection) {
        return fail(state.mode == kSelectionMainWay ? L"Не указано направление/путь" : L"Не указана станция/путь");
    }
    if (!state.coordinateChecked) {
        v.directionRead = true;
        // On the route page the direction comes from the first route item, which the checks above
        // proved exists. Otherwise decreasing gives -1 and increasing gives +1.
        v.direction = state.mode == kSelectionRoute ? route.front().GetKmDirection() : (state.decreasing ? -1 : 1);
        int32_t km = 0, m = 0;
        if (!ParseWholeNumber(state.kmText, km))
            return fail(L"Нецифровое значение километров точки старта");
        if (!ParseWholeNumber(state.mText, m))
            return fail(L"Нецифровое значение метров точки старта");
        v.startRead = true;
        v.start = VWayCoord(km, static_cast<float>(m));
        if (state.mode == kSelectionMainWay && !section->Contains(v.start))
            return fail(L"Точка старта должна лежать внутри участка");
        if (state.mode == kSelectionRoute && !route.front().Contains(v.start))
            return fail(L"Точка старта должна лежать внутри участка");
    }
    v.message = kValidationOk;
    v.ok = true;
    return v;
}
