/*
 * Writes frames raw into a file, truncating it first. The ride overload makes each frame as it is
 * written rather than holding them all.
 */
#include "calclib/intake/testing/framefile.h"

#include <fstream>

namespace testing_support {

namespace {

template <class Next>
bool Write(const std::string& path, std::size_t count, Next next)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Stops at the first failed write.
    for (std::size_t i = 0; out && i < count; ++i) {
        const VMeasurementFrame frame = next(i);
        out.write(reinterpret_cast<const char*>(frame.Data()), VMeasurementFrame::kSize);
    }
    // Closing before the check means a failure on the final flush also counts.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

bool WriteFrameFile(const std::string& path, const std::vector<VMeasurementFrame>& frames)
{
    return Write(path, frames.size(), [&](std::size_t i) { return frames[i]; });
}

bool WriteFrameFile(const std::string& path, const VRideMaker& ride, std::size_t count, std::size_t first)
{
    return Write(path, count, [&](std::size_t i) { return ride.Frame(first + i); });
}

}  // namespace testing_support
