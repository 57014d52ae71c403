/*
 * Builds registration start packets as text for tests. A field list of name and value pairs is
 * edited with With and Without. MakeXmlPacket then renders it as XML child elements or attributes,
 * or MakeJsonPacket renders a JSON object with common, route and livetra parts. Every value is
 * escaped and quoted as a string, except bindpk.
 */
#include "calclib/ridecontrol/testing/controlpackets.h"

#include <algorithm>

#include "baselib/textescape.h"

namespace testing_support {

namespace {

std::wstring JsonString(const std::wstring& text) { return L"\"" + EscapeJsonString(text) + L"\""; }

std::wstring JsonObject(const PacketFields& fields)
{
    std::wstring text = L"{";
    // Fields are joined with a comma and a space: a=1 and b=2 give {"a": "1", "b": "2"}.
    for (size_t i = 0; i < fields.size(); ++i)
        text += (i ? L", " : L"") + JsonString(fields[i].first) + L": " + JsonString(fields[i].second);
    return text + L"}";
}

}  // namespace

PacketFields With(PacketFields fields, const std::wstring& name, const std::wstring& value)
{
    // Only the first field with the name is replaced; when the list holds duplicates, the later
    // ones keep their values.
    auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
    if (it == fields.end())
        fields.emplace_back(name, value);
    else
        it->second = value;
    return fields;
}

PacketFields Without(PacketFields fields, const std::wstring& name)
{
    // Every field with the name is removed, duplicates included.
    std::erase_if(fields, [&](const auto& f) { return f.first == name; });
    return fields;
}

PacketFields CompleteXmlStart()
{
    return {{L"direction", L"12001"}, {L"putNumber", L"1"},  {L"startCOORD_KM", L"120"}, {L"startCOORD_M", L"300"},
            {L"startType", L"1"},     {L"kmChange", L"1"},   {L"Inst_num", L"2"},        {L"Zero_line", L"1"},
            {L"rideType", L"1"},      {L"RegStart", L"1"},   {L"roadBaseID", L"base-2"}, {L"seansID", L"guid-1"},
            {L"seansFragID", L"frag-1"}, {L"chief", L"Иванов"}, {L"dfxPath", L"/dfx"},   {L"dfxFilename", L"ride.dfx"}};
}

std::wstring MakeXmlPacket(const PacketFields& fields, bool asAttributes)
{
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registrationStart";
    if (asAttributes) {
        // Names go into the markup unescaped; only values pass through EscapeXmlText.
        for (const auto& [name, value] : fields)
            text += L" " + name + L"=\"" + EscapeXmlText(value) + L"\"";
        return text + L"/>\n";
    }
    text += L">\n";
    for (const auto& [name, value] : fields)
        text += L"  <" + name + L">" + EscapeXmlText(value) + L"</" + name + L">\n";
    return text + L"</registrationStart>\n";
}

PacketFields JsonRouteSection(int startKm, int startM, int endKm, int endM, const std::wstring& upnom,
                              const std::wstring& putnom)
{
    return {{L"start_km", std::to_wstring(startKm)},
            {L"start_m", std::to_wstring(startM)},
            {L"end_km", std::to_wstring(endKm)},
            {L"end_m", std::to_wstring(endM)},
            {L"siteid", L"17"},
            {L"upnom", upnom},
            {L"putnom", putnom},
            {L"start_type", L"1"},
            {L"end_type", L"0"}};
}

std::wstring MakeJsonPacket(const JsonPacket& packet)
{
    std::wstring common;
    auto add = [&common](const std::wstring& member) { common += (common.empty() ? L"" : L", ") + member; };
    if (packet.guid)
        add(L"\"guid\": " + JsonString(*packet.guid));
    if (packet.regStatus)
        add(L"\"regStatus\": " + JsonString(*packet.regStatus));
    // A single section becomes an object only when routeAsObject asks for it. Otherwise any
    // non-empty route is a list, and an empty route leaves the route member out.
    if (packet.routeAsObject && packet.route.size() == 1) {
        add(L"\"route\": " + JsonObject(packet.route.front()));
    } else if (!packet.route.empty()) {
        std::wstring list;
        for (const auto& section : packet.route)
            list += (list.empty() ? L"" : L", ") + JsonObject(section);
        add(L"\"route\": [" + list + L"]");
    }
    std::wstring text = L"{\"common\": {" + common + L"}";
    if (packet.withLivetra) {
        std::wstring livetra = JsonObject(packet.livetra);
        // bindpk is spliced in raw by dropping the closing brace and appending it. With no livetra
        // fields the comma is skipped, so an empty livetra with bindpk 5 gives {"bindpk": 5}.
        if (!packet.bindpk.empty()) {
            livetra.pop_back();
            livetra += (packet.livetra.empty() ? L"" : L", ") + std::wstring(L"\"bindpk\": ") + packet.bindpk + L"}";
        }
        text += L", \"livetra\": " + livetra;
    }
    return text + L"}";
}

}  // namespace testing_support
