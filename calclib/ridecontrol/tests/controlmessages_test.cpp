// Messages to the registration system: the envelope line by line, the
// "livetra" sections, the XML messages, and each sender's text. Every message
// is parsed back, so a value that breaks the document shows.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/testing/times.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/ridecontrol/controlmessages.h"

namespace controlmessages_test {

// Fills only the three codes; the other fields of VDirWay keep their defaults.
VDirWay MakeWay(std::wstring site, std::wstring dir, std::wstring way)
{
    VDirWay w;
    w.siteCode = std::move(site);
    w.dirCode = std::move(dir);
    w.wayCode = std::move(way);
    return w;
}

VDataTree ParseJson(const std::wstring& text)
{
    VDataTree tree;
    // On failure, prints the importer's message and the text that failed to parse.
    EXPECT_TRUE(tree.ImportJson(text)) << tree.GetString(L"<errorMessage>", L"") << "\n" << testing::PrintToString(text);
    return tree;
}

VDataTree ParseXml(const std::wstring& text)
{
    VDataTree tree;
    EXPECT_TRUE(tree.ImportXml(text)) << tree.GetString(L"<errorMessage>", L"");
    return tree;
}

TEST(ControlMessageJson, GoldenLinesOfFirstMessage)
{
    VControlMessageCounter counter;
    const VTime time = testing_support::MakeTime(2024, 5, 7, 8, 9, 3);
    // Compared character for character, indentation and line breaks included, so any change to the
    // envelope's layout shows here.
    const std::wstring expected =
        L"{\n"
        L"  \"meta\": {\n"
        L"    \"protocolVersion\": \"1.0\",\n"
        L"   \"softwareVersion\": \"1.0\",\n"
        L"   \"timeStamp\": \"2024-05-07 08:09:03\"\n"
        L"  },\n"
        L"  \"common\": {\n"
        L"    \"code\": \"0\",\n"
        L"    \"livetra\": {\"system\": \"1\"}, \n"
        L"    \"NumPac\": \"0\"\n"
        L"  }\n"
        L"}\n";
    // A fresh counter hands out 0 first, hence "NumPac": "0".
    EXPECT_EQ(FormatControlMessageJson(0, L"", MakeSystemSection(), counter.Take(), time), expected);
    ParseJson(expected);
    // The next message carries the next number, and the envelope with the
    // counter says the same.
    const std::wstring next = MakeControlMessageJson(0, L"", MakeSystemSection(), counter);
    EXPECT_NE(next.find(L"    \"NumPac\": \"1\"\n"), std::wstring::npos);
    EXPECT_EQ(ParseJson(next).GetString(L"common/NumPac", L""), L"1");
}

TEST(ControlMessageJson, OptionalLinesCodeAndEscapedComment)
{
    const VTime time = testing_support::MakeTime(2024, 12, 31, 23, 59, 58);
    // Neither comment nor section: "NumPac" follows "code" directly.
    const std::wstring bare = FormatControlMessageJson(-1, L"", L"", 7, time);
    EXPECT_NE(bare.find(L"    \"code\": \"-1\",\n    \"NumPac\": \"7\"\n  }\n}\n"), std::wstring::npos);
    // 11 lines without a comment or a section; the text below has both and gets 13.
    EXPECT_EQ(std::count(bare.begin(), bare.end(), L'\n'), 11);
    auto tree = ParseJson(bare);
    EXPECT_EQ(tree.GetString(L"common/code", L""), L"-1");
    EXPECT_FALSE(tree.HasChild(L"common/comment"));

    // A comment with quotation marks, a backslash and a line break comes
    // back whole; the section goes in as it is.
    const std::wstring comment = L"Путь \"1\" C:\\vzt\\a.vzt\nдалее";
    // The section is inserted as it stands, so it must already be valid JSON.
    const std::wstring text = FormatControlMessageJson(3, comment, L"{\"system\": \"1\", \"x\": \"y\"}", 8, time);
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 13);
    tree = ParseJson(text);
    EXPECT_EQ(tree.GetString(L"common/comment", L""), comment);
    EXPECT_EQ(tree.GetString(L"common/livetra/x", L""), L"y");
    EXPECT_EQ(tree.GetString(L"meta/timeStamp", L""), L"2024-12-31 23:59:58");
}

TEST(ControlMessageJson, TwoThreadsGetDistinctNumbers)
{
    VControlMessageCounter counter;
    std::vector<std::wstring> a, b;
    auto build = [&counter](std::vector<std::wstring>& out) {
        for (int i = 0; i < 1000; ++i)
            out.push_back(MakeControlMessageJson(1, L"", L"", counter));
    };
    std::thread t1(build, std::ref(a)), t2(build, std::ref(b));
    t1.join();
    t2.join();
    std::set<std::wstring> numbers;
    for (const auto* list : {&a, &b})
        for (const auto& text : *list)
            numbers.insert(ParseJson(text).GetString(L"common/NumPac", L""));
    // 2000 distinct numbers mean that no number was handed out twice across the threads.
    EXPECT_EQ(numbers.size(), 2000u);
    // The next Take returns 2000, so the counter moved exactly once per message.
    EXPECT_EQ(counter.Take(), 2000);
}

TEST(ControlMessageJson, ProcessCounterMovesByOnePerMessage)
{
    // The counter is shared across the process; this Take uses up a number itself, so the startup
    // message gets before + 1 and the next Take returns before + 2.
    const int32_t before = GetControlMessageCounter().Take();
    const std::wstring text = MakeStartupMessage();
    const auto tree = ParseJson(text);
    EXPECT_EQ(tree.GetString(L"common/NumPac", L""), std::to_wstring(before + 1));
    EXPECT_EQ(tree.GetString(L"common/code", L""), L"0");
    EXPECT_EQ(tree.GetString(L"common/livetra/system", L""), L"1");
    EXPECT_EQ(GetControlMessageCounter().Take(), before + 2);
}

TEST(ControlMessageSections, ExactTextsAndEscapedValues)
{
    const VDirWay way = MakeWay(L"17", L"12001", L"1");
    EXPECT_EQ(MakeSystemSection(), L"{\"system\": \"1\"}");
    EXPECT_EQ(MakeRouteSection(way), L"{\"system\": \"1\", \"siteid\": \"17\", \"upnom\": \"12001\", \"putnom\": \"1\"}");
    // Kilometres and metres are written as integers: 300.9 m gives "300".
    EXPECT_EQ(MakeSectionStartSection(L"F-2", L"/data/r.vzt", way, VWayCoord(120, 300.9f)),
              L"{\"system\": \"1\", \"fragid\": \"F-2\", \"vzt\": \"/data/r.vzt\", \"siteid\": \"17\", "
              L"\"upnom\": \"12001\", \"putnom\": \"1\", \"beg_km\": \"120\", \"beg_m\": \"300\"}");
    // Negative metres lose their fraction towards zero.
    EXPECT_NE(MakeSectionStartSection(L"", L"", way, VWayCoord(-1, -0.5f)).find(L"\"beg_m\": \"0\""),
              std::wstring::npos);

    // Values with the characters that break a JSON string come back whole.
    const VDirWay odd = MakeWay(L"1\"7", L"a\\b", L"1\t2");
    const std::wstring path = L"C:\\Korvelin3\\ride \"1\".vzt";
    // Wrapping the section as the value of "s" makes it a whole document to parse.
    const auto tree = ParseJson(L"{\"s\": " + MakeSectionStartSection(L"fr\"ag", path, odd, VWayCoord(5, 0)) + L"}");
    EXPECT_EQ(tree.GetString(L"s/fragid", L""), L"fr\"ag");
    EXPECT_EQ(tree.GetString(L"s/vzt", L""), path);
    EXPECT_EQ(tree.GetString(L"s/siteid", L""), L"1\"7");
    EXPECT_EQ(tree.GetString(L"s/upnom", L""), L"a\\b");
    EXPECT_EQ(tree.GetString(L"s/putnom", L""), L"1\t2");
}

TEST(ControlMessageXml, ExactTextsAndEscapedPath)
{
    // The announcement has line breaks after the declaration and at the end; the save result has
    // neither.
    EXPECT_EQ(MakeFileAnnouncementXml(L"/data/r.vzt"),
              L"<?xml version='1.0' encoding='UTF-8'?>\n<registrationInfo><vzt>/data/r.vzt</vzt></registrationInfo>\n");
    EXPECT_EQ(MakeSaveResultXml(L"/data/r.vzt", true),
              L"<?xml version='1.0' encoding='UTF-8'?><registrationInfo><vzt>/data/r.vzt</vzt>"
              L"<saveStatus>1</saveStatus></registrationInfo>");
    EXPECT_EQ(MakeSaveResultXml(L"/data/r.vzt", false),
              L"<?xml version='1.0' encoding='UTF-8'?><registrationInfo><vzt>/data/r.vzt</vzt>"
              L"<saveStatus>0</saveStatus></registrationInfo>");
    // Holds every character that XML markup must escape.
    const std::wstring path = L"C:\\R&D\\<ride> 'a' \"b\".vzt";
    EXPECT_EQ(ParseXml(MakeFileAnnouncementXml(path)).GetString(L"registrationInfo/vzt", L""), path);
    const auto tree = ParseXml(MakeSaveResultXml(path, false));
    EXPECT_EQ(tree.GetString(L"registrationInfo/vzt", L""), path);
    EXPECT_EQ(tree.GetString(L"registrationInfo/saveStatus", L""), L"0");
}

// What a strict reader of the message finds under registrationInfo/vzt;
// nothing when the text is no XML document.
std::optional<std::wstring> StrictVzt(const std::wstring& message)
{
    const std::string bytes = WStringToUtf8(message);
    // libxml2 reads the UTF-8 bytes without network access and without printing errors; a text
    // that is not well-formed yields a null document.
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return std::nullopt;
    std::optional<std::wstring> vzt;
    const xmlNode* root = xmlDocGetRootElement(doc);
    // Looks only at the direct children of the root; if vzt occurs more than once, the last one
    // wins.
    for (const xmlNode* n = root ? root->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "vzt") == 0) {
            // xmlNodeGetContent allocates the text, so it is released with xmlFree after
            // conversion.
            xmlChar* text = xmlNodeGetContent(n);
            vzt = Utf8ToWString(text ? reinterpret_cast<const char*>(text) : "");
            xmlFree(text);
        }
    }
    xmlFreeDoc(doc);
    return vzt;
}

// Whatever a path holds, both XML messages are documents a strict parser
// reads: the characters XML cannot carry come back as U+FFFD, everything
// else as it was, a carriage return included.
TEST(ControlMessageXml, AnyPathGivesAWellFormedDocument)
{
    const struct {
        std::wstring path;
        std::wstring read;
    } cases[] = {
        // U+001B (the escape "\x01b" reads as one character) and a tab.
        {L"a\x01b\tc.vzt", L"a\uFFFD\tc.vzt"},
        {L"a\x01" L"b\tc.vzt", L"a\uFFFDb\tc.vzt"},
        {std::wstring(L"a\0b", 3), L"a\uFFFDb"},
        {L"\x1F\x7F\uFFFE\uFFFF.vzt", L"\uFFFD\x7F\uFFFD\uFFFD.vzt"},
        {std::wstring(1, static_cast<wchar_t>(0xD800)) + std::wstring(1, static_cast<wchar_t>(0xDC00)),
         L"\uFFFD\uFFFD"},
        {std::wstring(1, static_cast<wchar_t>(0x110000)) + L"\U0010FFFF\U00010000\uE000\uD7FF\uFFFD",
         L"\uFFFD\U0010FFFF\U00010000\uE000\uD7FF\uFFFD"},
        {L"line\r\nnext\tend", L"line\r\nnext\tend"},
        {L"C:\\R&D\\<ride> 'a' \"b\"]]>.vzt", L"C:\\R&D\\<ride> 'a' \"b\"]]>.vzt"},
    };
    for (const auto& c : cases) {
        for (const std::wstring& message : {MakeFileAnnouncementXml(c.path), MakeSaveResultXml(c.path, true)}) {
            const std::optional<std::wstring> vzt = StrictVzt(message);
            ASSERT_TRUE(vzt.has_value()) << testing::PrintToString(message);
            EXPECT_EQ(*vzt, c.read) << testing::PrintToString(message);
        }
    }
}

TEST(ControlMessageSenders, EachRowByForm)
{
    const VDirWay way = MakeWay(L"17", L"12001", L"1");
    const std::wstring path = L"C:\\vzt\\r.vzt";
    // A JSON section holding the path with its backslashes escaped.
    const std::wstring answer = L"{\"system\": \"1\", \"vzt\": \"C:\\\\vzt\\\\r.vzt\"}";
    // A ride the operator prepared, or a form of another kind, gets nothing.
    for (const std::wstring form : {L"", L"XML", L"other"}) {
        EXPECT_FALSE(MakeMissingDataMessage(form, way, L"нет скоростей"));
        EXPECT_FALSE(MakeSectionStartMessage(form, true, L"f", path, way, VWayCoord()));
        EXPECT_FALSE(MakeFileAnnouncementMessage(form, path));
        EXPECT_FALSE(MakeSavedFileMessage(form, answer));
        EXPECT_FALSE(MakeSaveFailedMessage(form, path, answer));
        EXPECT_FALSE(MakeSaveResultMessage(form, path, true));
    }
    // JSON rides get the JSON rows only.
    EXPECT_FALSE(MakeFileAnnouncementMessage(L"json", path));
    EXPECT_FALSE(MakeSaveResultMessage(L"json", path, true));
    EXPECT_FALSE(MakeMissingDataMessage(L"json", way, L""));
    EXPECT_FALSE(MakeSavedFileMessage(L"xml", answer));

    auto tree = ParseJson(*MakeMissingDataMessage(L"json", way, L"Нет \"скоростей\""));
    // Missing data is reported with code -1 and the text as its comment.
    EXPECT_EQ(tree.GetString(L"common/code", L""), L"-1");
    EXPECT_EQ(tree.GetString(L"common/comment", L""), L"Нет \"скоростей\"");
    EXPECT_EQ(tree.GetString(L"common/livetra/upnom", L""), L"12001");

    tree = ParseJson(*MakeSectionStartMessage(L"json", true, L"f1", path, way, VWayCoord(12, 34.5f)));
    // true gives code 1, false gives code 2; in both cases 34.5 m becomes "34" and no comment is
    // added.
    EXPECT_EQ(tree.GetString(L"common/code", L""), L"1");
    EXPECT_EQ(tree.GetString(L"common/livetra/vzt", L""), path);
    EXPECT_EQ(tree.GetString(L"common/livetra/beg_m", L""), L"34");
    EXPECT_FALSE(tree.HasChild(L"common/comment"));
    tree = ParseJson(*MakeSectionStartMessage(L"json", false, L"f2", path, way, VWayCoord(12, 34.5f)));
    EXPECT_EQ(tree.GetString(L"common/code", L""), L"2");

    tree = ParseJson(*MakeSavedFileMessage(L"json", answer));
    // A saved file gives code 3, with the path read from the answer's section.
    EXPECT_EQ(tree.GetString(L"common/code", L""), L"3");
    EXPECT_EQ(tree.GetString(L"common/livetra/vzt", L""), path);

    tree = ParseJson(*MakeSaveFailedMessage(L"json", path, answer));
    EXPECT_EQ(tree.GetString(L"common/code", L""), L"-1");
    // The comment joins a fixed prefix, the path, and the answer.
    EXPECT_EQ(tree.GetString(L"common/comment", L""), L"Сбой при записи файла: " + path + L": " + answer);
    EXPECT_EQ(tree.GetString(L"common/livetra/system", L""), L"1");

    // The xml rows return exactly the text of the XML builders.
    EXPECT_EQ(*MakeFileAnnouncementMessage(L"xml", path), MakeFileAnnouncementXml(path));
    EXPECT_EQ(*MakeSaveResultMessage(L"xml", path, false), MakeSaveResultXml(path, false));
}

}  // namespace controlmessages_test
