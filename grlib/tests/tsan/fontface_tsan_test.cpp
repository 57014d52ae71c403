#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <cairo.h>

#include "grlib/fontface.h"

namespace fontface_tsan_test {

// The shared element fonts are made on first use by whichever thread draws
// first; every thread must get the one face.
TEST(CreateFontFace, ThreadsAskingAtOnceGetOneFace)
{
    constexpr int kThreads = 4;
    std::vector<cairo_font_face_t*> faces(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&faces, t] {
            for (int i = 0; i < 50; ++i)
                faces[t] = CreateFontFace(L"Liberation Sans Narrow", CAIRO_FONT_SLANT_NORMAL, i % 2 == 0);
        });
    for (auto& th : threads)
        th.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(faces[t], faces[0]);
    EXPECT_NE(faces[0], nullptr);
}

}  // namespace fontface_tsan_test
