/*
 * The folder lock is an exclusive flock held on an open folder descriptor, which also serves as
 * the handle.
 */
#include "platform/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int LockFolder(const std::string& path, int& error)
{
    error = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK; closing the descriptor leaves a
    // failed call holding nothing.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    return fd;
}

void UnlockFolder(int handle)
{
    if (handle >= 0)
        close(handle);
}

bool IsLockOnFolder(int handle, const std::string& path)
{
    struct stat held {};
    struct stat found {};
    // Device and inode of the held descriptor must match what the path names now.
    return handle >= 0 && fstat(handle, &held) == 0 && stat(path.c_str(), &found) == 0 &&
           held.st_dev == found.st_dev && held.st_ino == found.st_ino;
}

}  // namespace platform
