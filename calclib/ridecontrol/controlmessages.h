#pragma once

// The messages the program sends to the registration system: the JSON
// envelope with its message number, the texts of its "livetra" member, the
// two XML messages, and, for each occasion a message is sent on, the text to
// send. A ride the registration system started by a JSON packet is answered
// in JSON, one started by an XML packet in XML; a ride the operator prepared
// (empty form text) gets no answer. Sending (a UDP broadcast) is the
// caller's.
//
// Every value from a packet, a database or the file system is escaped for
// the document it goes into, so that each message parses whatever a path or
// a comment holds. A "livetra" section is a JSON object already and goes in
// as it is.
//
// Errors: nothing here throws but std::bad_alloc.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "baselib/vtime.h"
#include "baselib/waycoord.h"

struct VDirWay;

// The message number written as "NumPac": 0 for the first message, one more
// for each message built, whichever thread builds it.
class VControlMessageCounter {
public:
    // The number for the next message; the counter moves on by one.
    int32_t Take() { return next_.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> next_{0};
};

// The process's counter, 0 when the program starts.
VControlMessageCounter& GetControlMessageCounter();

// The JSON envelope, 12 or 13 lines each ending in a line feed: "meta" with
// the versions and the time ("%04i-%02i-%02i %02i:%02i:%02i"), "common" with
// the code in quotation marks, the comment (escaped; no line when empty),
// the section (as it is, followed by ", "; no line when empty) and "NumPac".
std::wstring FormatControlMessageJson(int32_t code, const std::wstring& comment, const std::wstring& section,
                                      int32_t number, const VTime& time);
// The envelope at the local time now with the next number of the counter.
std::wstring MakeControlMessageJson(int32_t code, const std::wstring& comment, const std::wstring& section,
                                    VControlMessageCounter& counter);
// The same with the process's counter.
std::wstring MakeControlMessageJson(int32_t code, const std::wstring& comment, const std::wstring& section);

// "livetra" sections, JSON objects on one line.
// {"system": "1"}
std::wstring MakeSystemSection();
// {"system": "1", "siteid": ..., "upnom": ..., "putnom": ...}
std::wstring MakeRouteSection(const VDirWay& way);
// {"system": "1", "fragid": ..., "vzt": ..., the three way keys, "beg_km": ...,
// "beg_m": ...}; the metres of the start with their fraction cut off.
std::wstring MakeSectionStartSection(const std::wstring& fragment, const std::wstring& dataFilePath,
                                     const VDirWay& way, const VWayCoord& start);

// XML messages, UTF-8 declared in the text.
// The declaration, a line feed, <registrationInfo><vzt>path</vzt></registrationInfo>
// and a line feed.
std::wstring MakeFileAnnouncementXml(const std::wstring& dataFilePath);
// The declaration and <registrationInfo> with the path and saveStatus 1 or 0,
// on one line without a line feed.
std::wstring MakeSaveResultXml(const std::wstring& dataFilePath, bool saved);

// The forms of a ride, as its description holds them.
inline constexpr const wchar_t* kControlFormJson = L"json";
inline constexpr const wchar_t* kControlFormXml = L"xml";

// What each sender sends; nothing when the ride's form does not take the
// message (a ride the operator prepared takes none).
// At start-up, whatever the ride: code 0 with the system section.
std::wstring MakeStartupMessage();
// Ride preparation of a JSON ride whose section's a-priori data lack order
// speeds or divisions (missingText not empty): code -1, that text, the route
// section.
std::optional<std::wstring> MakeMissingDataMessage(const std::wstring& formText, const VDirWay& way,
                                                   const std::wstring& missingText);
// The ride thread begins a section of a JSON ride: code 1 for the ride's
// first section, 2 after a change of direction and track; the section-start
// section.
std::optional<std::wstring> MakeSectionStartMessage(const std::wstring& formText, bool firstSection,
                                                    const std::wstring& fragment, const std::wstring& dataFilePath,
                                                    const VDirWay& way, const VWayCoord& start);
// The ride thread of an XML ride at the start and after each change of
// direction and track: the file announcement.
std::optional<std::wstring> MakeFileAnnouncementMessage(const std::wstring& formText,
                                                        const std::wstring& dataFilePath);
// A JSON ride's data file written: code 3, the save's answer text as the
// section.
std::optional<std::wstring> MakeSavedFileMessage(const std::wstring& formText, const std::wstring& saveAnswer);
// A JSON ride's data file not written: code -1, "Сбой при записи файла: " +
// path + ": " + the save's answer text, the system section.
std::optional<std::wstring> MakeSaveFailedMessage(const std::wstring& formText, const std::wstring& dataFilePath,
                                                  const std::wstring& saveAnswer);
// An XML ride saved or not: the save result.
std::optional<std::wstring> MakeSaveResultMessage(const std::wstring& formText, const std::wstring& dataFilePath,
                                                  bool saved);
