/*
 * Implements the ride description's methods and the process-wide side-track flag. ReadInmInfo
 * scans the frame file through VFrameFileSummary and fills the INM part only when the scan
 * succeeds. GetSourceText then reads that part's file name and frame range to describe the ride's
 * source. GetSectionChoice layers a route section's option choice over the ride's own.
 */
#include "calclib/acquisition/ridedescr.h"

#include <cmath>
#include <sstream>

#include "baselib/log.h"
#include "calclib/intake/framefilesummary.h"

namespace {

// The file name without its folders.
std::wstring BareName(const VFileName& name)
{
    // The folder text is cut off only when the path begins with it; any other path is returned
    // whole.
    const std::wstring path = name.GetPath();
    const std::wstring folder = name.GetFolder();
    return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

}  // namespace

std::wstring VMvRideDescr::GetSourceText(bool nameOnly) const
{
    if (dataSource == kDataSourceNetwork)
        return L"сеть";
    if (nameOnly)
        return L" файл [" + BareName(inm.fileName) + L"]";
    // The frame range includes both ends, so firstFrame 0 and lastFrame 99 give "100 кадров".
    return L" файл [" + inm.fileName.GetPath() + L"] " + std::to_wstring(inm.lastFrame - inm.firstFrame + 1) +
           L" кадров";
}

VRideOptionChoice VMvRideDescr::GetSectionChoice(std::size_t section) const
{
    // An index at or past the end of the route, including any index into an empty route, gives the
    // ride's own choice.
    return section < route.size() ? detectChoice.With(route[section].detectChoice) : detectChoice;
}

bool VMvRideDescr::ReadInmInfo()
{
    VFrameFileSummary summary;
    // A failed scan or a negative index returns before any field is written, so the INM part keeps
    // its earlier values.
    if (!summary.ScanFile(inm.fileName.GetPath()) || summary.firstIndex < 0 || summary.lastIndex < 0)
        return false;

    inm.creationTime = summary.fileTimes.creationTime;
    inm.lastWriteTime = summary.fileTimes.lastWriteTime;
    inm.size = summary.fileTimes.size;
    inm.firstFrame = static_cast<uint64_t>(summary.firstIndex);
    inm.lastFrame = static_cast<uint64_t>(summary.lastIndex);
    // Both coordinate pairs start equal to the scanned values.
    inm.firstCoord = inm.firstCoord2 = summary.firstCoord;
    inm.lastCoord = inm.lastCoord2 = summary.lastCoord;
    inm.version = static_cast<int32_t>(summary.version);

    // The signed coordinate change is used for coordPerCount, and its absolute value for
    // metresPerFrame. For example, 100000 m to 100250 m over counters 1000 to 2000 gives 0.25. A
    // counter that does not grow gives 0.
    const double dc = summary.lastCoord - summary.firstCoord;
    inm.coordPerCount = summary.lastDpp > summary.firstDpp
                            ? dc / (static_cast<double>(summary.lastDpp) - static_cast<double>(summary.firstDpp))
                            : 0.0;
    // A file with one readable frame has no length per frame.
    const uint64_t frames = inm.lastFrame - inm.firstFrame;
    // Frames 0 to 1000 over 250 m give 0.25 m a frame; fabs keeps the value positive when
    // coordinates fall along the file.
    inm.metresPerFrame = frames > 0 ? std::fabs(dc) / static_cast<double>(frames) : 0.0;
    // The end time from the summary is used when it is positive; otherwise the file's last write
    // time is used.
    inm.fileTime = VTime(static_cast<time64_t>(summary.endTime > 0 ? summary.endTime : summary.fileTimes.lastWriteTime));

    // The logged frame count is the file size in whole 512-byte units, not the replay range.
    VLogStream(VLOG_INFO) << BareName(inm.fileName) << L": " << (inm.inmx != 0 ? L"INMX; " : L"INM; ") << L"вер. "
                          << inm.version << L", " << (inm.size > 0 ? inm.size / 512 : 0) << L" кадров, "
                          << L"расшифровка с #" << inm.firstFrame << L" (" << inm.firstCoord << L" м) " << L"до #"
                          << inm.lastFrame << L" (" << inm.lastCoord << L" м)";
    return true;
}

std::atomic<bool>& GetSideTrackFlag()
{
    // A function-local static is created once, on the first call, even with concurrent callers.
    // Being atomic, it can be set and read by the dialog and the frame sources without a lock.
    static std::atomic<bool> flag{false};
    return flag;
}
