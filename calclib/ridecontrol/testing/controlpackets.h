#pragma once

// Control packets of the registration system as its tests, fuzz seeds and
// benchmark need them: a complete XML start and a complete JSON start, each
// made from a list of fields that a test changes or leaves out.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Fields in order: name and text.
using PacketFields = std::vector<std::pair<std::wstring, std::wstring>>;

// The list with the field's text replaced (appended when missing).
PacketFields With(PacketFields fields, const std::wstring& name, const std::wstring& value);
// The list without the field.
PacketFields Without(PacketFields fields, const std::wstring& name);

// Every field of a complete XML start at 120 km 300 m, increasing km, on the
// database "base-2", session "guid-1", fragment "frag-1".
PacketFields CompleteXmlStart();
// <registrationStart> with the fields as child elements, or as attributes.
std::wstring MakeXmlPacket(const PacketFields& fields, bool asAttributes = false);

// The members of one JSON route section.
PacketFields JsonRouteSection(int startKm, int startM, int endKm, int endM, const std::wstring& upnom = L"12001",
                              const std::wstring& putnom = L"1");

struct JsonPacket {
    std::optional<std::wstring> guid = L"guid-1";
    std::optional<std::wstring> regStatus = L"1";
    bool withLivetra = true;
    PacketFields livetra = {{L"ride", L"1"}, {L"start", L"1"}, {L"repway", L"2"}, {L"Instr", L"2"}, {L"zeroLiner", L"1"}};
    // The raw JSON value of "livetra/bindpk"; none when empty.
    std::wstring bindpk;
    std::vector<PacketFields> route = {JsonRouteSection(120, 300, 125, 0)};
    // A route of one section written as an object, not a list.
    bool routeAsObject = false;
};
// The packet's text; every value a JSON string.
std::wstring MakeJsonPacket(const JsonPacket& packet);

}  // namespace testing_support
