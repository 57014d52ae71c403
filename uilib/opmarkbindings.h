#pragma once

// The bindings between the operator marks of a recorded station ride and
// the objects placed on the ways of a station park, as the mark list
// (opmarklistdialog.h) edits them and the object list (objectlistdialog.h)
// offers them. Plain code: the edits are kept in memory with the statements
// that make them, and written in one transaction, whole or not at all. Every
// code, name and file name is a bound value; an id given as text (a park, a
// mark) is bound as an integer, and a text that is not one is refused before
// any statement is made.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "uilib/structurequeries.h"

class VIBDatabase;

// One operator mark of the ride with what is bound to it.
struct VOpMarkItem {
    // The mark's STW_OPMARK id, as decimal text.
    std::wstring id;
    double coordinate = 0.0;
    std::wstring name;
    // The ways of the bound objects in binding order, joined by ";".
    std::wstring wayCodes;
    // Centimetres from the last binding that gave them; 0 = none.
    double height = 0.0;
    double aprHeight = 0.0;
    // "type name" of each bound object, in binding order.
    std::vector<std::wstring> boundObjects;
};

// An object the operator picked for a mark.
struct VChosenObject {
    std::wstring text;  // "type name"
    double height = 0.0;
    double aprHeight = 0.0;
    std::wstring wayCode;
};

// The integer an id text holds: an optional minus and decimal digits,
// nothing else, within 64 bits. False for any other text.
bool ParseDecimalId(const std::wstring& text, int64_t& id);
// The same, or VSimpleException "Идентификатор не является целым числом"
// naming the text.
int64_t DecimalIdOrThrow(const std::wstring& text);

// The most values one "not in" list may hold (the database refuses longer
// ones); more are split over several lists.
inline constexpr size_t kMaxNotInValues = 1500;

// The objects on the way of the park that no exclusion names: "type name",
// "km км m м", height, a-priori height.
VBoundQuery MakeObjectListQuery(const std::wstring& wayCode, const std::wstring& parkId,
                                const std::vector<std::wstring>& exclusions);

// One entry per bound object of every mark: the object's text, a blank and
// the mark's whole way-codes text.
std::vector<std::wstring> MakeExclusions(const std::vector<VOpMarkItem>& marks);

// A height of the lists: "%.2f", or "-" for 0; and back ("-" is 0; any
// other text is a number, "," taken as the point, else an exception).
std::wstring FormatHeight(double centimetres);
double ParseHeight(const std::wstring& text);

// The six columns of a mark in the mark list: name, coordinate ("%.2f"),
// the bound objects joined by ";" (or "-"), the way codes (or "-"), height,
// a-priori height.
std::vector<std::wstring> FormatMarkRow(const VOpMarkItem& mark);

// The marks of one ride with the edits made to them and the statements
// that write those edits, in the order they were made.
class VOpMarkEdits {
public:
    VOpMarkEdits(std::wstring rideFile, std::vector<VOpMarkItem> marks, std::wstring parkId, std::wstring wayCode);

    const std::wstring& GetRideFile() const { return rideFile_; }
    const std::wstring& GetParkId() const { return parkId_; }
    const std::wstring& GetWayCode() const { return wayCode_; }
    const std::vector<VOpMarkItem>& GetMarks() const { return marks_; }
    const std::deque<VBoundQuery>& GetQueue() const { return queue_; }
    std::vector<std::wstring> GetExclusions() const { return MakeExclusions(marks_); }

    // Binds the object to the mark of the index: its text appended, its
    // heights taken where they are not 0, its way code appended, and the
    // insert queued. False, changing nothing, for an index outside the
    // marks; VSimpleException, changing nothing, for a park or mark id that
    // is not an integer.
    bool Bind(size_t mark, const VChosenObject& object);
    // Drops the bindings of the mark of the index (queues the delete);
    // false for an index outside the marks.
    bool Unbind(size_t mark);
    // Drops every binding of the ride, also those of marks not listed.
    void UnbindAll();

    // Runs the queue in order in one transaction and empties it once the
    // commit succeeded. A failure rolls the transaction back, leaves the
    // queue whole and is thrown on.
    void Write(VIBDatabase& database);

private:
    void ClearMark(VOpMarkItem& mark);

    std::wstring rideFile_;
    std::vector<VOpMarkItem> marks_;
    std::wstring parkId_;
    std::wstring wayCode_;
    std::deque<VBoundQuery> queue_;
};
