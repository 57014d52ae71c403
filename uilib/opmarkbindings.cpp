/*
 * Turns mark and object data into bound SQL statements, and keeps the marks of one ride together
 * with a queue of the statements that make their edits. The id parser supplies the integer park
 * and mark ids the statements bind. Each exclusion is built in the same shape as the object
 * query's "type name way" text, so an already bound object can be left out of the object list.
 * VOpMarkEdits changes the in-memory marks at once and queues one statement per edit; Write later
 * runs the queue in one transaction.
 */
#include "uilib/opmarkbindings.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "baselib/exception.h"
#include "baselib/strlib.h"
#include "baselib/textformat.h"
#include "dblib/ibdatabase.h"

bool ParseDecimalId(const std::wstring& text, int64_t& id)
{
    size_t i = 0;
    // A lone "-" leaves nothing to parse and is refused, the same as an empty text.
    const bool negative = !text.empty() && text[0] == L'-';
    if (negative)
        i = 1;
    if (i == text.size())
        return false;
    uint64_t value = 0;
    // The negative limit is one larger because int64 reaches -9223372036854775808 but only
    // +9223372036854775807.
    const uint64_t limit =
        negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c - L'0');
        // Tests value*10+digit <= limit without overflow. With limit 9223372036854775807 and value
        // 922337203685477580, digit 8 gives (limit-8)/10 = 922337203685477579 and is refused;
        // digit 7 gives 922337203685477580 and is accepted.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    // Negating in unsigned arithmetic turns 2^63 into the int64 minimum without signed overflow.
    id = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return true;
}

int64_t DecimalIdOrThrow(const std::wstring& text)
{
    int64_t id = 0;
    if (!ParseDecimalId(text, id))
        V_THROW(L"Идентификатор не является целым числом", text);
    return id;
}

VBoundQuery MakeObjectListQuery(const std::wstring& wayCode, const std::wstring& parkId,
                                const std::vector<std::wstring>& exclusions)
{
    VBoundQuery q;
    q.text =
        L"select ot.stype || ' ' || so.name, cast(pto.km as varchar(8)) || ' км ' || cast(pto.m as varchar(8)) "
        L"|| ' м', pto.height, pto.height_apr from STW_POINT_TO_OBJECT pto "
        L"inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on "
        L"ot.id=so.ENU_OBJECT_TYPE_ID inner join STW_WAY sw on sw.id=pto.STW_WAY_ID "
        L"where sw.code=? and sw.STW_PARK_ID=? ";
    // The park id is converted before any exclusion is added, so a park id that is not an integer
    // throws before a query exists.
    q.parameters.AddString(wayCode).AddInteger(DecimalIdOrThrow(parkId));
    // The exclusions are split into lists of at most kMaxNotInValues. For example, 3200 exclusions
    // give three "not in" clauses of 1500, 1500 and 200 values, all joined by "and".
    for (size_t first = 0; first < exclusions.size(); first += kMaxNotInValues) {
        q.text += L"and (ot.stype || ' ' || so.name || ' ' || sw.code) not in (";
        const size_t end = std::min(exclusions.size(), first + kMaxNotInValues);
        for (size_t i = first; i < end; ++i) {
            q.text += i == first ? L"?" : L",?";
            q.parameters.AddString(exclusions[i]);
        }
        q.text += L") ";
    }
    return q;
}

std::vector<std::wstring> MakeExclusions(const std::vector<VOpMarkItem>& marks)
{
    std::vector<std::wstring> exclusions;
    for (const VOpMarkItem& mark : marks)
        for (const std::wstring& object : mark.boundObjects)
            exclusions.push_back(object + L" " + mark.wayCodes);
    return exclusions;
}

std::wstring FormatHeight(double centimetres)
{
    // 0 is the lists' value for no height, so it prints as "-", and ParseHeight maps "-" back to
    // 0.
    return centimetres == 0.0 ? std::wstring(L"-") : FormatText(L"%.2f", {centimetres});
}

double ParseHeight(const std::wstring& text) { return text == L"-" ? 0.0 : WStringToDouble(text); }

std::vector<std::wstring> FormatMarkRow(const VOpMarkItem& mark)
{
    std::wstring objects;
    for (const std::wstring& object : mark.boundObjects)
        objects += (objects.empty() ? L"" : L";") + object;
    return {mark.name,
            FormatText(L"%.2f", {mark.coordinate}),
            objects.empty() ? L"-" : objects,
            mark.wayCodes.empty() ? L"-" : mark.wayCodes,
            FormatHeight(mark.height),
            FormatHeight(mark.aprHeight)};
}

VOpMarkEdits::VOpMarkEdits(std::wstring rideFile, std::vector<VOpMarkItem> marks, std::wstring parkId,
                           std::wstring wayCode)
    : rideFile_(std::move(rideFile)), marks_(std::move(marks)), parkId_(std::move(parkId)), wayCode_(std::move(wayCode))
{
}

bool VOpMarkEdits::Bind(size_t index, const VChosenObject& object)
{
    if (index >= marks_.size())
        return false;
    VOpMarkItem& mark = marks_[index];
    // The subquery finds the object's point by park, "type name" and way code, the same fields the
    // object list query shows.
    VBoundQuery insert;
    insert.text =
        L"insert into STW_OPMARK_TO_POINT(STW_POINT_TO_OBJECT_ID,STW_OPMARK_ID) values((select pto.id from "
        L"STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join "
        L"ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID inner join STW_WAY sw on sw.id=pto.STW_WAY_ID "
        L"where sw.STW_PARK_ID=? and (ot.stype || ' ' || so.name)=? and sw.code=?),?)";
    // Both ids are converted before the mark is touched, so a throw leaves the marks and the queue
    // unchanged.
    insert.parameters.AddInteger(DecimalIdOrThrow(parkId_))
        .AddString(object.text)
        .AddString(object.wayCode)
        .AddInteger(DecimalIdOrThrow(mark.id));

    mark.boundObjects.push_back(object.text);
    // A zero height from the chooser means none and keeps the mark's earlier height.
    if (object.height != 0.0)
        mark.height = object.height;
    if (object.aprHeight != 0.0)
        mark.aprHeight = object.aprHeight;
    // The way codes are joined by ";": a mark with "1" that binds an object on "2" gets "1;2".
    if (!mark.wayCodes.empty())
        mark.wayCodes += L";";
    mark.wayCodes += object.wayCode;
    queue_.push_back(std::move(insert));
    return true;
}

void VOpMarkEdits::ClearMark(VOpMarkItem& mark)
{
    mark.boundObjects.clear();
    mark.height = 0.0;
    mark.aprHeight = 0.0;
    mark.wayCodes.clear();
}

bool VOpMarkEdits::Unbind(size_t index)
{
    if (index >= marks_.size())
        return false;
    VBoundQuery remove;
    // One statement removes every binding of the mark, matching ClearMark emptying all its bound
    // data.
    remove.text = L"delete from STW_OPMARK_TO_POINT where STW_OPMARK_ID=?";
    remove.parameters.AddInteger(DecimalIdOrThrow(marks_[index].id));
    ClearMark(marks_[index]);
    queue_.push_back(std::move(remove));
    return true;
}

void VOpMarkEdits::UnbindAll()
{
    VBoundQuery remove;
    remove.text =
        L"delete from STW_OPMARK_TO_POINT where STW_OPMARK_ID in (select sm.id from STW_OPMARK sm inner join "
        L"STW_TRAIL st on st.id=sm.STW_TRAIL_ID where st.filename=?)";
    remove.parameters.AddString(rideFile_);
    for (VOpMarkItem& mark : marks_)
        ClearMark(mark);
    queue_.push_back(std::move(remove));
}

void VOpMarkEdits::Write(VIBDatabase& database)
{
    VIBTransactionGuard transaction(database);
    for (const VBoundQuery& statement : queue_) {
        VIBDataHandler none;
        // The statements return no rows, so an empty data handler receives nothing.
        database.ExecuteStatementW(transaction.Get(), statement.text, none, statement.parameters);
    }
    transaction.Commit();
    // This line is not reached when a statement or the commit throws, so the queue stays whole and
    // can be written again.
    queue_.clear();
}
