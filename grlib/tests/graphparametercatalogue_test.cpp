/*
 * Tests the catalogue of expression and display-name pairs returned by GetGraphParameterCatalogue.
 * It checks the pair count, the order and a SHA-1 fingerprint of the content. It also checks which
 * Latin letters each name keeps, that lookups both ways match only exactly, and that six rows are
 * built from the parameter registry. Concurrent callers must all receive one fully built object.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "baselib/encoding.h"
#include "baselib/sha1.h"
#include "grlib/graphparametercatalogue.h"
#include "vztlib/paramtypes.h"

namespace graphparametercatalogue_test {

const VGraphParameterCatalogue& Catalogue()
{
    return GetGraphParameterCatalogue();
}

TEST(GraphParameterCatalogue, HoldsAllPairsInOrder)
{
    const VGraphParameterCatalogue& c = Catalogue();
    // Indices run from 0 to 151, so the last check reads the final pair.
    ASSERT_EQ(c.size(), 152u);
    EXPECT_EQ(c[0].first, L"PARAMETER(WIDTH)");
    EXPECT_EQ(c[0].second, L"ШК (стандарт) [мм]");
    EXPECT_EQ(c[151].first, L"CAMERA_UNDERCARRIAGE_RIGHT");
    // Every pair, expression, tab, name and a line end, as UTF-8.
    VSha1 sha;
    std::set<std::wstring> names;
    for (const auto& [expression, name] : c) {
        const std::string line = WStringToUtf8(expression + L"\t" + name + L"\n");
        sha.AddBytes(line.data(), line.size());
        names.insert(name);
    }
    // The digest pins every character and the order of all pairs. Any edit to the catalogue means
    // updating this expected value.
    EXPECT_EQ(sha.GetDigest(), "b7419cab27457a6075976656252216587521dca1");
    // All 152 names are distinct, which is what makes the name-to-expression lookup unambiguous.
    EXPECT_EQ(names.size(), 152u);
}

TEST(GraphParameterCatalogue, LatinLettersStayWhereTheNamesHaveThem)
{
    const VGraphParameterCatalogue& c = Catalogue();
    const struct {
        std::size_t row;  // counted from 1
        std::wstring latin;
    } cases[] = {
        {18, L"pppC"}, {23, L"pppC"}, {24, L"pp"}, {25, L"pp"}, {26, L"p"}, {33, L"p"}, {34, L""},
        {36, L"p"},    {37, L"p"},    {47, L"c"},  {48, L""},   {49, L""},  {101, L"Co"}, {102, L"Co"},
        {145, L"Xc"},  {150, L"Zc"},  {1, L""},    {83, L"RFID"},
    };
    for (const auto& k : cases) {
        std::wstring latin;
        // The row numbers in the table count from 1, so 1 is subtracted to get the index.
        for (wchar_t ch : c[k.row - 1].second) {
            // Only ASCII letters are collected, so Cyrillic letters that look Latin never count.
            // An empty expectation means the name has no Latin letter at all.
            if ((ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z')) {
                latin += ch;
            }
        }
        EXPECT_EQ(latin, k.latin) << k.row;
    }
}

TEST(GraphParameterCatalogue, LookUpsAreExact)
{
    const VGraphParameterCatalogue& c = Catalogue();
    EXPECT_EQ(c.FindName(L"PARAMETER(WIDTH)"), L"ШК (стандарт) [мм]");
    EXPECT_EQ(c.FindExpression(L"ШК (стандарт) [мм]"), L"PARAMETER(WIDTH)");
    // Rows 28 and 80 share the expression: the first one names it.
    EXPECT_EQ(c.FindName(L"PARAMETER(PPR_ZAZOR_LEFT)"), c[27].second);
    EXPECT_EQ(c.FindName(L"PARAMETER(PPR_ZAZOR_RIGHT)"), c[28].second);
    // Names are unique, so the name in row 80 still leads back to the expression it shares with
    // row 28.
    EXPECT_EQ(c.FindExpression(c[79].second), L"PARAMETER(PPR_ZAZOR_LEFT)");
    // No case folding or trimming is done. Each variant misses, and so does the empty string.
    for (const wchar_t* missing : {L"parameter(WIDTH)", L"PARAMETER(width)", L"PARAMETER(WIDTH )",
                                   L"PARAMETER( WIDTH)", L"PARAMETER(WIDTH) ", L""}) {
        EXPECT_EQ(c.FindName(missing), L"") << missing;
    }
    EXPECT_EQ(c.FindExpression(L""), L"");
    EXPECT_EQ(c.FindExpression(L"Зазор левого рельса (опт.) [мм]"), L"");  // Cyrillic letters only
    // Index 23 is row 24, whose name keeps its Latin letters, so it finds its expression. The
    // all-Cyrillic spelling above does not.
    EXPECT_EQ(c.FindExpression(c[23].second), L"PARAMETER(ZAZOR_LEFT)");
    // Full round trip: each name gives its own row's expression, including the rows whose
    // expression repeats.
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c.FindExpression(c[i].second), c[i].first) << i;
    }
}

TEST(GraphParameterCatalogue, RegistryRowsFollowTheRegistry)
{
    const VGraphParameterCatalogue& c = Catalogue();
    for (int code = 191; code <= 196; ++code) {
        // Codes 191 to 196 sit at indices 144 to 149. For example, 191 - 191 + 144 = 144 and 196
        // maps to 149.
        const auto& entry = c[static_cast<std::size_t>(code - 191 + 144)];
        EXPECT_EQ(entry.second, std::wstring(GetParameterName(code)) + L" [м/c2]") << code;
        EXPECT_EQ(entry.first, L"PARAMETER(" + std::wstring(GetParameterKey(code)) + L")") << code;
    }
    EXPECT_EQ(c[144].second.back(), L']');
    // \x63 is the Latin c, and the literal is split so that the following 2 is not read as part of
    // the hex escape.
    EXPECT_NE(c[144].second.find(L"[м/\x63" L"2]"), std::wstring::npos);
}

TEST(GraphParameterCatalogue, OneObjectForEveryCaller)
{
    // Each thread writes only its own slot, and the joins come before any read.
    const VGraphParameterCatalogue* seen[2] = {};
    std::thread a([&] { seen[0] = &GetGraphParameterCatalogue(); });
    std::thread b([&] { seen[1] = &GetGraphParameterCatalogue(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &GetGraphParameterCatalogue());
    // The size check shows the shared object is complete, not merely the same address.
    EXPECT_EQ(seen[0]->size(), 152u);
}

}  // namespace graphparametercatalogue_test
