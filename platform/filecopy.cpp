/*
 * Copies a file through a temporary sibling named after the destination plus .tmp. The bytes are
 * copied, synced and closed, then the temporary is renamed over the destination. The source stays
 * open under a shared lock the whole time and is closed last.
 */
#include "platform/filecopy.h"

#include <cstdint>

#include "platform/mappedfile.h"

namespace platform {

bool CopyFileReplacing(const std::string& from, const std::string& to, int& error)
{
    const int source = OpenMappedFile(from, FileAccess::ReadShared, error);
    if (source < 0)
        return false;
    const std::string temporary = to + ".tmp";
    uint64_t size = 0;
    bool copied = GetMappedFileSize(source, size, error);
    if (copied) {
        const int target = OpenMappedFile(temporary, FileAccess::CreateOwn, error);
        copied = target >= 0;
        if (copied) {
            copied = CopyFileBytes(source, 0, target, 0, size, error) && SyncFile(target, error);
            int closeError = 0;
            // A close failure replaces error only when everything before it succeeded, so the
            // first failure's errno is kept.
            if (!CloseMappedFile(target, closeError) && copied) {
                copied = false;
                error = closeError;
            }
            copied = copied && ReplaceFile(temporary, to, error);
            // Any failure after the temporary was opened removes it, ignoring that removal's own
            // error.
            if (!copied) {
                int ignored = 0;
                RemoveFile(temporary, ignored);
            }
        }
    }
    int ignored = 0;
    CloseMappedFile(source, ignored);
    return copied;
}

}  // namespace platform
