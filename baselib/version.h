#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Version texts of this build. They identify the build wherever it leaves a
// trace: data-file block headers, coordinate-server answers, the log's start
// line, the About box, reports and graph sheets.

// "3.76.28987": version, build number and suffix.
std::wstring GetFullVersion();
// The same characters as a narrow string (the writer version of data blocks).
std::string GetFullVersionA();
// "3.76[2026-02-02]": version and build date.
std::wstring GetVersionWithDate();
// "development"
std::wstring GetBranchName();

// The fifteen button marks that the operator attaches to a measurement frame.
// Flag 0 is not a button: the per-frame word never carries it and
// AnyAfterFirst ignores it. Each place that stores the flags packs them into
// sixteen bits in its own way.
struct VFlags15 {
    static constexpr std::size_t Count = 15;

    bool flags[Count] = {};

    bool& operator[](std::size_t i) { return flags[i]; }
    bool operator[](std::size_t i) const { return flags[i]; }
    bool operator==(const VFlags15&) const = default;

    void Clear();
    // Any of flags 1 ... 14 set.
    bool AnyAfterFirst() const;

    // The word of the data file's button list. Unpacking writes all flags.
    uint16_t ToFileWord() const;
    void FromFileWord(uint16_t word);

    // The per-frame "buttons" word of the ride recording. Unpacking writes
    // flags 1 ... 14 and leaves flag 0 as it is.
    uint16_t ToFrameWord() const;
    void FromFrameWord(uint16_t word);
};
