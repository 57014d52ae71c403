#pragma once

#include <string>
#include <vector>

#include "grlib/colour.h"

// How a page of parameter graphs is laid out: margins, a stack of areas, in
// each one axes with its graphs and tools. Kept in small XML files of the
// graphics folder, one description a file; plain values, copied by value.

struct VStaticGraphDescription {
    std::wstring name;
    std::wstring legend = L"$n [$f] $c";
    // The colour texts are kept exactly as read; the palettes beside them are
    // parsed from them.
    std::wstring coloursText;
    VColourPalette colours;
    std::wstring fillColoursText;
    VColourPalette fillColours;
    double width = 0.2;  // mm
    std::wstring type = L"LINE";
    std::wstring dataType = L"PARAMETER(WIDTH)";
    int clip = 12;  // 15 or 12, the flags of VArea::Clip
    bool showLabels = false;
    bool showLegend = true;
    bool trackMouse = true;

    VStaticGraphDescription();
    // A new graph of that name with the defaults above.
    explicit VStaticGraphDescription(std::wstring graphName);
    bool operator==(const VStaticGraphDescription& other) const;
};

struct VGraphToolDescription {
    std::wstring name;
    std::wstring colour = L"0x0000ffff";
    std::wstring fillColour = L"0x000000ff";
    double width = 0.2;
    std::wstring dataType = L"OP_MARKS()";
    int clip = 12;

    bool operator==(const VGraphToolDescription& other) const;
};

struct VGraphAxesDescription {
    std::vector<VStaticGraphDescription> graphs;
    std::vector<VGraphToolDescription> tools;
    std::wstring name;
    bool showXLines = true;
    bool showXCoord = true;
    bool showYLines = true;
    bool showYCoord = true;
    bool showXScale = false;
    bool showYScale = false;
    bool showYLegend = false;
    bool showLocator = true;
    std::wstring legendY;
    std::wstring scaleMethod = L"Предельные значения";
    std::wstring maxY = L"auto";
    std::wstring minY = L"auto";
    std::wstring scaleY = L"1";
    std::wstring availScaleY = L"0.1/100/0.1";
    bool relative = false;

    VGraphAxesDescription() = default;
    // Axes of that name with the defaults above.
    explicit VGraphAxesDescription(std::wstring axesName);
    // The eight flags, the six texts and the relative flag back to their
    // defaults; the graphs, the tools and the name stay.
    void SetDefaults();

    bool operator==(const VGraphAxesDescription& other) const = default;
};

struct VGraphAreaDescription {
    VGraphAxesDescription axes;
    std::wstring name;
    int relSize = 100;  // percent of the space between the margins
    int relPos = 0;     // percent from the top
    bool showFrame = true;
    bool showName = false;

    VGraphAreaDescription() = default;
    // An area of that name with the defaults above; its axes keep an empty
    // name.
    explicit VGraphAreaDescription(std::wstring areaName);

    bool operator==(const VGraphAreaDescription& other) const = default;
};

struct VGraphDescription {
    std::vector<VGraphAreaDescription> areas;
    std::wstring name;
    std::wstring group;
    std::wstring filter = L"main";
    double leftMargin = 15;  // mm
    double topMargin = 10;
    double rightMargin = 0;
    double bottomMargin = 0;
    int aprinfoSource = 0;   // 0 database, 1 file
    std::wstring scaleX = L"100";
    int abscoordMargins = 0; // 0 by the measurements, 1 by the chosen section
    int actualDate = 1;      // 0 today, 1 the ride's date

    bool operator==(const VGraphDescription& other) const;
};

// Fills `description` from the file, over the values it holds. A file that
// is missing or not well-formed XML leaves it as it was, is logged at level
// 1 and gives false, with the logged text (the path and the reason) in
// `error` when given. A malformed number or boolean throws
// std::invalid_argument; what was read before stays set. No DTD, external
// entity or network resource is ever loaded.
bool ReadGraphDescription(VGraphDescription& description, const std::wstring& path, std::wstring* error = nullptr);
// The same over the bytes of a file already in memory; `path` names it in
// the log.
bool ReadGraphDescriptionBytes(VGraphDescription& description, const std::string& bytes, const std::wstring& path,
                               std::wstring* error = nullptr);

// The whole file as WriteGraphDescription writes it.
std::string FormatGraphDescription(const VGraphDescription& description);
// Writes the file under a temporary name and renames it over `path`, so the
// old file stays whole when anything fails. False, with the file name and
// the reason in `error` (when given) and in the log, when it could not be
// written.
bool WriteGraphDescription(const VGraphDescription& description, const std::wstring& path,
                           std::wstring* error = nullptr);
