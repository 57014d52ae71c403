/*
 * Checks the three parts of the measurement frame contract. A frame is built only from a whole
 * buffer of exactly kSize bytes. The field table pins the offset, type and first version of chosen
 * fields, keeps names unique and ends exactly at the frame's end. The typed accessors read packed
 * little-endian values written through VFrameBuilder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "calclib/intake/measurementframe.h"
#include "calclib/intake/testing/framebuilder.h"

namespace measurementframe_test {

namespace {

using testing_support::VFrameBuilder;

TEST(MeasurementFrameTest, OnlyAWholeBufferMakesAFrame)
{
    // The buffer is one byte longer than a frame so every size tried, 513 included, can be read
    // from it, and the 0xAB fill makes the frame's last byte checkable.
    std::vector<std::uint8_t> bytes(VMeasurementFrame::kSize + 1, 0xAB);
    std::wstring error;
    // Each rejected size must be named in the error text, followed by the word for bytes.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{511}, std::size_t{513}}) {
        error.clear();
        EXPECT_FALSE(VMeasurementFrame::FromBuffer(bytes.data(), size, error)) << size;
        EXPECT_NE(error.find(std::to_wstring(size) + L" байт"), std::wstring::npos) << size;
    }
    // A null pointer is rejected even with the right size.
    EXPECT_FALSE(VMeasurementFrame::FromBuffer(nullptr, VMeasurementFrame::kSize, error));

    error.clear();
    auto frame = VMeasurementFrame::FromBuffer(bytes.data(), VMeasurementFrame::kSize, error);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(error.empty());
    // The frame keeps the buffer's last byte too, at index 511.
    EXPECT_EQ(frame->Data()[511], 0xAB);
}

TEST(MeasurementFrameTest, FieldTablePinsTheLayout)
{
    struct Pin {
        const wchar_t* name;
        std::uint16_t offset;
        VFrameFieldType type;
        int fromVersion;
    };
    // Offsets such as speed's F32 at 61 or corrupt2's U16 at 125 are not aligned, so the layout is
    // packed. fromVersion is a version number, kFrameAllVersions, or kFrameNeverRead for a field
    // nothing reads.
    const Pin pins[] = {
        {L"absCoord", 0, VFrameFieldType::F64, kFrameAllVersions},
        {L"corrPPR", 38, VFrameFieldType::U16, 7},
        {L"buttons", 60, VFrameFieldType::U8, kFrameAllVersions},
        {L"speed", 61, VFrameFieldType::F32, kFrameAllVersions},
        {L"corrupt2", 125, VFrameFieldType::U16, kFrameAllVersions},
        {L"buttons2", 127, VFrameFieldType::U8, kFrameAllVersions},
        {L"wayStep", 136, VFrameFieldType::F32, kFrameAllVersions},
        {L"accZRight", 312, VFrameFieldType::F32, 9},
        {L"railLenLeft", 384, VFrameFieldType::F32, 8},
        {L"gpsStat", 400, VFrameFieldType::U16, kFrameAllVersions},
        {L"mzRight", 434, VFrameFieldType::F32, kFrameAllVersions},
        {L"mzLeft", 438, VFrameFieldType::F32, kFrameAllVersions},
        {L"raSysCoord", 482, VFrameFieldType::U32, 9},
        {L"version", 504, VFrameFieldType::U16, kFrameAllVersions},
        {L"pprWearExtRight", 506, VFrameFieldType::F32, 4},
        {L"timeHigh", 510, VFrameFieldType::U16, 4},
        {L"notUsed1", 304, VFrameFieldType::U32, kFrameNeverRead},
    };
    for (const Pin& pin : pins) {
        const VFrameField* f = FindFrameField(pin.name);
        ASSERT_NE(f, nullptr) << pin.name;
        EXPECT_EQ(f->offset, pin.offset) << pin.name;
        EXPECT_EQ(f->type, pin.type) << pin.name;
        EXPECT_EQ(f->fromVersion, pin.fromVersion) << pin.name;
    }
    // Lookup is by exact name: a prefix, a longer name or the empty string finds nothing.
    for (const wchar_t* missing : {L"nosuchfield", L"", L"absCoor", L"absCoordX", L"zzz"})
        EXPECT_EQ(FindFrameField(missing), nullptr) << missing;

    // Names unique, the last field ends the frame, and only the four fields
    // without a dump column are marked so.
    std::set<std::wstring_view> names;
    std::set<std::wstring_view> noColumn;
    for (const VFrameField& f : GetFrameFields()) {
        EXPECT_TRUE(names.insert(f.name).second) << std::wstring(f.name);
        // FindFrameField must return the table's own entry, not an equal copy.
        EXPECT_EQ(FindFrameField(f.name), &f) << std::wstring(f.name);
        if (!f.column)
            noColumn.insert(f.name);
    }
    EXPECT_EQ(noColumn, (std::set<std::wstring_view>{L"bkLeft", L"bkRight", L"rkvLeft", L"rkvRight"}));
    const VFrameField& last = GetFrameFields().back();
    // The last field's offset plus its size equals kSize, so the table reaches the frame's end.
    EXPECT_EQ(last.offset + FrameFieldSize(last.type), VMeasurementFrame::kSize);
}

TEST(MeasurementFrameTest, AccessorsReadUnalignedLittleEndianFields)
{
    VFrameBuilder b;
    // Version(9, true) sets the version number and its flag in the one U16 word.
    b.Set(L"speed", -42.5).Set(L"kurs", 1.25).Set(L"corrupt2", 0xBEEF).Set(L"buttons2", 0x81).Version(9, true);
    const VMeasurementFrame& f = b.Frame();
    EXPECT_EQ(f.speed(), -42.5f);
    EXPECT_EQ(f.kurs(), 1.25f);
    EXPECT_EQ(f.corrupt2(), 0xBEEF);
    // 0xBEEF is stored low byte first: 0xEF at 125, then 0xBE at 126.
    EXPECT_EQ(f.Data()[125], 0xEF);  // little-endian
    EXPECT_EQ(f.Data()[126], 0xBE);
    EXPECT_EQ(f.buttons2(), 0x81);
    // The raw word 0x8009 holds the flag in bit 15 above version 9 in the low bits.
    EXPECT_EQ(f.version(), 0x8009);
    EXPECT_EQ(f.GetVersion(), 9);
    EXPECT_TRUE(f.GetVersionFlag());
    // The builder throws for a name that is not in the field table.
    EXPECT_THROW(b.Set(L"nosuchfield", 1), std::invalid_argument);
}

}  // namespace

}  // namespace measurementframe_test
