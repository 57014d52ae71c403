/*
 * Fills a FileStat from statx, which can also report a birth time, and falls back to plain stat
 * when statx fails; that path leaves creation at 0.
 */
#include "platform/filestat.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

bool StatFile(const std::string& path, FileStat& out)
{
    out = FileStat{};
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        out.regular = S_ISREG(sx.stx_mode);
        // A folder or any other non-regular file reports size -1.
        out.size = out.regular ? static_cast<std::int64_t>(sx.stx_size) : -1;
        out.lastWrite = static_cast<std::int64_t>(sx.stx_mtime.tv_sec);
        // The file system may return no birth time even when asked for one; creation then stays 0.
        if (sx.stx_mask & STATX_BTIME)
            out.creation = static_cast<std::int64_t>(sx.stx_btime.tv_sec);
        return true;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    out.regular = S_ISREG(st.st_mode);
    out.size = out.regular ? static_cast<std::int64_t>(st.st_size) : -1;
    out.lastWrite = static_cast<std::int64_t>(st.st_mtime);
    return true;
}

}  // namespace platform
