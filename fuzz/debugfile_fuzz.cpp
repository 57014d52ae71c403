// The tuning file ".debug" (and ".mvdebug", read alike) on any bytes: the
// lines are split as the file holds them, a key line is recognised exactly
// as the pattern KEY(\t|\s)*=(\t|\s)*.+ says, and an option of every type
// either takes the value of its first key line or keeps its default.
#include <cstdint>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "baselib/debugoption.h"
#include "baselib/encoding.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace debugfile_fuzz {

const char* const kKeys[] = {"K", "ACCELERATION_LENGTH", "A1"};

template <class T>
void Option(const std::string& path, const std::vector<std::string>& lines, const char* key, T def)
{
    const VDebugOption<T> loaded(def, std::string("class ") + key, path);
    Require(loaded.key == key, "the key comes from the class name");
    VDebugOption<T> expected(def, std::string("class ") + key, std::string());
    const auto line = FindKeyValueLine(lines, key);
    if (line != lines.end()) {
        const bool parsed = expected.ParseValue(*line);
        if (!parsed)
            Require(expected.value == def || (expected.value != expected.value), "a refused value keeps the default");
    }
    if constexpr (std::is_floating_point_v<T>)
        Require(loaded.value == expected.value || (loaded.value != loaded.value && expected.value != expected.value),
                "the first key line decides the value");
    else
        Require(loaded.value == expected.value, "the first key line decides the value");
}

}  // namespace debugfile_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace debugfile_fuzz;
    fuzz_support::KeepLogSmall();
    const std::string path = fuzz_support::ScratchPath(".debug");
    fuzz_support::WriteFile(path, data, size);
    std::vector<std::string> lines;
    Require(ReadDebugFileLines(path, lines), "an existing file is read");
    size_t total = 0;
    for (const auto& line : lines) {
        Require(line.find('\n') == std::string::npos, "no line holds a line feed");
        total += line.size() + 1;
    }
    Require(total <= size + 1, "the lines hold no more than the file");

    // The pattern as a regular expression, over short lines only (the
    // engine recurses per character). (\t|\s)* is written [\t\s]*, the same
    // language: a tab matches both alternatives, and a run of tabs before a
    // failing match made the engine try every split of it.
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> all;
        for (const char* key : kKeys)
            all.emplace_back(std::string(key) + "[\\t\\s]{0,}=[\\t\\s]{0,}.+");
        return all;
    }();
    for (size_t k = 0; k < std::size(kKeys); ++k) {
        for (const auto& line : lines)
            if (line.size() <= 200)
                Require(IsKeyValueLine(line, kKeys[k]) == std::regex_match(line, patterns[k]),
                        "key line as the pattern says");
    }
    for (const char* key : kKeys) {
        Option<double>(path, lines, key, 1.5);
        Option<float>(path, lines, key, 2.5f);
        Option<int>(path, lines, key, 7);
        Option<unsigned>(path, lines, key, 8u);
        Option<uint64_t>(path, lines, key, 9u);
        Option<bool>(path, lines, key, true);
        Option<std::string>(path, lines, key, "word");
    }
    return 0;
}
