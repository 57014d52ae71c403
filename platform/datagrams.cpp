/*
 * Sends one buffer as a UDP datagram to each IPv4 target, with at most 16 targets per sendmmsg
 * call, and writes each target's outcome back into its entry. Every message in a batch points at
 * the same data and differs only in its address. After a partial batch the loop resumes at the
 * first unsent target, so a failing target is reported by the call that starts with it.
 */
#include "platform/datagrams.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace platform {

void SendDatagramToEach(int socket, const void* data, std::size_t length, std::span<VDatagramTarget> targets)
{
    constexpr std::size_t kBatch = 16;
    std::size_t next = 0;
    while (next < targets.size()) {
        const std::size_t count = std::min(kBatch, targets.size() - next);
        // Rebuilt per batch; messages point into to and parts, so all three must live until
        // sendmmsg returns.
        std::array<sockaddr_in, kBatch> to{};
        std::array<iovec, kBatch> parts{};
        std::array<mmsghdr, kBatch> messages{};
        for (std::size_t k = 0; k < count; ++k) {
            const VDatagramTarget& t = targets[next + k];
            to[k].sin_family = AF_INET;
            to[k].sin_port = htons(t.port);
            to[k].sin_addr.s_addr = htonl(t.address);
            // sendmmsg only reads the buffer; the cast fits iovec's non-const pointer.
            parts[k].iov_base = const_cast<void*>(data);
            parts[k].iov_len = length;
            messages[k].msg_hdr.msg_name = &to[k];
            messages[k].msg_hdr.msg_namelen = sizeof to[k];
            messages[k].msg_hdr.msg_iov = &parts[k];
            messages[k].msg_hdr.msg_iovlen = 1;
        }
        int done = 0;
        do {
            done = sendmmsg(socket, messages.data(), static_cast<unsigned>(count), 0);
        } while (done < 0 && errno == EINTR);
        if (done > 0) {
            for (std::size_t k = 0; k < static_cast<std::size_t>(done); ++k) {
                targets[next + k].sent = static_cast<long>(messages[k].msg_len);
                targets[next + k].error = 0;
            }
            // A failure after the first message is not reported by the call
            // that sent the ones before it: the next call starts with it and
            // reports it.
            next += static_cast<std::size_t>(done);
            continue;
        }
        // Example with 20 targets where the fourth is refused: the first call returns 3 and next
        // becomes 3. The following call fails at once, so only that target gets -1 and errno, and
        // the loop resumes at 4. A return of 0 is recorded as EIO.
        VDatagramTarget& failed = targets[next];
        failed.sent = -1;
        failed.error = done < 0 ? errno : EIO;
        ++next;
    }
}

}  // namespace platform
