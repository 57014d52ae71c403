#pragma once

// The check of the start-of-ride dialog after every change: which controls
// fit the current state, and the first problem of the operator's input (or
// "Ok"). OK and "Проверка" are enabled only with "Ok", so the dialog never
// hands back invalid input.
//
// Errors: nothing here throws.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/waycoord.h"
#include "calclib/aprinfo/routeitem.h"

inline constexpr const wchar_t* kValidationOk = L"Ok";

// The dialog's state as the check reads it.
struct VStartRideState {
    bool emergency = false;
    int32_t mode = 0;  // VMvSelectionMode
    // The coordinate check box ("Координата от ПЭВМ-1" / "Продолжить
    // координату"): the start point comes from elsewhere.
    bool coordinateChecked = false;
    int32_t dataSource = 0;  // VMvDataSource
    std::wstring inmFileName;
    double metresPerFrame = 0.0;
    // The way chosen on the main-way or station-way page; may be null.
    const VRouteItem* currentSection = nullptr;
    // The route of the route page; may be null (taken as empty).
    const std::vector<VRouteItem>* route = nullptr;
    bool decreasing = false;  // "Изменение километража" is "убывание"
    std::wstring kmText;      // "Точка привязки", row "км"
    std::wstring mText;       // row "м"
};

struct VStartRideVerdict {
    std::wstring message;  // the first problem, or "Ok"
    bool ok = false;       // OK and "Проверка" enabled
    // Route page: "Удалить с начала"/"Удалить с конца"; "Сохранить"/"Перевернуть".
    bool removeEnabled = false;
    bool saveEnabled = false;
    // "Точка привязки"; "Привязка координат"; "Изменение километража".
    bool startBoxEnabled = false;
    bool bindingEnabled = false;
    bool kmDirectionEnabled = false;
    // "Источник данных"; the file field and its button.
    bool sourceEnabled = false;
    bool fileEnabled = false;
    // The direction (+1/-1) and the start point the check read; without
    // startRead they were not read (the coordinate check box is set, or an
    // earlier check failed) and the last ones read stand.
    bool directionRead = false;
    int32_t direction = 0;
    bool startRead = false;
    VWayCoord start;
};

VStartRideVerdict ValidateStartRide(const VStartRideState& state);
