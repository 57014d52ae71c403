// Route files of any bytes read against a small object list: nothing thrown,
// the route no longer than the file has lines, and a file that reads is
// written and read again to the same sections.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "mv/core/routefile.h"
#include "mv/core/testing/wayobjectlist.h"

namespace routefile_fuzz {

using fuzz_support::Require;

const VWayObjectList& List()
{
    static const VWayObjectList list = testing_support::MakeWayObjectList(3, 10);
    return list;
}

bool SamePoint(const VWayPoint& a, const VWayPoint& b)
{
    return a.kind == b.kind && a.GetShortText() == b.GetShortText() && a.coord == b.coord;
}

}  // namespace routefile_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace routefile_fuzz;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const VRouteFileRead read = VRouteFile::Parse(bytes, List());
    if (!read.ok) {
        Require(read.route.empty(), "a refused file gives no route");
        return 0;
    }
    size_t lines = 0;
    for (char c : bytes)
        lines += c == '\n';
    Require(read.route.size() <= lines, "no more sections than lines");
    std::string text;
    std::wstring error;
    Require(VRouteFile::Format(read.route, text, error), "a route read is written");
    std::string again;
    for (char c : text)
        again += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const VRouteFileRead second = VRouteFile::Parse(again, List());
    Require(second.ok && second.message.empty(), "what was written reads");
    Require(second.route.size() == read.route.size(), "the same number of sections");
    for (size_t i = 0; i < read.route.size(); ++i) {
        Require(second.route[i].dirWay == read.route[i].dirWay, "the same way");
        Require(SamePoint(*second.route[i].startPoint, *read.route[i].startPoint) &&
                    SamePoint(*second.route[i].endPoint, *read.route[i].endPoint),
                "the same points");
    }
    return 0;
}
