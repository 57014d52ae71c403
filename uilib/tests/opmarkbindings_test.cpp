// The bindings of a station ride's operator marks to the objects of a
// park's way: the ids they bind, the object list's statement and its
// exclusions, the rows of the mark list, and the edits written whole or not
// at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/exception.h"
#include "dblib/ibdatabase.h"
#include "uilib/opmarkbindings.h"
#include "uilib/testing/structurefixture.h"

namespace opmarkbindings_test {

using testing_support::ParameterTexts;
using Texts = std::vector<std::wstring>;

namespace {

// Only an optional minus followed by ASCII digits within the 64-bit range is accepted. A plus
// sign, spaces, trailing text, a lone minus, empty text and a fullwidth digit are refused.
TEST(OpMarkBindings, DecimalIds)
{
    struct Case {
        const wchar_t* text;
        bool valid;
        int64_t id;
    };
    const Case cases[] = {
        {L"0", true, 0},
        {L"17", true, 17},
        {L"-5", true, -5},
        {L"9223372036854775807", true, INT64_MAX},
        {L"-9223372036854775808", true, INT64_MIN},
        {L"9223372036854775808", false, 0},
        {L"-9223372036854775809", false, 0},
        {L"", false, 0},
        {L"-", false, 0},
        {L"+1", false, 0},
        {L" 1", false, 0},
        {L"1 ", false, 0},
        {L"1a", false, 0},
        {L"1 or 1=1", false, 0},
        {L"\uFF11", false, 0},
    };
    for (const Case& c : cases) {
        // The sentinel 42 shows that a refused text leaves the output untouched.
        int64_t id = 42;
        EXPECT_EQ(ParseDecimalId(c.text, id), c.valid) << c.text;
        EXPECT_EQ(id, c.valid ? c.id : 42) << c.text;
    }
    // The throwing form refuses the same kind of text with VSimpleException.
    EXPECT_THROW(DecimalIdOrThrow(L"1;drop"), VSimpleException);
}

// The fixed head of the object statement: way code and park id go in only as the two parameters.
constexpr const wchar_t* kObjectListStart =
    L"select ot.stype || ' ' || so.name, cast(pto.km as varchar(8)) || ' км ' || cast(pto.m as varchar(8)) || ' м', "
    L"pto.height, pto.height_apr from STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID "
    L"inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID inner join STW_WAY sw on sw.id=pto.STW_WAY_ID "
    L"where sw.code=? and sw.STW_PARK_ID=? ";
// Opens one exclusion list, which compares the text "type name way code" with the excluded values.
constexpr const wchar_t* kNotIn = L"and (ot.stype || ' ' || so.name || ' ' || sw.code) not in (";

// Counts occurrences that do not overlap; the search resumes after each match.
size_t Count(const std::wstring& text, const std::wstring& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// No exclusion, no "not in"; each list holds at most 1500 values.
TEST(OpMarkBindings, ObjectListStatement)
{
    // The way code is bound as a string and the park id as an integer, as the s: and i: prefixes
    // show.
    const VBoundQuery none = MakeObjectListQuery(L"1", L"7", {});
    EXPECT_EQ(none.text, kObjectListStart);
    EXPECT_EQ(ParameterTexts(none.parameters), (Texts{L"s:1", L"i:7"}));

    // Exclusions become placeholders and are never spliced into the text, so quotes and semicolons
    // stay in the parameters.
    const VBoundQuery two = MakeObjectListQuery(L"1", L"7", {L"Светофор 'Ч1' 1", L"Стрелка 5 1;2"});
    EXPECT_EQ(two.text, std::wstring(kObjectListStart) + kNotIn + L"?,?) ");
    EXPECT_EQ(ParameterTexts(two.parameters), (Texts{L"s:1", L"i:7", L"s:Светофор 'Ч1' 1", L"s:Стрелка 5 1;2"}));

    struct Case {
        size_t exclusions;
        size_t lists;
    };
    // Lists split every 1500 values: 1501 gives two lists and 3001 gives three. The placeholders
    // always number the exclusions plus two.
    for (const Case c : {Case{1500, 1}, Case{1501, 2}, Case{3000, 2}, Case{3001, 3}}) {
        const VBoundQuery q = MakeObjectListQuery(L"1", L"7", Texts(c.exclusions, L"x"));
        EXPECT_EQ(Count(q.text, kNotIn), c.lists) << c.exclusions;
        EXPECT_EQ(Count(q.text, L"?"), c.exclusions + 2) << c.exclusions;
        EXPECT_EQ(q.parameters.Size(), c.exclusions + 2);
    }
    // A park id that is not a decimal integer throws before any statement is built.
    EXPECT_THROW(MakeObjectListQuery(L"1", L"7 or 1=1", {}), VSimpleException);
}

// The coordinate 1234.5 shows in a row as "1234.50".
VOpMarkItem Mark(const std::wstring& id, const std::wstring& name)
{
    VOpMarkItem mark;
    mark.id = id;
    mark.name = name;
    mark.coordinate = 1234.5;
    return mark;
}

VChosenObject Object(const std::wstring& text, double height, double aprHeight, const std::wstring& way)
{
    return VChosenObject{text, height, aprHeight, way};
}

// A on w1 and B on w2: "A;B", "w1;w2", exclusions "A w1;w2" and
// "B w1;w2"; a 0 height keeps the mark's.
TEST(OpMarkBindings, BindingTwoObjects)
{
    VOpMarkEdits edits(L"ride1.vzt", {Mark(L"1", L"M1"), Mark(L"2", L"M2")}, L"1", L"w1");
    // An unbound row shows the name, the coordinate to two decimals and "-" in the four binding
    // columns.
    EXPECT_EQ(FormatMarkRow(edits.GetMarks()[0]), (Texts{L"M1", L"1234.50", L"-", L"-", L"-", L"-"}));
    EXPECT_TRUE(edits.GetExclusions().empty());

    EXPECT_TRUE(edits.Bind(0, Object(L"A", 12.5, 0, L"w1")));
    EXPECT_TRUE(edits.Bind(0, Object(L"B", 0, 31, L"w2")));
    EXPECT_EQ(FormatMarkRow(edits.GetMarks()[0]), (Texts{L"M1", L"1234.50", L"A;B", L"w1;w2", L"12.50", L"31.00"}));
    EXPECT_EQ(edits.GetExclusions(), (Texts{L"A w1;w2", L"B w1;w2"}));
    // Each bind queues one statement. The second binds the mark id, the object text and its way
    // code, then the mark id again, and finds the object through a subquery on text and way.
    ASSERT_EQ(edits.GetQueue().size(), 2u);
    EXPECT_EQ(ParameterTexts(edits.GetQueue()[1].parameters), (Texts{L"i:1", L"s:B", L"s:w2", L"i:1"}));
    EXPECT_NE(edits.GetQueue()[1].text.find(L"(ot.stype || ' ' || so.name)=? and sw.code=?),?)"), std::wstring::npos);

    // An index past the marks is refused and queues nothing.
    EXPECT_FALSE(edits.Bind(2, Object(L"C", 1, 1, L"w1"))) << "no such mark";
    EXPECT_FALSE(edits.Unbind(5));
    EXPECT_EQ(edits.GetQueue().size(), 2u);

    // Unbind clears every binding of the mark and queues a single statement keyed by the mark id.
    EXPECT_TRUE(edits.Unbind(0));
    EXPECT_EQ(FormatMarkRow(edits.GetMarks()[0]), (Texts{L"M1", L"1234.50", L"-", L"-", L"-", L"-"}));
    EXPECT_EQ(ParameterTexts(edits.GetQueue().back().parameters), Texts{L"i:1"});

    // UnbindAll queues one statement keyed by the ride file name.
    edits.UnbindAll();
    EXPECT_EQ(ParameterTexts(edits.GetQueue().back().parameters), Texts{L"s:ride1.vzt"});
    EXPECT_EQ(edits.GetQueue().size(), 4u) << "one statement for the whole ride, also with nothing bound";
}

// An id that is no integer is refused before anything changes.
TEST(OpMarkBindings, BadIdsChangeNothing)
{
    // A mark id holding SQL text.
    VOpMarkEdits badMark(L"r", {Mark(L"1; delete from stw_opmark", L"M")}, L"1", L"1");
    EXPECT_THROW(badMark.Bind(0, Object(L"A", 1, 1, L"1")), VSimpleException);
    EXPECT_THROW(badMark.Unbind(0), VSimpleException);
    // Both calls throw before the mark or the queue changes.
    EXPECT_TRUE(badMark.GetMarks()[0].boundObjects.empty());
    EXPECT_TRUE(badMark.GetQueue().empty());

    // An empty park id, which is no integer.
    VOpMarkEdits badPark(L"r", {Mark(L"1", L"M")}, L"", L"1");
    EXPECT_THROW(badPark.Bind(0, Object(L"A", 1, 1, L"1")), VSimpleException);
    EXPECT_TRUE(badPark.GetMarks()[0].wayCodes.empty());
}

TEST(OpMarkBindings, Heights)
{
    // Zero shows as "-", and any other height shows with two decimals, 12.345 as 12.35.
    EXPECT_EQ(FormatHeight(0), L"-");
    EXPECT_EQ(FormatHeight(12.345), L"12.35");
    EXPECT_EQ(FormatHeight(-1), L"-1.00");
    // "-" reads as 0, a comma is taken as the decimal point, and text that is no number throws.
    EXPECT_EQ(ParseHeight(L"-"), 0.0);
    EXPECT_EQ(ParseHeight(L"12,5"), 12.5);
    EXPECT_ANY_THROW(ParseHeight(L"abc"));
}

// Objects runs the object statement for park 1 on the fixture's database and joins the first two
// columns of each row.
class BindingsOnStructure : public testing_support::StructureFixture {
protected:
    Texts Objects(const std::wstring& way, const Texts& exclusions)
    {
        const VBoundQuery q = MakeObjectListQuery(way, L"1", exclusions);
        const auto rows = Query(q.text, q.parameters);
        Texts texts;
        for (uint64_t row = 0; row < rows->GetRowCount(); ++row)
            texts.push_back(rows->GetField(row, 0).GetString() + L"|" + rows->GetField(row, 1).GetString());
        return texts;
    }
    // Three marks with the ids 1 to 3.
    std::vector<VOpMarkItem> RideMarks() { return {Mark(L"1", L"M1"), Mark(L"2", L"M2"), Mark(L"3", L"M3")}; }
};

// The objects of the way of park 1, without the excluded ones, however
// many; a way code that reads as SQL finds nothing.
TEST_F(BindingsOnStructure, ObjectList)
{
    EXPECT_EQ(Objects(L"1", {}), (Texts{L"Светофор Н2|1 км 100 м", L"Светофор 'Ч1'|1 км 200 м"}));
    EXPECT_EQ(Objects(L"1", {L"Светофор 'Ч1' 1"}), Texts{L"Светофор Н2|1 км 100 м"});
    // 3000 exclusions fill two lists, and the one real exclusion sits at the end of the second
    // list and still takes effect.
    Texts many(2999, L"Стрелка 9 1");
    many.push_back(L"Светофор Н2 1");
    EXPECT_EQ(Objects(L"1", many), Texts{L"Светофор 'Ч1'|1 км 200 м"});
    // SQL text as the way code is only a bound value, so it matches no way.
    EXPECT_EQ(Objects(L"' or 1=1--", {}), Texts{});
    EXPECT_ANY_THROW(Objects(L"x' or '1'='1", {})) << "longer than a way code";
}

// Written whole: bindings in the order made, a bind then a removal leaves
// nothing; the queue is emptied only after the commit.
TEST_F(BindingsOnStructure, WriteInOrder)
{
    VOpMarkEdits edits(L"ride1.vzt", RideMarks(), L"1", L"1");
    // Mark 0 gets two bindings; mark 1 gets one that is then removed.
    edits.Bind(0, Object(L"Светофор 'Ч1'", 0, 0, L"1"));
    edits.Bind(0, Object(L"Стрелка 5", 0, 0, L"2"));
    edits.Bind(1, Object(L"Светофор Н2", 12.5, 12, L"1"));
    edits.Unbind(1);
    // Write commits the queue in one transaction and empties it afterwards.
    edits.Write(*db_);
    EXPECT_TRUE(edits.GetQueue().empty());
    // BoundObjects takes a mark id: mark 1 holds both objects in the order bound.
    EXPECT_EQ(BoundObjects(1), (Texts{L"Светофор 'Ч1'", L"Стрелка 5"}));
    EXPECT_EQ(BoundObjects(2), Texts{});

    edits.UnbindAll();
    edits.Write(*db_);
    EXPECT_EQ(BoundObjects(1), Texts{});
    // Mark 4 belongs to another ride, so UnbindAll for ride1.vzt leaves its binding.
    EXPECT_EQ(BoundObjects(4), Texts{L"Светофор Н2"}) << "another ride's binding stays";
}

// A failing statement: nothing written, every statement still queued.
TEST_F(BindingsOnStructure, FailureWritesNothing)
{
    VOpMarkEdits edits(L"ride1.vzt", RideMarks(), L"1", L"1");
    edits.Bind(0, Object(L"Светофор Н2", 0, 0, L"1"));
    // "Светофор М9" is not among way 1's objects listed above, and writing throws.
    edits.Bind(2, Object(L"Светофор М9", 0, 0, L"1"));
    EXPECT_ANY_THROW(edits.Write(*db_));
    EXPECT_EQ(edits.GetQueue().size(), 2u);
    EXPECT_EQ(BoundObjects(1), Texts{});
    // The failure leaves no transaction open.
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
}

}  // namespace

}  // namespace opmarkbindings_test
