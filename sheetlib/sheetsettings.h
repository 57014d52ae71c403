#pragma once

// What the kilometre sheets take of the tuning file, resolved once by whoever
// makes the sheet maker and given to every sheet: no sheet reads the tuning
// file or another process-wide value while it draws.

#include <string>

struct VSheetSettings {
    // DEVELOPER_MODE: the switch letters and ranges of the annotations.
    bool developerMode = false;
    // INVERSE_X_AXIS: the x axes of the sheets run against the coordinate.
    bool inverseXAxis = true;
    // SHOW_DIFF_WIDTH and SHOW_RAILS_TYPE, for the sheets of the additional
    // parameters.
    bool showDiffWidth = true;
    bool showRailsType = false;
    // The program's version with its build date, as the header shows it.
    std::wstring versionText;
};

// The tuning values of the ".debug" file and the program's version text.
VSheetSettings ReadSheetSettings();

// The sheets draw their texts at this size (cm) and their butt-strap glyphs
// at this size, whatever the tuning file holds.
inline constexpr double kSheetBaseFontSize = 0.25;
inline constexpr double kSheetGlyphSize = 0.25;
