#pragma once

// What the start-of-ride dialog shows of the program settings and the
// decoding options when it opens, and where its choices go when the
// operator confirms: one plain record read before the dialog runs and
// stored after OK, in the normal or the emergency column. The emergency
// dialog (during a ride) stores only what concerns the change of track.
//
// Errors: nothing here throws; a stored choice outside the choices of its
// control reads as the first one.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VDetectOptions;
struct VMvConfig;

struct VStartRideSettings {
    // "Координата от ПЭВМ-1" (SensorCoord) or, in the emergency dialog,
    // "Продолжить координату" (ExtraChrouteKeepGoing).
    bool coordinateChecked = false;
    bool confirmCoord = false;   // "Корректировать координату по метке оператора"
    int32_t binding = 0;         // "Привязка координат": 0 "начало участка", 1 "метка оператора"
    int32_t dataSource = 0;      // "Источник данных"
    // "км столб", "станция", "стрелка", "пикет", "мост".
    std::array<bool, 5> startMarks{};
    int32_t chrouteButton = 0;   // " Кнопка точки съезда ", 0-4
    bool sideTrack = false;      // "Боковой путь"
    int32_t typeOfTrail = 0;     // " Тип проезда ", 0-4
    bool printGeometry = false;  // "Диаграмма ГРК"
    bool printExtra = false;     // "Диаграмма доп. параметров"
    bool printExtra2330 = false; // "Диаграмма доп. параметров (ИСХ-2330)"
    // " Нулевая линия " (PASSPORT) and " Инструкция " (INSTRUCTION): the
    // choices in order and the index shown.
    std::vector<std::wstring> passportChoices;
    size_t passport = 0;
    std::vector<std::wstring> instructionChoices;
    size_t instruction = 0;
    std::wstring chief;        // " Начальник смены " (CHIEF)
    std::wstring accompanied;  // " Вагон сопровождали " (ACCOMPANIED)
};

VStartRideSettings ReadStartRideSettings(const VMvConfig& config, const VDetectOptions& options, bool sideTrack,
                                         bool emergency);

// Writes the settings and options of the column (normal or emergency) into
// the objects; the caller saves and publishes them. The side-track flag is
// written in the normal column only.
void StoreStartRideSettings(const VStartRideSettings& settings, bool emergency, VMvConfig& config,
                            VDetectOptions& options, bool& sideTrack);
