/*
 * Checks the fixed-size byte record behind a data set's description against records built by hand:
 * a new record, the table of field offsets, the bytes each setter writes, how texts are cut to
 * fit, and the rules of the way identification. Each expected record starts from NewBytes, gets
 * bytes patched in with Put and PutValue, and is then compared whole, so a setter that touches any
 * byte it should not fails the comparison.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "calclib/dataset/dataset.h"
#include "calclib/dataset/description.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace description_test {

namespace {

using Bytes = std::array<unsigned char, kDescriptionSize>;

// Copies only the text's bytes, with no terminating zero; the field still ends in zero because the
// record it patches starts all zero.
void Put(Bytes& b, size_t offset, const std::string& text)
{
    std::memcpy(b.data() + offset, text.data(), text.size());
}

// Writes the value's in-memory bytes, so the expected record follows the host byte order and the
// width of T.
template <class T>
void PutValue(Bytes& b, size_t offset, T value)
{
    std::memcpy(b.data() + offset, &value, sizeof(T));
}

// A new data set's record: all zero except a uint32_t of 20 at offset 861, the offset where the
// golden record below also puts the first member of the ride section.
Bytes NewBytes()
{
    Bytes b{};
    PutValue<uint32_t>(b, 861, 20);
    return b;
}

}  // namespace

TEST(Description, NewDataSetIsZeroButTheSectionSize)
{
    testing_support::ScopedOptions options;
    VDataSet ds;
    EXPECT_EQ(ds.GetDescription().GetBytes(), NewBytes());
    EXPECT_EQ(ds.GetSignFactor(), 0);
    EXPECT_EQ(ds.GetMovementDirection(), 0);
}

TEST(Description, FieldTableIsOrderedAndFitsTheRecord)
{
    uint32_t end = 0;
    for (size_t i = 0; i < kDescriptionFields.size(); ++i) {
        const VDescriptionFieldInfo& f = kDescriptionFields[i];
        // Each entry's enumerator must equal its index. Each offset must not fall before the end
        // of the previous field, so fields never overlap, though gaps between them are allowed.
        EXPECT_EQ(static_cast<size_t>(f.field), i) << f.name;
        EXPECT_GE(f.offset, end) << f.name;
        end = f.offset + f.width;
    }
    EXPECT_EQ(end, 992u);
    EXPECT_LE(end, kDescriptionSize);
}

// The setters of the ride assembly, one after the other, against the bytes
// written out by hand.
TEST(Description, SettersGiveTheGoldenRecord)
{
    VDataSet ds;
    ds.SetDataSourceText(L"Поездка 7");
    ds.SetCarNumberText(L"ВИК-1234");
    ds.SetRoadCode(L"17");
    ds.SetDirectionType(2);
    ds.SetTrailType(3);
    ds.SetCoordinateDirection(-1);
    ds.SetRideSection(VRideSection{20, VWayCoord(101, 5.5f), VWayCoord(103, 250.25f)});
    ASSERT_TRUE(ds.SetWayIdentification(L"15201", L"12Б", L"Москва - Тверь", L"Клин - Тверь"));

    Bytes expected = NewBytes();
    Put(expected, 57, "Поездка 7");
    Put(expected, 33, "ВИК-1234");
    Put(expected, 973, "17");
    // Bytes 989 to 991 each hold one small value; 990 and 991 take the direction type and trail
    // type set above.
    expected[989] = 1;
    expected[990] = 2;
    expected[991] = 3;
    // A coordinate direction of -1 is stored in one byte, as 0xFF in two's complement.
    expected[32] = 0xFF;
    PutValue<uint32_t>(expected, 861, 20);
    PutValue<int32_t>(expected, 865, 101);
    PutValue<float>(expected, 869, 5.5f);
    PutValue<int32_t>(expected, 873, 103);
    PutValue<float>(expected, 877, 250.25f);
    Put(expected, 941, "15201");
    Put(expected, 28, "12");  // "Б" takes two bytes: only whole letters fit the three
    Put(expected, 885, "12Б");
    Put(expected, 573, "Москва - Тверь");
    Put(expected, 317, "Клин - Тверь");
    EXPECT_EQ(ds.GetDescription().GetBytes(), expected);

    // TrackNumber reads back as the full "12Б", so it is not read from the three-byte copy.
    EXPECT_EQ(ds.GetDescription().GetText(VDescriptionField::TrackNumber), L"12Б");
    const VRideSection section = ds.GetDescription().GetRideSection();
    EXPECT_EQ(section.end, VWayCoord(103, 250.25f));
}

TEST(Description, TextsAreCutToWholeCharactersAndAZero)
{
    VDataSet ds;
    ds.SetCarNumberText(L"12345678901234567890");
    const Bytes& b = ds.GetDescription().GetBytes();
    // The car number field is 16 bytes at offset 33: twenty digits keep their first 15, and byte
    // 16 is the zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 33), 16), std::string("123456789012345\0", 16));

    // Ten two-byte letters: seven fit in 15 bytes, half of the eighth never.
    ds.SetCarNumberText(L"ААААААААББ");
    EXPECT_EQ(ds.GetDescription().GetText(VDescriptionField::CarNumber), L"ААААААА");
    // Seven letters fill bytes 0 to 13; byte 14, where the first half of the eighth would go,
    // stays zero.
    EXPECT_EQ(b[33 + 14], 0);
    // A shorter text leaves no tail of the longer one.
    ds.SetCarNumberText(L"7");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 33), 16), std::string("7\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));

    // The size counts the terminating zero, so a 4-byte field keeps at most 3 bytes of text:
    // "abcd" loses its d, and a size of 0 leaves nothing.
    EXPECT_EQ(CutUtf8ToField(L"abc", 4), "abc");
    EXPECT_EQ(CutUtf8ToField(L"abcd", 4), "abc");
    EXPECT_EQ(CutUtf8ToField(L"ab€", 6), "ab€");  // three bytes, just fits
    EXPECT_EQ(CutUtf8ToField(L"ab€", 5), "ab");
    EXPECT_EQ(CutUtf8ToField(L"x", 0), "");
}

TEST(Description, WayIdentificationNeedsBothCodes)
{
    struct Case {
        const wchar_t* direction;
        const wchar_t* track;
    } cases[] = {{L"", L"1"}, {L"15201", L""}, {L"", L""}};
    for (const Case& c : cases) {
        VDataSet ds;
        ds.GetDescription().SetText(VDescriptionField::StationCode, L"88");
        // A refused call must leave every byte as it was, including the station code set just
        // before.
        const Bytes before = ds.GetDescription().GetBytes();
        EXPECT_FALSE(ds.SetWayIdentification(c.direction, c.track, L"имя", L"участок"));
        EXPECT_EQ(ds.GetDescription().GetBytes(), before);
    }
    // With both, the station code goes and an empty name keeps the old one.
    VDataSet ds;
    ds.GetDescription().SetText(VDescriptionField::StationCode, L"88");
    ds.GetDescription().SetU32(VDescriptionField::StationNumericCode, 5);
    ds.GetDescription().SetText(VDescriptionField::DirectionName, L"старое");
    ASSERT_TRUE(ds.SetWayIdentification(L"1", L"2", L"", L""));
    EXPECT_FALSE(ds.GetDescription().HasText(VDescriptionField::StationCode));
    EXPECT_EQ(ds.GetDescription().GetU32(VDescriptionField::StationNumericCode), 0u);
    EXPECT_EQ(ds.GetDescription().GetText(VDescriptionField::DirectionName), L"старое");
}

TEST(Description, HeaderAddonSetters)
{
    testing_support::ScopedOptions options;
    VDataSet ds;
    ds.SetRideIds(L"machine", L"guid", L"fragment");
    ds.SetDfxPath(L"/data/ride.dfx");
    const VHeaderAddon& addon = ds.GetHeaderAddon();
    EXPECT_EQ(addon.Get(L"MACHINE_ID"), L"machine");
    EXPECT_EQ(addon.Get(L"SESSION_ID"), L"guid");
    EXPECT_EQ(addon.Get(L"RIDE_ID"), L"fragment");
    EXPECT_EQ(addon.Get(L"DFX_PATH"), L"/data/ride.dfx");
    // The ride ids and the file path alone do not mark the header addon changed.
    EXPECT_FALSE(ds.IsChanged(HEADER_ADDON));

    // The car description does mark it changed and loaded. It also feeds the getters for car
    // number, car code and vendor, besides the addon keys.
    ds.SetCarDescription(L"1234", L"№5", L"E-77", L"ОРБЕЛИСК", L"ЭРА", L"Иванов", L"Петров");
    EXPECT_TRUE(ds.IsChanged(HEADER_ADDON));
    EXPECT_TRUE(ds.IsLoaded(HEADER_ADDON));
    EXPECT_EQ(ds.GetCarNumber(), L"1234");
    EXPECT_EQ(ds.GetEkasuiCarCode(), L"E-77");
    EXPECT_EQ(addon.Get(L"VPS_NUMBER"), L"№5");
    EXPECT_EQ(addon.Get(L"VPS_VENDOR"), L"ОРБЕЛИСК");
    EXPECT_EQ(addon.Get(L"VPS_MODEL"), L"ЭРА");
    EXPECT_EQ(addon.Get(L"CHIEF"), L"Иванов");
    EXPECT_EQ(addon.Get(L"ACCOMPANIED"), L"Петров");
    EXPECT_EQ(ds.GetVendor(), L"ОРБЕЛИСК");

    ds.SetProgramVersion();
    EXPECT_FALSE(addon.Get(L"PROG_VERSION").empty());
}

}  // namespace description_test
