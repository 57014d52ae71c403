#pragma once

// Joining the episodes of a degree-graded family (gauge, cross level).
//
// An episode's records are graded by degree; a short record of a higher
// degree inside a run of a lower one is noise of the measurement, so it is
// removed and the two lower pieces around it become one record, computed
// again from the joined points. Degrees not named in a pass are never
// removed or joined, but they separate their neighbours.
//
// The queue is any sequence container of record pointers (erase keeps the
// others' order). `degreeOf(r)` and `lengthOf(r)` read a record; `join(a, b)`
// appends b's points to a's run in increasing coordinate order and computes
// a again.

#include <algorithm>
#include <iterator>

// Removes every record of `degree` whose extent is below `minLength`; the
// others keep their order.
template <class Queue, class DegreeOf, class LengthOf>
void RemoveShortOfDegree(Queue& queue, long degree, double minLength, DegreeOf degreeOf,
                         LengthOf lengthOf)
{
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [&](const auto& r) {
                                   return degreeOf(r) == degree && lengthOf(r) < minLength;
                               }),
                queue.end());
}

// Drops the records of degree a shorter than minA, joins every two
// neighbouring records of degree b (searching again from the front after
// each join), then drops the records of degree b shorter than minB.
template <class Queue, class DegreeOf, class LengthOf, class Join>
void MergeDegrees(Queue& queue, long a, long b, double minA, double minB, DegreeOf degreeOf,
                  LengthOf lengthOf, Join join)
{
    RemoveShortOfDegree(queue, a, minA, degreeOf, lengthOf);
    // Searching from the front after each join is the rule; a join only
    // grows the first record, so the pairs before it stay unjoinable and the
    // search may go on from the joined record with the same result.
    auto it = queue.begin();
    while (it != queue.end()) {
        auto next = std::next(it);
        if (next == queue.end())
            break;
        if (degreeOf(*it) == b && degreeOf(*next) == b) {
            const auto offset = std::distance(queue.begin(), it);
            join(*it, *next);
            queue.erase(next);
            it = std::next(queue.begin(), offset);
        } else {
            it = next;
        }
    }
    RemoveShortOfDegree(queue, b, minB, degreeOf, lengthOf);
}
