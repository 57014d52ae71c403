/*
 * Checks a timing guard that reports through a caller-given sink: one line with its name when it
 * is made, and a "Complete in N sec." line from MakeCompleteText when the scope ends. An empty
 * sink, whether default-constructed or nullptr, is expected to do nothing. A sink that throws on
 * the closing report must not let the exception leave the guard.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "baselib/profilescope.h"

namespace profilescope_test {

namespace {

TEST(ProfileScope, ReportsStartAndElapsed)
{
    std::vector<std::string> lines;
    {
        // The sink gets the start line during construction, before the body of the scope runs.
        VProfileScope scope("отчет", [&](const std::string& s) { lines.push_back(s); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Profile scope: отчет");
        // The 60 ms sleep sets the lower bound of 0.06 checked after the scope; 30 seconds is only
        // a loose ceiling for slow machines.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    ASSERT_EQ(lines.size(), 2u);
    std::smatch m;
    // The pattern accepts plain, decimal and exponent forms, so this test does not fix the number
    // format; the formatting test does that.
    ASSERT_TRUE(std::regex_match(lines[1], m, std::regex("Complete in ([0-9.e+-]+) sec\\."))) << lines[1];
    const double seconds = std::stod(m[1]);
    EXPECT_GE(seconds, 0.06);
    EXPECT_LT(seconds, 30);
}

TEST(ProfileScope, CompleteTexts)
{
    EXPECT_EQ(VProfileScope::MakeCompleteText(1.5), "Complete in 1.5 sec.");
    EXPECT_EQ(VProfileScope::MakeCompleteText(0.25), "Complete in 0.25 sec.");
    EXPECT_EQ(VProfileScope::MakeCompleteText(12.345), "Complete in 12.345 sec.");
    EXPECT_EQ(VProfileScope::MakeCompleteText(0), "Complete in 0 sec.");
    // 1234.5678 becomes 1234.57, which is six significant digits, while shorter values such as
    // 12.345 come out whole.
    EXPECT_EQ(VProfileScope::MakeCompleteText(1234.5678), "Complete in 1234.57 sec.");
}

TEST(ProfileScope, WithoutSinkDoesNothing)
{
    EXPECT_NO_THROW({ VProfileScope scope("x", VProfileScope::Sink()); });
    EXPECT_NO_THROW({ VProfileScope scope("x", nullptr); });
}

TEST(ProfileScope, SinkFailingAtTheEndDoesNotEscape)
{
    int calls = 0;
    EXPECT_NO_THROW({
        VProfileScope scope("x", [&](const std::string&) {
            // The second call is the closing report from the destructor, and the test expects the
            // guard to swallow the throw there.
            if (++calls == 2)
                throw std::runtime_error("sink closed");
        });
    });
    EXPECT_EQ(calls, 2);
}

}  // namespace

}  // namespace profilescope_test
