/*
 * Tests how VDataTree imports INI, JSON and XML text into a flat, ordered list of names and
 * values. Nested names are joined with '/', attributes with '.', and repeated items are numbered
 * '#n' with a recCount entry; scalars are stored as trimmed text. Each import replaces earlier
 * contents and records the format under <formatImported>. A failed parse leaves only that entry
 * and <errorMessage>. A byte order mark is skipped, and nesting deeper than 256 levels is refused
 * with one fixed message.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"

namespace datatree_import_test {

namespace {

enum class Format { Ini, Json, Xml };

// Dispatches to the matching importer so that one case table can cover all three formats; the
// final return only follows the switch.
bool ImportAs(VDataTree& t, Format f, const std::wstring& text)
{
    switch (f) {
    case Format::Ini: return t.ImportIni(text);
    case Format::Json: return t.ImportJson(text);
    case Format::Xml: return t.ImportXml(text);
    }
    return false;
}

// Every stored value in order, as "name=T:value" (T: s text, i integer).
std::vector<std::wstring> Dump(const VDataTree& t)
{
    std::vector<std::wstring> out;
    for (const auto& [name, v] : t) {
        // Skipped because each import adds this entry, so the expected lists hold only the
        // document's own values.
        if (name == L"<formatImported>")
            continue;
        if (v.type == VDataValue::String)
            out.push_back(name + L"=s:" + v.text);
        else if (v.type == VDataValue::Int64)
            out.push_back(name + L"=i:" + std::to_wstring(v.integer));
        else
            out.push_back(name + L"=?");
    }
    return out;
}

struct FlattenCase {
    const char* what;
    Format format;
    std::wstring text;
    std::vector<std::wstring> values;
};

TEST(DataTreeImport, FlatteningTable)
{
    // In these cases, a JSON array of two or more objects gives b#0, b#1 and b/<recCount>=i:2,
    // while a one-object array is stored as a plain member. The XML count for a repeated child is
    // named i<recCount>, with no slash. Empty JSON strings, empty INI values and empty XML
    // elements add nothing, and surrounding spaces are trimmed.
    const FlattenCase cases[] = {
        {"ini section", Format::Ini, L"[Main]\nCompactMode=1\n", {L"Main/CompactMode=s:1"}},
        {"ini top keys, blanks, empty value", Format::Ini,
         L"; comment\n a = b \nkey=\nMain/CompactMode=1\n[S]\nx=Привет\n",
         {L"a=s:b", L"Main/CompactMode=s:1", L"S/x=s:Привет"}},
        {"json member", Format::Json, L"{\"common\": {\"regStatus\": \"1\"}}", {L"common/regStatus=s:1"}},
        {"json array of two objects", Format::Json,
         L"{\"a\": {\"b\": [{\"k\": \"x\"}, {\"k\": \"y\"}]}}",
         {L"a/b#0/k=s:x", L"a/b#1/k=s:y", L"a/b/<recCount>=i:2"}},
        {"json array of one object", Format::Json, L"{\"a\": {\"b\": [{\"k\": \"x\"}]}}", {L"a/b/k=s:x"}},
        {"json array of numbers", Format::Json, L"{\"n\": [5, 6]}", {L"n#0=s:5", L"n#1=s:6", L"n/<recCount>=i:2"}},
        {"json scalars are texts", Format::Json, L"{\"t\": true, \"z\": 0, \"e\": \"\", \"s\": \" pad \"}",
         {L"t=s:true", L"z=s:0", L"s=s:pad"}},
        {"json nested list", Format::Json,
         L"{\"livetra\": {\"bindpk\": [{\"button\": \"1\"}, {\"button\": \"2\"}, {\"button\": \"3\"}]}}",
         {L"livetra/bindpk#0/button=s:1", L"livetra/bindpk#1/button=s:2", L"livetra/bindpk#2/button=s:3",
          L"livetra/bindpk/<recCount>=i:3"}},
        {"xml attributes and repeated children", Format::Xml, L"<m v=\"2\"><i>p</i><i>q</i></m>",
         {L"m.v=s:2", L"m/i#0=s:p", L"m/i#1=s:q", L"m/i<recCount>=i:2"}},
        {"xml comment", Format::Xml, L"<m><!--note--><i>p</i></m>", {L"m/<xmlcomment>=s:note", L"m/i=s:p"}},
        {"xml nested attributes and text", Format::Xml,
         L"<r a=\"1\" b=\"x\">\n  <c d=\"3\">  text \n</c>\n</r>",
         {L"r.a=s:1", L"r.b=s:x", L"r/c=s:text", L"r/c.d=s:3"}},
        {"xml empty element leaves no trace", Format::Xml, L"<r><e/><f>1</f></r>", {L"r/f=s:1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VDataTree t;
        // ASSERT ends the whole test at the first case that fails to import, not just that case.
        ASSERT_TRUE(ImportAs(t, c.format, c.text));
        EXPECT_EQ(Dump(t), c.values);
    }
}

TEST(DataTreeImport, FormatNameAndReplacement)
{
    VDataTree t;
    ASSERT_TRUE(t.ImportJson(L"{\"a\": \"1\"}"));
    EXPECT_EQ(t.GetStringRef(L"<formatImported>"), L"json");
    ASSERT_TRUE(t.ImportXml(L"<b>2</b>"));
    EXPECT_EQ(t.GetStringRef(L"<formatImported>"), L"xml");
    EXPECT_FALSE(t.HasChild(L"a"));  // the second document replaces the first
    EXPECT_EQ(t.GetStringRef(L"b"), L"2");
    // Even an empty INI text succeeds and leaves only the format entry, so the count is 1.
    ASSERT_TRUE(t.ImportIni(L""));
    EXPECT_EQ(t.GetCount(), 1u);
    EXPECT_EQ(t.GetStringRef(L"<formatImported>"), L"ini");
}

TEST(DataTreeImport, ByteOrderMarkIsIgnored)
{
    for (Format f : {Format::Ini, Format::Json, Format::Xml}) {
        // The same content in each format, all yielding S/k=v, so the dumps with and without the
        // mark can be compared.
        const std::wstring doc = f == Format::Ini ? L"[S]\nk=v\n" : f == Format::Json ? L"{\"S\":{\"k\":\"v\"}}" : L"<S><k>v</k></S>";
        VDataTree plain, marked;
        ASSERT_TRUE(ImportAs(plain, f, doc));
        // U+FEFF is put in front as it appears when a file saved with a byte order mark is
        // decoded.
        ASSERT_TRUE(ImportAs(marked, f, L"\uFEFF" + doc));
        EXPECT_EQ(Dump(plain), Dump(marked));
        EXPECT_EQ(marked.GetStringRef(L"S/k"), L"v");
    }
}

struct ErrorCase {
    Format format;
    std::wstring text;
    const char* message;  // a part of the parser's own message
};

TEST(DataTreeImport, ParseErrorsLeaveOnlyTheMessage)
{
    // The INI cases check the parser's wording. The JSON and XML cases pass an empty message,
    // which find always matches, so for them any non-empty message passes.
    const ErrorCase cases[] = {
        {Format::Ini, L"[S]\nk=1\nk=2\n", "duplicate key name"},
        {Format::Ini, L"[S]\nno equals sign\n", "'=' character not found in line"},
        {Format::Ini, L"[S\nk=1\n", "unmatched '['"},
        {Format::Json, L"{\"a\": [1, 2", ""},
        {Format::Json, L"{\"a\": \"\\u12\"}", ""},
        {Format::Xml, L"<a><b></a>", ""},
        {Format::Xml, L"<a", ""},
        {Format::Xml, L"<a x=1/>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToUtf8(c.text));
        VDataTree t;
        // This earlier value must be gone after the failed import; the count of 2 is just the
        // format and error entries.
        t.SetString(L"earlier", L"value");
        EXPECT_FALSE(ImportAs(t, c.format, c.text));
        EXPECT_EQ(t.GetCount(), 2u);
        EXPECT_TRUE(t.HasString(L"<formatImported>"));
        ASSERT_TRUE(t.HasString(L"<errorMessage>"));
        EXPECT_FALSE(t.GetStringRef(L"<errorMessage>").empty());
        EXPECT_NE(WStringToUtf8(t.GetStringRef(L"<errorMessage>")).find(c.message), std::string::npos);
    }
}

TEST(DataTreeImport, DeepAndLargeDocuments)
{
    // A long flat list and a deep nesting, as an untrusted packet could hold.
    std::wstring json = L"{\"n\": [";
    for (int i = 0; i < 5000; ++i)
        json += (i ? L"," : L"") + std::to_wstring(i);
    json += L"]}";
    VDataTree t;
    ASSERT_TRUE(t.ImportJson(json));
    // The 5000 numbers give n#0 to n#4999 plus a recCount of 5000.
    EXPECT_EQ(t.GetInt64(L"n/<recCount>", 0), 5000);
    EXPECT_EQ(t.GetStringRef(L"n#4999"), L"4999");

    // Nesting up to 256 levels is read; deeper is refused before the
    // readers recurse (30 000 levels overflowed the stack).
    auto xml = [](int depth, const std::wstring& open) {
        std::wstring doc;
        for (int i = 0; i < depth; ++i)
            doc += open;
        doc += L"x";
        for (int i = 0; i < depth; ++i)
            doc += L"</e>";
        return doc;
    };
    auto nestedJson = [](int depth) { return std::wstring(depth, L'[') + L"1" + std::wstring(depth, L']'); };
    // 256 nested <e> elements are accepted; the tree then holds the format entry and the one
    // innermost text, so the count is 2.
    ASSERT_TRUE(t.ImportXml(xml(256, L"<e>")));
    EXPECT_EQ(t.GetCount(), 2u);
    // The object plus 255 arrays inside it make 256 levels, the deepest JSON accepted.
    ASSERT_TRUE(t.ImportJson(L"{\"a\":" + nestedJson(255) + L"}"));
    const std::wstring refusal = L"Вложенность документа глубже 256 уровней";
    struct Deep {
        Format format;
        std::wstring text;
    };
    // One case is a single level too deep; the rest are far deeper. They hide brackets in
    // attribute values, comments, a DOCTYPE or an escaped JSON string, and the last one is never
    // closed. The depth count must therefore follow real nesting only.
    const Deep deepCases[] = {
        {Format::Xml, xml(257, L"<e>")},
        {Format::Xml, xml(30000, L"<e a='>'>")},
        {Format::Xml, L"<!-- <e> -->" + xml(30000, L"<e>")},
        {Format::Xml, L"<r><!DOCTYPE d [ <!ELEMENT e ANY> ]>" + xml(30000, L"<e>") + L"</r>"},
        {Format::Json, nestedJson(257)},
        {Format::Json, L"{\"s\": \"]]]\\\"]]\", \"d\": " + nestedJson(30000) + L"}"},
        {Format::Json, std::wstring(30000, L'{')},
    };
    for (const auto& c : deepCases) {
        VDataTree d;
        EXPECT_FALSE(ImportAs(d, c.format, c.text)) << WStringToUtf8(c.text.substr(0, 40));
        // Each refusal is recognized by its exact message, and the count of 2 shows that nothing
        // else was stored.
        EXPECT_EQ(d.GetStringRef(L"<errorMessage>"), refusal);
        EXPECT_EQ(d.GetCount(), 2u);
    }
    // Brackets inside strings and comments are no nesting.
    ASSERT_TRUE(t.ImportJson(L"{\"s\": \"" + std::wstring(1000, L'[') + L"\"}"));
    // 1000 '<' signs in a comment and 999 in CDATA must not count as elements, just as 1000 '['
    // signs inside a JSON string did not count above.
    ASSERT_TRUE(t.ImportXml(L"<r><!--" + std::wstring(1000, L'<') + L"--><![CDATA[" + std::wstring(999, L'<') +
                            L"]]></r>"));
}

}  // namespace

}  // namespace datatree_import_test
