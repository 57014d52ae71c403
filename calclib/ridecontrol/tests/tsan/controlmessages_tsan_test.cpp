// The message counter shared by the window's thread and the ride thread.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "calclib/ridecontrol/controlmessages.h"

namespace controlmessages_tsan_test {

TEST(ControlMessageCounterTsan, ThreadsBuildingMessagesTakeDistinctNumbers)
{
    VControlMessageCounter counter;
    std::vector<std::wstring> a, b;
    auto build = [&counter](std::vector<std::wstring>* out) {
        for (int i = 0; i < 1000; ++i)
            out->push_back(MakeControlMessageJson(2, L"", MakeSystemSection(), counter));
    };
    // Both threads build messages on the same counter at the same time.
    std::thread t1(build, &a), t2(build, &b);
    t1.join();
    t2.join();
    std::set<std::wstring> numbers;
    for (const auto* list : {&a, &b})
        for (const auto& text : *list) {
            const auto at = text.find(L"\"NumPac\": \"");
            ASSERT_NE(at, std::wstring::npos);
            // 11 is the length of the NumPac prefix being searched for, so each substring runs
            // from the prefix to the closing quote of the number.
            numbers.insert(text.substr(at, text.find(L'"', at + 11) - at));
        }
    // 2000 distinct numbers means no number was handed to both threads or given twice.
    EXPECT_EQ(numbers.size(), 2000u);
}

}  // namespace controlmessages_tsan_test
