#pragma once

// The description of one known database: the base a ride's a-priori data are
// loaded from and its rides are saved for.

#include <cstdint>
#include <string>
#include <utility>

struct VBaseListEntry {
    static constexpr int32_t Never = 2147483647;

    std::wstring name;         // shown to the user
    std::wstring server;       // host of the database server; may be empty
    std::wstring database;     // path of the database file as the server sees it
    std::wstring ridesFolder;  // folder of the data files of rides on this base
    int32_t backupDays = Never;  // days between proposed backups
    int32_t checkDays = Never;   // days between proposed checks

    VBaseListEntry() = default;
    VBaseListEntry(const VBaseListEntry&) = default;
    VBaseListEntry& operator=(const VBaseListEntry&) = default;
    // Takes over the four texts, leaving the source's empty; copies the periods.
    VBaseListEntry(VBaseListEntry&& other) noexcept
        : name(std::exchange(other.name, std::wstring())),
          server(std::exchange(other.server, std::wstring())),
          database(std::exchange(other.database, std::wstring())),
          ridesFolder(std::exchange(other.ridesFolder, std::wstring())),
          backupDays(other.backupDays),
          checkDays(other.checkDays)
    {
    }
    VBaseListEntry& operator=(VBaseListEntry&& other) noexcept
    {
        if (this != &other) {
            name = std::exchange(other.name, std::wstring());
            server = std::exchange(other.server, std::wstring());
            database = std::exchange(other.database, std::wstring());
            ridesFolder = std::exchange(other.ridesFolder, std::wstring());
            backupDays = other.backupDays;
            checkDays = other.checkDays;
        }
        return *this;
    }
};
