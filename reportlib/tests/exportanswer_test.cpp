/*
 * Runs ParseExportAnswer over a table of raw answer bytes and checks the kind, code and
 * description it returns for each. The cases show that a code is judged by its numeric value while
 * its text is kept as sent. The last code and description among the root's direct children win. A
 * missing code is reported as "1" and refused, and text that does not parse, or exceeds
 * kMaxExportAnswer bytes, is reported as Malformed.
 */
#include "reportlib/exportanswer.h"

#include <gtest/gtest.h>

#include <string>

namespace exportanswer_test {

using K = VExportAnswerKind;
// The description expected whenever the answer has no description element, malformed answers
// included.
const std::wstring kDefault = L"Не удалось получить корректный ответ web-службы";

struct Case {
    std::string bytes;
    K kind;
    std::wstring code;
    std::wstring description;
};

TEST(ExportAnswer, Table)
{
    // Whitespace, leading zeros and a sign around a zero still accept, since the value is zero: "
    // 0 ", "\n000\t", "-0" and "+0"; but "0 0", "0x" and an empty code refuse. CDATA, comments and
    // processing instructions inside the code are dropped from its text.
    const Case cases[] = {
        {"<r><code>0</code></r>", K::Accepted, L"0", kDefault},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<answer>\n <code>0</code>\n <description>Принято</description>\n</answer>",
         K::Accepted, L"0", L"Принято"},
        {"<r><description>x</description></r>", K::Refused, L"1", L"x"},
        {"<r><code>5</code><description>a</description><code>0</code><description>b</description></r>", K::Accepted,
         L"0", L"b"},
        {"<r><code>0</code><code>7</code></r>", K::Refused, L"7", kDefault},
        {"<r><code> 0 </code></r>", K::Accepted, L" 0 ", kDefault},
        {"<r><code>\n000\t</code></r>", K::Accepted, L"\n000\t", kDefault},
        {"<r><code>abc</code></r>", K::Refused, L"abc", kDefault},
        {"<r><code>0x</code></r>", K::Refused, L"0x", kDefault},
        {"<r><code></code></r>", K::Refused, L"", kDefault},
        {"<r><code>0 0</code></r>", K::Refused, L"0 0", kDefault},
        {"<r><code>-</code></r>", K::Refused, L"-", kDefault},
        {"<r><code>-0</code></r>", K::Accepted, L"-0", kDefault},
        {"<r><code>+0</code></r>", K::Accepted, L"+0", kDefault},
        {"<r><code>+5</code></r>", K::Refused, L"+5", kDefault},
        {"<r><code>9</code></r>", K::Refused, L"9", kDefault},
        {"<r><code>0:</code></r>", K::Refused, L"0:", kDefault},
        {"<r><code>0/</code></r>", K::Refused, L"0/", kDefault},
        {"<r><code><![CDATA[0]]></code></r>", K::Accepted, L"0", kDefault},
        {"<r><code><!--1-->0<?pi 2?></code></r>", K::Accepted, L"0", kDefault},
        {"<r><code>12</code><description>нет пути</description></r>", K::Refused, L"12", L"нет пути"},
        {"<r><x><code>0</code></x></r>", K::Refused, L"1", kDefault},  // only the root's children count
        {"<code>0</code>", K::Refused, L"1", kDefault},
        {"not xml", K::Malformed, L"1", kDefault},
        {"", K::Malformed, L"1", kDefault},
        {"<?xml version=\"1.0\"?>", K::Malformed, L"1", kDefault},
        {"<r><code>0</code>", K::Malformed, L"1", kDefault},
        // An external entity is not read: the code stays empty and refuses.
        {"<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><r><code>&e;</code></r>",
         K::Refused, L"", kDefault},
    };
    for (const Case& c : cases) {
        const VExportAnswer a = ParseExportAnswer(c.bytes);
        EXPECT_EQ(a.kind, c.kind) << c.bytes;
        EXPECT_EQ(a.code, c.code) << c.bytes;
        EXPECT_EQ(a.description, c.description) << c.bytes;
    }
}

TEST(ExportAnswer, LongAnswerIsMalformed)
{
    const std::string head = "<r><code>0</code><description>";
    const std::string tail = "</description></r>";
    // The filler is sized so the whole answer is exactly kMaxExportAnswer bytes, which still
    // parses; one more filler byte makes it Malformed, so the limit is inclusive.
    std::string justInside = head + std::string(kMaxExportAnswer - head.size() - tail.size(), 'a') + tail;
    ASSERT_EQ(justInside.size(), kMaxExportAnswer);
    EXPECT_EQ(ParseExportAnswer(justInside).kind, K::Accepted);
    std::string over = head + std::string(kMaxExportAnswer - head.size() - tail.size() + 1, 'a') + tail;
    EXPECT_EQ(ParseExportAnswer(over).kind, K::Malformed);
    // Twice the limit checks a length well past the boundary, not only the first byte over.
    std::string twoMb = head + std::string(2 * kMaxExportAnswer, 'a') + tail;
    EXPECT_EQ(ParseExportAnswer(twoMb).kind, K::Malformed);
}

}  // namespace exportanswer_test
