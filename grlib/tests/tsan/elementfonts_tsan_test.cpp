#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <cairo.h>

#include "grlib/elementfonts.h"

namespace elementfonts_tsan_test {

// Whichever threads paint first make the shared element faces; they all get
// the same ones.
TEST(ElementFonts, ThreadsAskingFirstAtOnceGetTheSameFaces)
{
    constexpr int kThreads = 4;
    std::vector<std::vector<cairo_font_face_t*>> faces(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&faces, t] {
            faces[t] = {GetFontArial(), GetFontArialBold(), GetFontArialNarrow(), GetFontArialNarrowBold()};
        });
    for (auto& th : threads)
        th.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(faces[t], faces[0]);
    for (auto* face : faces[0])
        EXPECT_NE(face, nullptr);
}

}  // namespace elementfonts_tsan_test
