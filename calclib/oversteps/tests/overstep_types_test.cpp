/*
 * Checks the type tables and sets of overstep_type_words and the lookups and predicates built on
 * them. A type word is a code OR-ed with any of F1, F2 and F3. GetType gives the code alone, so F3
 * | 5 yields 5. The name and classifier tables are keyed by the whole word in strictly rising
 * order. Reverse lookup by short name returns the first matching row. The kind predicates and side
 * checks go by the code, while sets of flagged words match only the whole word. The tests pin down
 * which lookup takes which form.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "baselib/encoding.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_types.h"

namespace overstep_types_test {

using namespace overstep_type_words;

namespace {

// Copies any iterable set into a std::set so that sets of different kinds can be compared and
// merged.
template <class Set>
std::set<uint32_t> Members(const Set& set)
{
    return std::set<uint32_t>(set.begin(), set.end());
}

VBasicOverstep OfType(uint32_t word)
{
    VOverstepData data;
    data.type = word;
    return VBasicOverstep(data);
}

}  // namespace

TEST(OverstepTypes, TablesHoldEveryRowInWordOrder)
{
    const auto names = GetOverstepShortNameTable();
    const auto codes = GetOverstepClassifierTable();
    // The row counts are fixed, so adding or removing a row shows up here.
    ASSERT_EQ(names.size(), 203u);
    ASSERT_EQ(codes.size(), 53u);
    // Strictly rising words mean each word has at most one row in a table.
    for (auto table : {names, codes})
        for (std::size_t i = 1; i < table.size(); ++i)
            EXPECT_LT(table[i - 1].word, table[i].word) << i;
    // The name table starts at word 0 and ends at the largest word, F1 | F3 | 11.
    EXPECT_EQ(names.front().word, 0u);
    EXPECT_EQ(names.back().word, F1 | F3 | 11);
    // Every classifier code but that of 101 has 12 digits.
    for (const auto& row : codes) {
        const std::wstring code = row.text;
        // The code of 101 is 13 characters with a leading space; every other code is exactly 12
        // digits.
        if (row.word == 101) {
            EXPECT_EQ(code, L" 090004000316");
        } else {
            EXPECT_EQ(code.size(), 12u) << row.word;
            EXPECT_EQ(code.find_first_not_of(L"0123456789"), std::wstring::npos) << row.word;
        }
    }
}

TEST(OverstepTypes, NameAndCodeOfAWord)
{
    // 0 and unknown words give an empty name and code. 7, 35 and 88 have a name but no code. 9 and
    // F1 | 9 share a name but differ in code. 88 and 89 share a name, and 77 and 82 share a code.
    // F3 | 5 finds nothing even though 5 has a row.
    const struct {
        uint32_t word;
        const wchar_t* name;
        const wchar_t* code;
    } cases[] = {
        {0, L"", L""},
        {1, L"Уш", L"090004012176"},
        {7, L"3Пр.лв", L""},  // a name but no code
        {9, L"У", L"090004012169"},
        {F1 | 9, L"У", L"090008003010"},
        {F3 | 5, L"", L""},  // flags without a row
        {35, L"резерв 35", L""},
        {77, L"Уобр", L"090004012161"},
        {82, L"ОУ", L"090004012161"},
        {88, L"Пр ис", L""},
        {89, L"Пр ис", L""},
        {101, L"Р+Пр.лв", L" 090004000316"},
        {1079, L"Пу.л", L"090004016142"},
        {10080, L"не заданы установленные скорости", L""},
        {10083, L"Доп.Aнп", L""},
        {20001, L"Pde", L""},
        {20101, L"УДНв", L""},
        {F1 | F2 | 6, L"Пр.пр.", L"090008003014"},
        {F1 | F3 | 11, L"П", L"090008003006"},
        {109, L"", L""},
        {0xFFFFFFFFu, L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetOverstepShortName(c.word), c.name) << c.word;
        EXPECT_EQ(GetOverstepClassifierCode(c.word), c.code) << c.word;
    }
    // The two names with Latin letters.
    EXPECT_EQ(GetOverstepShortName(10083)[4], L'A');
    for (wchar_t ch : GetOverstepShortName(20001))
        EXPECT_LT(static_cast<unsigned>(ch), 128u);
    // GetType drops the flags, leaving the code.
    EXPECT_EQ(OfType(F3 | 5).GetType(), 5u);
}

TEST(OverstepTypes, WordOfAShortNameIsTheFirstInWordOrder)
{
    // Lookup needs an exact match: a different case, a trailing space or a Cyrillic А in place of
    // the Latin one gives 0. A shared name returns the lowest word, such as 88 rather than 89, and
    // 79 for Пу.л.
    const struct {
        const wchar_t* name;
        uint32_t word;
    } cases[] = {
        {L"Пр.лв.", F1 | 5}, {L"Пр.лв", 5},        {L"Пу.л", 79},   {L"Пу.л*", 10039},   {L"П", 11},
        {L"Пр ис", 88},      {L"", 0},             {L"резерв 35", 35}, {L"Pde", 20001},  {L"Доп.Aнп", 10083},
        {L"Доп.Анп", 0},  // Cyrillic А
        {L"пр.лв", 0},       {L"Пр.лв ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetOverstepTypeByShortName(c.name), c.word) << WStringToUtf8(c.name);
    // Every name leads back to a row of that name at or before its own.
    for (const auto& row : GetOverstepShortNameTable()) {
        const uint32_t word = GetOverstepTypeByShortName(row.text);
        EXPECT_LE(word, row.word);
        EXPECT_EQ(GetOverstepShortName(word), row.text);
    }
}

TEST(OverstepTypes, FlagWords)
{
    EXPECT_EQ(GetOverstepFlagWords(5), L"");
    EXPECT_EQ(GetOverstepFlagWords(F1 | 5), L"м ");
    EXPECT_EQ(GetOverstepFlagWords(F2 | 6), L"ис ");
    EXPECT_EQ(GetOverstepFlagWords(F3 | 11), L"гр ");
    // Only F1, F2 and F3 add words, in that order, each ending in a space; other bits add nothing.
    EXPECT_EQ(GetOverstepFlagWords(F1 | F2 | F3 | 11), L"м ис гр ");
    EXPECT_EQ(GetOverstepFlagWords(0x08000000u | 11), L"");
}

TEST(OverstepTypes, SharedSets)
{
    // The set sizes are fixed; a change to any set shows up here.
    EXPECT_EQ(MainPenaltyTypes.size(), 46u);
    EXPECT_EQ(CurvePenaltyTypes.size(), 7u);
    EXPECT_EQ(ExtraPenaltyTypes.size(), 8u);
    EXPECT_EQ(AssessedTypes.size(), 52u);
    EXPECT_EQ(PitTypes.size(), 8u);

    // The control section set is exactly the mean and deviation sets plus 10038.
    std::set<uint32_t> control = {29, 30, 44, 45, 10036, 10037, 10038};
    for (uint32_t c = 10016; c <= 10021; ++c)
        control.insert(c);
    for (uint32_t c = 10043; c <= 10058; ++c)
        control.insert(c);
    for (uint32_t c = 10066; c <= 10075; ++c)
        control.insert(c);
    EXPECT_EQ(Members(ControlSectionTypes), control);
    std::set<uint32_t> parts = Members(ControlMeanTypes);
    parts.merge(Members(ControlDeviationTypes));
    parts.insert(10038);
    EXPECT_EQ(parts, control);

    // The twelve flagged words of the main penalty types are all assessed.
    int flagged = 0;
    // A word differs from its type code only when it carries flags, which identifies the flagged
    // members.
    for (uint32_t w : MainPenaltyTypes)
        if (w != GetOverstepTypeCode(w)) {
            ++flagged;
            EXPECT_TRUE(AssessedTypes.contains(w)) << w;
        }
    EXPECT_EQ(flagged, 12);
    // The pit set is exactly the left and right pit sets together.
    EXPECT_EQ(Members(PitTypes), [] {
        auto s = Members(LeftPitTypes);
        s.merge(Members(RightPitTypes));
        return s;
    }());
    // KmDegree2Types holds 0, which has an empty name; this is why the check below lets 0 through.
    EXPECT_TRUE(KmDegree2Types.contains(0));

    // Every member of every set is a type word with a short name.
    auto named = [](const auto& set) {
        for (uint32_t w : set)
            EXPECT_TRUE(w == 0 || !GetOverstepShortName(w).empty()) << w;
    };
    named(MainPenaltyTypes), named(CurvePenaltyTypes), named(ExtraPenaltyTypes), named(AssessedTypes);
    named(ControlSectionTypes), named(PitTypes), named(MultiplePitFlags), named(RichTypes);
    named(DistortionTypes), named(LevelTypes), named(StarredInclinationTypes), named(StarredNpkTypes);
}

// A flagged word is found only when asked with the whole word: the type code
// finds its plain code or nothing.
TEST(OverstepTypes, FlaggedWordsNeedTheWholeWord)
{
    // MultiplePitFlags holds F2 | 5 as a whole word, while PitTypes holds the plain code 5. Each
    // set answers only for the form it stores.
    const VBasicOverstep pit = OfType(F2 | 5);
    EXPECT_TRUE(MultiplePitFlags.contains(pit.GetFlags()));
    EXPECT_FALSE(MultiplePitFlags.contains(pit.GetType()));
    const VBasicOverstep odd = OfType(F3 | 5);
    EXPECT_FALSE(PitTypes.contains(odd.GetFlags()));
    EXPECT_TRUE(PitTypes.contains(odd.GetType()));
}

TEST(OverstepTypes, KindPredicatesAskTheTypeCode)
{
    // Flags never change the kind: F1 | 14 is rich like 13, any flagged 5 or 6 is a pit, and F1 |
    // F3 | 11 is a distortion like 11.
    const struct {
        uint32_t word;
        bool rich, pit, distortion;
    } cases[] = {
        {13, true, false, false},        {F1 | 14, true, false, false}, {92, true, false, false},
        {5, false, true, false},         {F3 | 6, false, true, false},  {F1 | F2 | 5, false, true, false},
        {11, false, false, true},        {F1 | F3 | 11, false, false, true},
        {9, false, false, false},        {0, false, false, false},
    };
    for (const auto& c : cases) {
        VOverstepData data;
        data.type = c.word;
        auto overstep = std::make_shared<VBasicOverstep>(data);
        EXPECT_EQ(IsRichOverstep(overstep), c.rich) << c.word;
        EXPECT_EQ(IsPitOverstep(overstep), c.pit) << c.word;
        EXPECT_EQ(IsDistortionOverstep(*overstep), c.distortion) << c.word;
    }
}

// The side form: -1 the left pits, 1 the right ones, any other side every
// pit; flagged words answer through their type code.
TEST(OverstepTypes, PitOfASide)
{
    // Code 6 answers for side 1 and code 5 for side -1. F2 | 5 on side 1 is therefore false, while
    // F1 | F2 | 6 on side 1 is true. Code 11 is no pit on any side.
    const struct {
        uint32_t word;
        int32_t side;
        bool pit;
    } cases[] = {
        {F1 | F2 | 6, 1, true},  {F1 | F2 | 6, -1, false}, {F1 | F2 | 6, 0, true}, {6, 2, true},
        {6, -1, false},          {5, -1, true},            {F2 | 5, 1, false},     {5, 7, true},
        {11, 0, false},          {11, -1, false},
    };
    for (const auto& c : cases) {
        VOverstepData data;
        data.type = c.word;
        const auto overstep = std::make_shared<VBasicOverstep>(data);
        EXPECT_EQ(IsPitOverstepOnSide(overstep, c.side), c.pit) << c.word << " side " << c.side;
        // Any side other than -1 or 1 agrees with the plain pit test.
        if (c.side != -1 && c.side != 1) {
            EXPECT_EQ(IsPitOverstep(overstep), c.pit) << c.word;
        }
    }
}

}  // namespace overstep_types_test
