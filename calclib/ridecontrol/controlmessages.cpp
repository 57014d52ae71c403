/*
 * Builds the texts sent to the registration system. JSON control messages carry a code, an
 * optional comment, a raw "livetra" section, a packet number and a timestamp; XML texts report a
 * data file path and its save status. Each Make*Message function returns nullopt unless formText
 * equals the one form that message belongs to, so a caller sends whatever comes back and nothing
 * otherwise.
 */
#include "calclib/ridecontrol/controlmessages.h"

#include <cmath>

#include "baselib/textescape.h"
#include "calclib/aprinfo/routeitem.h"

// A function-local static, so every message built without an explicit counter takes its number
// from this one object, created on first use.
VControlMessageCounter& GetControlMessageCounter()
{
    static VControlMessageCounter counter;
    return counter;
}

// The comment is JSON-escaped and left out when empty. The section goes in unescaped and must
// already be a JSON value; an empty section drops the "livetra" key. Code and number are written
// as quoted text, e.g. code -1 gives "code": "-1".
std::wstring FormatControlMessageJson(int32_t code, const std::wstring& comment, const std::wstring& section,
                                      int32_t number, const VTime& time)
{
    std::wstring text;
    text.reserve(224 + comment.size() + section.size());
    text += L"{\n";
    text += L"  \"meta\": {\n";
    text += L"    \"protocolVersion\": \"1.0\",\n";
    text += L"   \"softwareVersion\": \"1.0\",\n";
    text += L"   \"timeStamp\": \"" + FormatTimeIsoW(time, 2) + L"\"\n";
    text += L"  },\n";
    text += L"  \"common\": {\n";
    text += L"    \"code\": \"" + std::to_wstring(code) + L"\",\n";
    if (!comment.empty())
        text += L"    \"comment\": \"" + EscapeJsonString(comment) + L"\",\n";
    if (!section.empty())
        text += L"    \"livetra\": " + section + L", \n";
    text += L"    \"NumPac\": \"" + std::to_wstring(number) + L"\"\n";
    text += L"  }\n";
    text += L"}\n";
    return text;
}

std::wstring MakeControlMessageJson(int32_t code, const std::wstring& comment, const std::wstring& section,
                                    VControlMessageCounter& counter)
{
    // Each message built here takes its number from counter.Take().
    return FormatControlMessageJson(code, comment, section, counter.Take(), VTime());
}

std::wstring MakeControlMessageJson(int32_t code, const std::wstring& comment, const std::wstring& section)
{
    return MakeControlMessageJson(code, comment, section, GetControlMessageCounter());
}

std::wstring MakeSystemSection() { return L"{\"system\": \"1\"}"; }

// The way's registration keys are spliced in raw after "system", so they must already form valid
// JSON members.
std::wstring MakeRouteSection(const VDirWay& way) { return L"{\"system\": \"1\", " + way.GetRegistrationKeys() + L"}"; }

std::wstring MakeSectionStartSection(const std::wstring& fragment, const std::wstring& dataFilePath,
                                     const VDirWay& way, const VWayCoord& start)
{
    // The whole metres: the fraction cut off, as an integer conversion does.
    const double metres = std::trunc(static_cast<double>(start.m));
    const long long wholeMetres = std::isfinite(metres) ? static_cast<long long>(metres) : 0;
    // Fragment and path are escaped; kilometre and metre go in as quoted decimal text.
    return L"{\"system\": \"1\", \"fragid\": \"" + EscapeJsonString(fragment) + L"\", \"vzt\": \"" +
           EscapeJsonString(dataFilePath) + L"\", " + way.GetRegistrationKeys() + L", \"beg_km\": \"" +
           std::to_wstring(start.km) + L"\", \"beg_m\": \"" + std::to_wstring(wholeMetres) + L"\"}";
}

std::wstring MakeFileAnnouncementXml(const std::wstring& dataFilePath)
{
    // The announcement ends with a newline; the save result below has none.
    return L"<?xml version='1.0' encoding='UTF-8'?>\n<registrationInfo><vzt>" + EscapeXmlText(dataFilePath) +
           L"</vzt></registrationInfo>\n";
}

std::wstring MakeSaveResultXml(const std::wstring& dataFilePath, bool saved)
{
    return L"<?xml version='1.0' encoding='UTF-8'?><registrationInfo><vzt>" + EscapeXmlText(dataFilePath) +
           L"</vzt><saveStatus>" + (saved ? L"1" : L"0") + L"</saveStatus></registrationInfo>";
}

// Code 0 with the bare system section and no comment.
std::wstring MakeStartupMessage() { return MakeControlMessageJson(0, std::wstring(), MakeSystemSection()); }

std::optional<std::wstring> MakeMissingDataMessage(const std::wstring& formText, const VDirWay& way,
                                                   const std::wstring& missingText)
{
    // A JSON form with an empty missingText yields nothing, just as an XML form does.
    if (formText != kControlFormJson || missingText.empty())
        return std::nullopt;
    return MakeControlMessageJson(-1, missingText, MakeRouteSection(way));
}

std::optional<std::wstring> MakeSectionStartMessage(const std::wstring& formText, bool firstSection,
                                                    const std::wstring& fragment, const std::wstring& dataFilePath,
                                                    const VDirWay& way, const VWayCoord& start)
{
    if (formText != kControlFormJson)
        return std::nullopt;
    // Code 1 marks the first section of a ride, code 2 any later one.
    return MakeControlMessageJson(firstSection ? 1 : 2, std::wstring(),
                                  MakeSectionStartSection(fragment, dataFilePath, way, start));
}

std::optional<std::wstring> MakeFileAnnouncementMessage(const std::wstring& formText,
                                                        const std::wstring& dataFilePath)
{
    if (formText != kControlFormXml)
        return std::nullopt;
    return MakeFileAnnouncementXml(dataFilePath);
}

std::optional<std::wstring> MakeSavedFileMessage(const std::wstring& formText, const std::wstring& saveAnswer)
{
    if (formText != kControlFormJson)
        return std::nullopt;
    // saveAnswer becomes the "livetra" value unescaped, so it must itself be JSON.
    return MakeControlMessageJson(3, std::wstring(), saveAnswer);
}

std::optional<std::wstring> MakeSaveFailedMessage(const std::wstring& formText, const std::wstring& dataFilePath,
                                                  const std::wstring& saveAnswer)
{
    if (formText != kControlFormJson)
        return std::nullopt;
    // The path and answer go into the comment, which the formatter escapes; code -1 marks the
    // failure.
    return MakeControlMessageJson(-1, L"Сбой при записи файла: " + dataFilePath + L": " + saveAnswer,
                                  MakeSystemSection());
}

std::optional<std::wstring> MakeSaveResultMessage(const std::wstring& formText, const std::wstring& dataFilePath,
                                                  bool saved)
{
    if (formText != kControlFormXml)
        return std::nullopt;
    // "saveStatus" is "1" when saved, else "0".
    return MakeSaveResultXml(dataFilePath, saved);
}
