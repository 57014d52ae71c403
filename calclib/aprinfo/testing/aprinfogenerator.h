#pragma once

// The a-priori data of a made-up way, built in memory with every list filled
// at a realistic density: per kilometre 10 pickets, two order speeds, half a
// plan and half a level curve with marks and circular parts in each curve
// set, ten GNSS labels, a few norm, sleeper, rail and repair records, and
// the rarer lists (divisions, stations, test runs ...) every few kilometres,
// at least two records each on the shortest way. Some lists carry the
// defaults flag, both marker lists and both curve sets are filled, and the
// check sections hold several types. Records are made as a load makes them
// (pickets built, switch extents computed), so that a stored form of the data
// reads back to the same data.

#include <cstdint>

class VAprinfo;

namespace testing_support {

// The way's kilometres are numbered from 101 up, each 1000 m long.
VAprinfo MakeGeneratedAprinfo(int kilometres);

// Records the data set holds: every record of every list, inner items
// (pickets, curve marks and circular parts, welded-rail labels) and markers
// included.
uint64_t CountRecords(const VAprinfo& aprinfo);

}  // namespace testing_support
