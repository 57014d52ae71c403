/*
 * Tests how an exception that reaches the event loop is turned into a message box text and a
 * verdict on whether the loop continues, and checks the two closing messages shown when the
 * program has to end.
 */
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "dblib/testing/scriptedprompter.h"
#include "mv/core/loopexception.h"

namespace loopexception_test {

namespace {

using testing_support::ScriptedPrompter;

// This returns an exception_ptr holding a thrown value of any type, so the cases can include
// non-exception throws.
template <class E>
std::exception_ptr Thrown(E value)
{
    try {
        throw value;
    } catch (...) {
        return std::current_exception();
    }
}

TEST(LoopExceptionTest, TextsGoOnAnythingElseEnds)
{
    struct Case {
        std::exception_ptr error;
        std::wstring text;
        bool goesOn;
    };
    // Exceptions from the library, wide strings and wide C strings keep the loop running. An int
    // or a narrow std::string gives kUnknownExceptionText and ends the loop, and VSimpleException
    // joins its two texts with a space.
    const Case cases[] = {
        {Thrown(VSimpleException(L"Сбой", L"подробно")), L"Сбой подробно", true},
        {Thrown(std::runtime_error("bad state")), L"bad state", true},
        {Thrown<const wchar_t*>(L"x"), L"x", true},
        {Thrown(std::wstring(L"текст")), L"текст", true},
        {Thrown(42), kUnknownExceptionText, false},
        {Thrown(std::string("narrow")), kUnknownExceptionText, false},
    };
    for (const Case& c : cases) {
        const VLoopExceptionBox box = ChooseLoopExceptionBox(c.error);
        EXPECT_EQ(box.text, c.text);
        // The wide text is narrowed one character at a time, only for the failure message.
        EXPECT_EQ(box.loopGoesOn, c.goesOn) << std::string(box.text.begin(), box.text.end());

    }
}

TEST(LoopExceptionTest, EndOfTheProgramIsShown)
{
    ScriptedPrompter prompter;
    ReportUnhandledException(prompter);
    ReportFatalException(prompter);
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[0].text, L"Неизвестное исключение. Приложение будет закрыто");
    EXPECT_EQ(prompter.messages[1].text, L"Неисправимая ошибка. Приложение будет закрыто");
    for (const auto& m : prompter.messages) {
        EXPECT_EQ(m.caption, L"Ошибка");
        EXPECT_EQ(m.icon, VPromptIcon::Error);
    }
}

}  // namespace

}  // namespace loopexception_test
