/*
 * Times a block with the steady clock: the constructor reports the name and takes the start time,
 * and the destructor reports the elapsed seconds through MakeCompleteText.
 */
#include "baselib/profilescope.h"

#include <locale>
#include <sstream>

VProfileScope::VProfileScope(const std::string& name, Sink sink) : name_(name), sink_(std::move(sink))
{
    if (sink_)
        sink_("Profile scope: " + name_);
    start_ = end_ = std::chrono::steady_clock::now();
}

VProfileScope::~VProfileScope()
{
    if (!sink_)
        return;
    end_ = std::chrono::steady_clock::now();
    // The time is truncated to whole milliseconds, so 1234.9 ms gives 1234 and is reported as
    // 1.234.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - start_).count();
    try {
        sink_(MakeCompleteText(static_cast<double>(ms) / 1000));
    } catch (...) {
        // A destructor reports nothing further; the measurement is lost.
    }
}

std::string VProfileScope::MakeCompleteText(double seconds)
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << "Complete in " << seconds << " sec.";
    return s.str();
}
