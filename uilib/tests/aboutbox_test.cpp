#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include <wx/string.h>

#include "baselib/encoding.h"
#include "baselib/version.h"
#include "dblib/ibservice.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/aboutbox.h"

namespace aboutbox_test {

using testing_support::ScriptedPrompter;

namespace {

std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find(L'\n'); at != std::wstring::npos; at = text.find(L'\n', from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

bool StartsWith(const std::wstring& text, const std::wstring& start) { return text.rfind(start, 0) == 0; }

// The versions of this build's libraries, the server that answers (or the
// failure text where none listens) and the client, in a plain box.
TEST(AboutBox, TextOfThisBuild)
{
    ScriptedPrompter prompter;
    const ScriptedPrompter::Scope scope(prompter);
    ShowAboutBox(wxString(L"Мирвал"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].caption, L"О программе");
    EXPECT_EQ(prompter.messages[0].icon, VPromptIcon::None);

    const std::vector<std::wstring> lines = Lines(prompter.messages[0].text);
    ASSERT_EQ(lines.size(), 9u) << prompter.messages[0].text;
    EXPECT_EQ(lines[0], L"Мирвал");
    EXPECT_EQ(lines[1], L"Ревизия " + GetFullVersion());
    EXPECT_EQ(lines[2], L"Ветка: development");
    EXPECT_TRUE(StartsWith(lines[3], L"Сборка от ")) << lines[3];
    EXPECT_NE(lines[3].find(L" - "), std::wstring::npos) << lines[3];
    EXPECT_TRUE(StartsWith(lines[4], L"wxWidgets 3.2.")) << lines[4];
    EXPECT_EQ(lines[5], L"Cairo " + CStringToWString(cairo_version_string()));
    EXPECT_EQ(lines[6], L"boost 1_74");
    // The tests' machine runs no Firebird server; were one to answer, its
    // version stands there.
    EXPECT_TRUE(lines[7] == L"Локальный сервер: не удалось соединиться" || StartsWith(lines[7], L"Локальный сервер: LI-"))
        << lines[7];
    EXPECT_EQ(lines[8], L"Клиент: " + GetFirebirdClientVersion());
}

}  // namespace

}  // namespace aboutbox_test
