#pragma once

#include <cstddef>

// The end of the run at the front of `ring` (size(), operator[]) whose
// records pass `test`, the records passing being a prefix: `hint` when the
// records on either side of it agree, else found by bisection. A stage that
// counts how far it has got passes that count and reads two records instead
// of a dozen scattered through the frames it holds; a wrong hint costs only
// the bisection.
template <class Ring, class Test>
std::size_t FindPrefixEnd(const Ring& ring, std::size_t hint, const Test& test)
{
    const std::size_t n = ring.size();
    if (hint <= n && (hint == 0 || test(ring[hint - 1])) && (hint == n || !test(ring[hint])))
        return hint;
    std::size_t low = 0;
    std::size_t high = n;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (test(ring[middle]))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}
