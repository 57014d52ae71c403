#pragma once

// Payloads of the older binary a-priori form for tests, which the program
// itself never writes: "APRINFO " and the version, then what the calls
// append, little-endian, field by field. Version-1 records follow the
// layouts of their codes; version-2 records are the record classes' own
// binary forms behind the sub-block heads.
//
// Every count, size and length field the writer puts down is remembered
// (CountFields), so that a test can set each in turn to a hostile value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "baselib/speeds.h"
#include "baselib/vtime.h"
#include "calclib/aprinfo/aprinforecords.h"

class VDataBlock;

namespace testing_support {

// Version-1 header fields; texts are written as their bytes.
struct VOldV1Header {
    double absCoordBase = 0.0;
    double absCoordEnd = 0.0;
    int32_t dirNumber = 0;
    std::string dirName;
    VWayRange section{};
    std::string shortWayName;
    std::string longWayName;
    VTime dateComp = VTime::Zero();
    std::string dirCodeText;
};

// A label of a curve: coordinate and value.
using VOldLabel = std::pair<double, float>;

class VOldAprinfoWriter {
public:
    explicit VOldAprinfoWriter(uint32_t version);

    const std::string& Bytes() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }
    // Offsets of the u32/i32 count, size and length fields written so far.
    const std::vector<size_t>& CountFields() const { return counts_; }

    // ------------------------------------------------------------ fields
    VOldAprinfoWriter& U8(uint8_t v);
    VOldAprinfoWriter& I32(int32_t v);
    VOldAprinfoWriter& U32(uint32_t v);
    VOldAprinfoWriter& F32(float v);
    VOldAprinfoWriter& F64(double v);
    VOldAprinfoWriter& Raw(const std::string& bytes);
    VOldAprinfoWriter& Zeros(size_t n);
    // A count, size or length field (remembered).
    VOldAprinfoWriter& Count(uint32_t v);
    // The bytes of a text in a field of width bytes: cut at width, the rest zero.
    VOldAprinfoWriter& Text(const std::string& bytes, size_t width);
    VOldAprinfoWriter& RawTime(const VTime& time);
    VOldAprinfoWriter& Section(const VWayRange& section);
    VOldAprinfoWriter& PackedSpeeds(const VSpeeds& speeds);

    // --------------------------------------------------------- version 1
    // The 244 header bytes after the version; the data then start at 256.
    VOldAprinfoWriter& V1Header(const VOldV1Header& header);
    // A sub-block head: the code and the count (no count for 255).
    VOldAprinfoWriter& V1Code(uint32_t code, int32_t count);
    VOldAprinfoWriter& V1End();
    // Codes 100 and 129: the 4 skipped bytes, then the records.
    VOldAprinfoWriter& V1Kms(uint32_t code, const std::vector<VAprinfoKmRecord>& kms);
    // Base and end of a speed record; the speed set follows in the code's form.
    VOldAprinfoWriter& V1SpeedRange(double base, double end);
    // The value record (also the sleeper record).
    VOldAprinfoWriter& V1Value(double base, double end, int32_t value);
    // Codes 105, 128, 140; pchCode is the number of the record.
    VOldAprinfoWriter& V1Dist(uint32_t code, double base, double end, int32_t pchCode, int32_t nodCode,
                              const std::string& pchName, const std::string& nodName);
    // Codes 107 and 127: names of one length n, each cut or padded to it.
    VOldAprinfoWriter& V1Station(uint32_t code, double base, double end, bool isThere, int32_t stationCode, double axis,
                                 const std::string& name, const std::string& nameReverse, int32_t n);
    // Codes 108 and 139.
    VOldAprinfoWriter& V1Switch(uint32_t code, double base, double end, int32_t dir, double o, double x,
                                const std::string& num, const std::string& crossMark);
    // Codes 109 and 124: entries of a plan and a level label each; widths for 124.
    VOldAprinfoWriter& V1CombinedCurve(uint32_t code, double base, double end, bool isThere,
                                       const std::vector<std::pair<VOldLabel, VOldLabel>>& entries,
                                       const std::vector<int32_t>& widths = {});
    // Codes 131 and 132, with the orientation as stored.
    VOldAprinfoWriter& V1PlanCurve(const VAprinfoPlanCurve& curve, int32_t orientation);
    // Codes 133 and 134.
    VOldAprinfoWriter& V1LevelCurve(const VAprinfoLevelCurve& curve);
    VOldAprinfoWriter& V1ProfLabel(double coord, float value);
    VOldAprinfoWriter& V1Route(double base, double end);
    // Codes 114 to 117.
    VOldAprinfoWriter& V1Wob(const VAprinfoWobRecord& record, bool withLimits);
    VOldAprinfoWriter& V1Testrun(const VAprinfoTestrunRecord& record);
    // Code 138 with its count and 256 bytes of text.
    VOldAprinfoWriter& V1Mode(const std::string& text);

    // --------------------------------------------------------- version 2
    // The direction header (texts dirCode, dirName, wayName, mode) or the
    // station header (stCode, stName, parkName, wayName, mode).
    VOldAprinfoWriter& V2Header(uint32_t type, double base, double end, const VWayRange& section, const VTime& date,
                                const std::vector<std::wstring>& texts);
    VOldAprinfoWriter& V2Head(uint32_t type, uint32_t count, uint32_t size);
    // One record in its class's binary form.
    VOldAprinfoWriter& V2Record(const VAprinfoObjectBasis& record);
    // A sub-block of the records with its true count and size.
    template <class T>
    VOldAprinfoWriter& V2List(uint32_t type, const std::vector<T>& records)
    {
        uint64_t size = 0;
        for (const T& r : records)
            size += r.GetSize();
        V2Head(type, static_cast<uint32_t>(records.size()), static_cast<uint32_t>(size));
        for (const T& r : records)
            V2Record(r);
        return *this;
    }
    VOldAprinfoWriter& V2End();

private:
    std::string bytes_;
    std::vector<size_t> counts_;
};

// The payload (not empty) as the unpacked payload of an a-priori block, without
// the data-tree mark.
void FillOldFormatBlock(VDataBlock& block, const std::string& payload, int typeCode = 10);

// A version-1 payload holding every code of its table, and a version-2
// payload holding both headers and every type of its table with records
// (each with its end marker); the remembered count fields with them.
VOldAprinfoWriter MakeFullOldV1();
VOldAprinfoWriter MakeFullOldV2();

}  // namespace testing_support
