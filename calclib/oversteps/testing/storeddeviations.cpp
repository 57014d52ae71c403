/*
 * Builds deviation records for tests: options with one INSTRUCTION value, single records wrapped
 * as analyses, one record with every stored field set, a seeded ride of many records, and raw flag
 * blocks written to a data file. The other builders wrap each VOverstepData through
 * StoredDeviation, so a record gets the default options unless its caller set some.
 * GeneratedDeviations depends only on count and seed, so the same pair gives the same contents.
 */
#include "calclib/oversteps/testing/storeddeviations.h"

#include <cmath>
#include <random>

#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/oversteps/overstep_types.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"

namespace testing_support {

// Each call makes a new options object with only INSTRUCTION set, and hands it out as const.
std::shared_ptr<const VDetectOptions> InstructionOptions(const std::wstring& instruction)
{
    auto options = std::make_shared<VDetectOptions>();
    SetOptionValue(*options, L"INSTRUCTION", instruction);
    return options;
}

VOverstepAnalysisPtr StoredDeviation(VOverstepData data)
{
    // Built once on the first call and shared by every record that arrives without options. An
    // options pointer the caller supplied is kept.
    static const auto options = InstructionOptions(L"ЦДИ-436/р");
    if (!data.options)
        data.options = options;
    return std::make_shared<VOverstepAnalysis>(std::make_shared<VBasicOverstep>(std::move(data)));
}

// The span runs from 3.4 before to 2.6 after the coordinate, and the way coordinate splits it into
// whole thousands and a remainder. For example, coord 12345.5 gives begin 12342.1, end 12348.1 and
// VWayCoord(12, 345.5).
VOverstepAnalysisPtr FullStoredDeviation(double coord)
{
    VOverstepData d;
    d.begin = coord - 3.4;
    d.end = coord + 2.6;
    d.coord = coord;
    d.wayCoord = VWayCoord(static_cast<int32_t>(coord / 1000), static_cast<float>(std::fmod(coord, 1000)));
    d.value = 27.5;
    d.length = 6.25;
    d.degree = 3;
    d.type = OVERSTEP_FLAG1 | 5;
    d.prkSpeeds = VSpeeds(120, 80, 90, 160);
    d.restrictedSpeeds = VSpeeds(60, 40);
    d.tempSpeeds = VSpeeds(100, 70);
    d.closeToUpper = true;
    d.closeToUnsafe = true;
    d.onSwitch = true;
    d.comments = {L"м", L"?"};
    d.prefixes = {L"с"};
    d.dpp = 1001;
    d.startDpp = 990;
    d.endDpp = 1012;
    d.norm = 25;
    d.passportLevel = 35;
    d.passportRadius = 650;
    d.side = -1;
    d.time = 45678.125;
    d.latitude = 55.75;
    d.longitude = 37.625;
    d.altitude = 150.5;
    d.startLatitude = 55.74;
    d.startLongitude = 37.62;
    d.startAltitude = 150.25;
    d.endLatitude = 55.76;
    d.endLongitude = 37.63;
    d.endAltitude = 151;
    d.excluded = true;
    d.exclusionReason = L"Стрелка или уравнительный прибор";
    auto o = StoredDeviation(std::move(d));
    // Edited state and correction numbers are set on the analysis after wrapping, not in the
    // record data.
    o->SetEdited(true);
    o->SetCorrection(2, 5, -7);
    return o;
}

std::vector<VOverstepAnalysisPtr> GeneratedDeviations(size_t count, uint32_t seed)
{
    static const uint32_t kTypes[] = {1, 2, 5, 6, 9, 11, 13, 14, OVERSTEP_FLAG1 | 5, OVERSTEP_FLAG2 | 6};
    static const wchar_t* const kComments[] = {L"м", L"ис", L"з", L"?"};
    static const VSpeeds kSpeeds[] = {VSpeeds(120, 80), VSpeeds(140, 90, 90), VSpeeds(160, 90, 90, 200)};
    std::mt19937 random(seed);
    std::vector<VOverstepAnalysisPtr> out;
    out.reserve(count);
    double x = 100000;
    for (size_t i = 0; i < count; ++i) {
        // Repeat branches copy the previous analysis and skip all random draws, so repeats neither
        // move x nor shift the generator. Indices 9, 29, 49… copy unchanged; 19, 39… copy and set
        // number in row 5; 20, 40… copy that record again with number in row 0.
        if (i % 10 == 9 && !out.empty()) {
            out.push_back(std::make_shared<VOverstepAnalysis>(*out.back()));
            // Every other repeat has a third record that its row drops.
            if (i % 20 == 19)
                out.back()->SetNumberInRow(5);
            continue;
        }
        if (i % 20 == 0 && i > 0) {
            out.push_back(std::make_shared<VOverstepAnalysis>(*out.back()));
            out.back()->SetNumberInRow(0);
            continue;
        }
        // Each new deviation sits 5 to 104.75 past the previous one. A draw of 200 moves x from
        // 100000 to 100055, giving way coordinate (100, 55) and dpp 400220.
        x += 5 + static_cast<double>(random() % 400) / 4;
        VOverstepData d;
        d.coord = x;
        d.begin = x - static_cast<double>(random() % 20);
        d.end = x + static_cast<double>(random() % 20);
        d.wayCoord = VWayCoord(static_cast<int32_t>(x / 1000), static_cast<float>(std::fmod(x, 1000)));
        // Draws come in a fixed order, and the comment pick is drawn only when the draw before it
        // allows. Reordering these lines changes every later record for a given seed.
        d.type = kTypes[random() % std::size(kTypes)];
        d.degree = 1 + random() % 4;
        d.value = static_cast<double>(random() % 600) / 10;
        d.length = 1 + static_cast<double>(random() % 300) / 10;
        d.prkSpeeds = kSpeeds[random() % 3];
        if (random() % 4 == 0)
            d.restrictedSpeeds = VSpeeds(60, 40);
        if (random() % 8 == 0)
            d.tempSpeeds = VSpeeds(80, 60);
        if (random() % 3 == 0)
            d.comments.push_back(kComments[random() % std::size(kComments)]);
        if (random() % 5 == 0)
            d.prefixes.push_back(L"с");
        d.dpp = static_cast<int32_t>(x * 4);
        d.startDpp = static_cast<int32_t>(d.begin * 4);
        d.endDpp = static_cast<int32_t>(d.end * 4);
        d.side = static_cast<int32_t>(random() % 3) - 1;
        d.time = 40000 + x / 20;
        d.latitude = 55 + x / 1e6;
        d.longitude = 37 + x / 1e6;
        if (random() % 20 == 0) {
            d.excluded = true;
            d.exclusionReason = L"Не оценивается";
        }
        out.push_back(StoredDeviation(std::move(d)));
    }
    return out;
}

// Allocates n records of recordSize bytes and fills the payload word by word. With size 2 each
// word is cut to its low 16 bits; any other size stores 32-bit words at 4-byte steps. Returns
// false if allocation fails, otherwise what WriteDataBlock reports.
bool WriteFlagBlock(VBaseDataFile& file, int type, const std::vector<uint32_t>& words, int recordSize, int tag)
{
    VDataBlock block;
    const uint64_t n = words.size();
    if (!block.Allocate(type, VDataElementType::ULong, n * recordSize, n, recordSize, tag, false, false))
        return false;
    unsigned char* payload = block.GetWritablePayload();
    for (uint64_t i = 0; i < n; ++i) {
        if (recordSize == 2)
            vzt_bytes::StoreU16(payload + 2 * i, static_cast<uint16_t>(words[i]));
        else
            vzt_bytes::StoreU32(payload + 4 * i, words[i]);
    }
    return WriteDataBlock(block, file);
}

}  // namespace testing_support
