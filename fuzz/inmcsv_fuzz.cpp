// The raw-frame text dump on any bytes: every whole 512-byte frame of the
// input gives a line with exactly the columns of its version, each followed
// by "; ", ending with a line feed and holding no other line feed; its
// version column, when present, shows the version word as a decimal number.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calclib/intake/inmcsv.h"
#include "calclib/intake/measurementframe.h"
#include "fuzz_support.h"

using fuzz_support::Require;

// Numbers in the classic form, whatever locale the environment names, so that
// the version word can be looked for by its digits. Set before the first
// input, not while the program starts: the replay program holds every target.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("LC_ALL", "C", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    for (size_t offset = 0; offset + VMeasurementFrame::kSize <= size; offset += VMeasurementFrame::kSize) {
        std::wstring error;
        const auto frame = VMeasurementFrame::FromBuffer(data + offset, VMeasurementFrame::kSize, error);
        Require(frame.has_value(), "a whole frame");
        const std::wstring line = FormatInmCsvLine(*frame, static_cast<uint32_t>(offset));
        Require(line.size() >= 3 && line.compare(line.size() - 3, 3, L"; \n") == 0, "line ends with the separator");
        Require(line.find(L'\n') == line.size() - 1, "one line");
        std::size_t fields = 0;
        for (std::size_t p = 0; (p = line.find(L"; ", p)) != std::wstring::npos; p += 2)
            ++fields;
        const int version = frame->GetVersion();
        Require(static_cast<int>(fields) == GetInmCsvColumnCount(version), "the columns of the version");
        const std::wstring header = FormatInmCsvHeader(version);
        Require(header.size() > 3 && header.back() == L'\n', "a header");
        if (version >= 4) {
            const std::wstring word = L"; " + std::to_wstring(frame->version()) + L"; ";
            Require(line.find(word) != std::wstring::npos, "version word written");
        }
    }
    return 0;
}
