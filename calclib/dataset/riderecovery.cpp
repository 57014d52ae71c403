#include "calclib/dataset/riderecovery.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/segmentfiles.h"
#include "platform/folderlock.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

void RecoveryLog(const std::wstring& text, int level) { VLog::Instance().Write(VLogRecord(text, level)); }

bool ParseNumber(const std::wstring& text, uint64_t& value)
{
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    return true;
}

struct Candidate {
    long processId;
    uint64_t index;
    std::wstring name;
    fs::path path;
};

// The file reads back: it opens and holds the frames written.
bool ReadsBack(const VRideFileResult& r)
{
    VDataSet check;
    return check.Open(r.dataFile, VDataSet::OpenedForReading) && check.GetPointCount() == r.frameCount;
}

}  // namespace

bool ParseSegmentFolderName(const std::wstring& name, long& processId, uint64_t& index, bool& movedAside)
{
    if (name.rfind(L"mv.", 0) != 0)
        return false;
    const std::wstring rest = name.substr(3);
    const auto dot = rest.find(L'.');
    if (dot == std::wstring::npos)
        return false;
    const auto dot2 = rest.find(L'.', dot + 1);
    uint64_t pid = 0;
    if (!ParseNumber(rest.substr(0, dot), pid) || !ParseNumber(rest.substr(dot + 1, dot2 - dot - 1), index))
        return false;
    processId = static_cast<long>(pid);
    movedAside = dot2 != std::wstring::npos;
    return !movedAside || dot2 + 1 < rest.size();
}

std::vector<VRecoveredSegment> RecoverOrphanedSegments(const std::wstring& ridesFolder,
                                                        const std::wstring& fallbackFolder,
                                                        const VRideFileContext& context)
{
    std::vector<VRecoveredSegment> out;
    const fs::path temp(WStringToString(VFileName(VAppFolders::Instance().GetTempFolder(), L"x").GetFolder()));
    const long self = platform::ProcessId();
    std::vector<Candidate> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (!it->is_directory(sec) || it->is_symlink(sec))
            continue;
        const std::wstring name = StringToWString(it->path().filename().string());
        long pid = 0;
        uint64_t index = 0;
        bool aside = false;
        if (!ParseSegmentFolderName(name, pid, index, aside))
            continue;
        // This process's own recordings are its ride's to save.
        if (pid == self && !aside)
            continue;
        candidates.push_back({pid, index, name, it->path()});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.processId, a.index, a.name) < std::tie(b.processId, b.index, b.name);
    });

    VRideFileContext recovering = context;
    recovering.recovered = true;
    for (const Candidate& c : candidates) {
        int error = 0;
        const int lock = platform::LockFolder(c.path.string(), error);
        // Held: a running process still records there.
        if (lock < 0)
            continue;
        const std::wstring folder = StringToWString(c.path.string());
        VRecoveredSegment segment;
        segment.folder = folder;
        const VRideFileResult r = WriteSegmentFolderFile(folder, ridesFolder, fallbackFolder, recovering);
        segment.dataFile = r.dataFile;
        segment.frameCount = r.frameCount;
        if (r.written && ReadsBack(r)) {
            segment.written = true;
            RecoveryLog(L"Восстановлен файл поездки: " + r.dataFile.GetPath() + L" [" + std::to_wstring(r.frameCount) +
                    L" кадров]",
                VLOG_INFO);
            DeleteSegmentFolder(folder);
            platform::UnlockFolder(lock);
        } else {
            RecoveryLog(L"Не удалось восстановить запись поездки из папки " + folder, VLOG_ERROR);
            platform::UnlockFolder(lock);
        }
        out.push_back(segment);
    }
    return out;
}
