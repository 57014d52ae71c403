/*
 * Walks the getifaddrs list and copies the link-layer address of each packet-family entry into its
 * own byte vector, then frees the list.
 */
#include "platform/netadapters.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

namespace platform {

std::vector<std::vector<uint8_t>> ListAdapterHardwareAddresses()
{
    std::vector<std::vector<uint8_t>> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        // Each adapter appears once with its link-layer address.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        // A reported length larger than sll_addr is capped at the array's size, so the copy never
        // reads past it.
        const size_t length = ll->sll_halen <= sizeof(ll->sll_addr) ? ll->sll_halen : sizeof(ll->sll_addr);
        result.emplace_back(ll->sll_addr, ll->sll_addr + length);
    }
    freeifaddrs(list);
    return result;
}

}  // namespace platform
