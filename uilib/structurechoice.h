#pragma once

// What a choice in a railway-structure tree stands for, as the host window
// reads it: the statement of its way sections (each row a way id, start and
// end kilometre and metre, absolute start and end; the section-set tree's
// set statements begin with the direction and way codes, so a host reads
// the columns by name), the statement of the recorded rides that overlap
// it (file name, car, date, start and end as texts, newest first where the
// statement orders them) and a caption. Codes and names are bound values;
// kilometres and metres, which the trees hold as numbers, are written into
// the text. Plain code: the trees call these on a selection change.

#include <cstdint>
#include <string>

#include "baselib/waycoord.h"
#include "uilib/sectionselection.h"
#include "uilib/structurequeries.h"

struct VStructureChoice {
    VBoundQuery sections;
    VBoundQuery rides;
    std::wstring caption;
};

// The caption of the whole database in the road and direction trees.
inline constexpr const wchar_t* kWholeDatabaseCaption = L"Вся БД";

// The whole database: the latest period of every way; every ride.
VStructureChoice MakeWholeDatabaseChoice(const std::wstring& caption);

// Road tree: a road; a distance of a road (typeName "ПЧ", code); one
// distance section (direction and way code, range).
VStructureChoice MakeRoadChoice(const std::wstring& roadCode, const std::wstring& roadName);
VStructureChoice MakeDistantionChoice(const std::wstring& roadCode, const std::wstring& roadName,
                                      const std::wstring& typeName, const std::wstring& distantionCode);
VStructureChoice MakeDistantionSectionChoice(const std::wstring& roadName, const std::wstring& typeName,
                                             const std::wstring& distantionCode, const std::wstring& directionCode,
                                             const std::wstring& wayCode, const VRideSection& range);

// Direction tree. A way kind: 1 station ways, any other number main ways.
// A direction's type: 1 and 2 station ways, any other number main ways.
VStructureChoice MakeWayKindChoice(int32_t wayKind);
VStructureChoice MakeDirectionChoice(const std::wstring& directionCode, int32_t directionType);
VStructureChoice MakeWayPeriodChoice(const std::wstring& directionCode, int32_t directionType,
                                     const std::wstring& wayCode, const VRideSection& range);
VStructureChoice MakeDirectionSectionChoice(const std::wstring& directionCode, int32_t directionType,
                                            const std::wstring& wayCode, const VRideSection& range);

// Section-set tree: a whole set (its sections united, in the set's order;
// a set without sections selects nothing, with the same columns), and one
// section of a set. Metres are cut to whole metres toward zero.
VStructureChoice MakeSectionSetChoice(const VSectionSelection& set);
VStructureChoice MakeSetSectionChoice(const std::wstring& setName, const VSelectedSection& section);
