/*
 * Checks VRecordRing against a std::deque model. A seeded random run of pushes, pops at both ends,
 * erasures and clears is applied to both containers. After every step the size, emptiness, each
 * element, front and back must agree. The live count of Counted must equal the model's size at
 * every step and drop to zero once the ring is gone, so any record built twice or never destroyed
 * fails the test.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <random>
#include <string>

#include "calclib/intake/recordring.h"

namespace recordring_test {

namespace {

// A record that counts the live ones, so that a slot built twice or never
// destroyed shows.
struct Counted {
    // Constructions minus destructions over all instances. It is shared by the whole test binary
    // and never reset.
    static inline int live = 0;
    std::string text;

    explicit Counted(int n) : text(std::to_string(n)) { ++live; }
    Counted(const Counted& other) : text(other.text) { ++live; }
    // Assignment copies only the text and leaves live unchanged, since no object is created or
    // destroyed.
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};

}  // namespace

// Random pushes, pops at both ends, erasures and clears against a
// std::deque, through wrap-arounds and growth while wrapped.
TEST(RecordRing, BehavesAsADequeOfTheSameRecords)
{
    // The fixed seed makes the step number printed by a failing assertion reproduce the same
    // sequence.
    std::mt19937 random(25);
    {
        VRecordRing<Counted> ring;
        std::deque<std::string> model;
        int next = 0;
        for (int step = 0; step < 20000; ++step) {
            // Out of 100: 0–49 push (even op copies, odd op emplaces), 50–84 pop front, 85–91 pop
            // back, 92–98 erase at a random index, 99 clear with a further one-in-eight chance. On
            // an empty model every removal falls through to no operation.
            const unsigned op = random() % 100;
            if (op < 50) {
                // On even ops this local record is what push_back copies. It is destroyed at the
                // end of the block, before the live count is checked.
                const Counted record(next);
                if (op % 2 == 0)
                    ring.push_back(record);
                else
                    ring.emplace_back(next);
                model.push_back(std::to_string(next++));
            } else if (op < 85 && !model.empty()) {
                ring.pop_front();
                model.pop_front();
            } else if (op < 92 && !model.empty()) {
                ring.pop_back();
                model.pop_back();
            } else if (op < 99 && !model.empty()) {
                const std::size_t i = random() % model.size();
                ring.erase(i);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (op == 99 && random() % 8 == 0) {
                ring.clear();
                model.clear();
            }
            ASSERT_EQ(ring.size(), model.size()) << step;
            ASSERT_EQ(ring.empty(), model.empty());
            ASSERT_EQ(Counted::live, static_cast<int>(model.size())) << step;
            for (std::size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(ring[i].text, model[i]) << step << " " << i;
            if (!model.empty()) {
                ASSERT_EQ(ring.front().text, model.front());
                ASSERT_EQ(ring.back().text, model.back());
            }
        }
    }
    // The ring died at the end of the inner block, so every record it still held must have been
    // destroyed with it.
    EXPECT_EQ(Counted::live, 0);
}

}  // namespace recordring_test
