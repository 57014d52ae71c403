#pragma once

// Reading a control packet of the registration system: an XML document with
// one route section and its start point, or a JSON document with a list of
// route sections by their kilometre bounds. The reading is a pure function
// of the packet's text, a copy of the program settings and the current
// instruction: it builds a new ride description and says what to do, with
// every log record in order; it changes nothing else. Whoever handles the
// packet writes the records and applies the decision (the automatic start,
// with the packet's decoding options for the ride, or stop) on the window's
// thread.
//
// Errors: nothing a packet holds throws here; a text that is not a packet,
// a document that cannot be read and a missing or malformed field each give
// their log record and a packet that is refused.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calclib/aprinfo/hostinfo.h"

class VDataTree;
class VMvRideDescr;
struct VMvConfig;

// One record for the program log.
struct VControlLogLine {
    int level;
    std::wstring text;

    bool operator==(const VControlLogLine&) const = default;
};

// What the packet asks for.
enum class VControlDecision {
    kUnknownForm,  // neither XML nor JSON: "Не опознанный формат посылки"
    kIncomplete,   // a mandatory field missing or malformed: nothing is done
    kStop,         // command 0: the automatic stop
    kStart,        // any other command: the automatic start
};

struct VControlPacket {
    // The new ride description: form text, route, start point, kilometre
    // direction, type of trail, DFX file, chief, and its own copy of the
    // settings with the packet's option changes.
    std::shared_ptr<VMvRideDescr> ride;
    // Empty (XML without "roadBaseID"), "default" (every JSON packet) or an
    // identifier.
    std::wstring databaseId;
    VHostInfo rideId;
    int32_t command = -1;
    bool complete = true;
    // The decoding options "INSTRUCTION" and "PASSPORT" the ride the packet
    // starts runs by; none: as the program's options say.
    std::optional<std::wstring> instruction;
    std::optional<std::wstring> passport;
    std::vector<VControlLogLine> log;
    VControlDecision decision = VControlDecision::kUnknownForm;

    // Stop or start: the option changes hold and the command is carried out.
    bool IsAccepted() const { return decision == VControlDecision::kStop || decision == VControlDecision::kStart; }
};

// The instruction texts of the decoding option "INSTRUCTION" a packet
// selects, and the zero-line sources of "PASSPORT".
inline constexpr const wchar_t* kInstructionCdi436 = L"ЦДИ-436/р";
inline constexpr const wchar_t* kInstructionCp515 = L"ЦП-515";
inline constexpr const wchar_t* kInstructionCp617 = L"ЦП-617";
inline constexpr const wchar_t* kPassportFact = L"факт";

// Reads the packet. config: the program settings, copied into the new ride
// description and never changed; currentInstruction: the value of
// "INSTRUCTION" now, which a JSON packet may leave and log.
VControlPacket ParseControlPacket(const std::wstring& text, const VMvConfig& config,
                                  const std::wstring& currentInstruction);

// The same for a document already imported (its "<formatImported>" names the
// form). The counts of repeated elements are taken as the tree gives them,
// bounded by the elements it holds.
VControlPacket ReadControlTree(const VDataTree& tree, const VMvConfig& config, const std::wstring& currentInstruction);

// The settings a ride runs by once it is prepared: the program's settings as
// they are then. A ride a packet started (it has a form text) keeps from its
// own copy what the packet set there (the start point's binding and
// confirmation, the coordinate's source, the change of track's button) and
// the flag of the automatic start.
VMvConfig SettingsForPreparedRide(const VMvConfig& program, const VMvRideDescr& ride);
