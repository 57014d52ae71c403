/*
 * Tests that detect options written as a text block into a data file read back intact, and that a
 * missing block or a closed file leaves the values untouched and sets the load status.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "baselib/testing/tempdir.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace datafile_test {

using testing_support::TempDir;

namespace {

// Tag the block is written under and looked up by.
constexpr int kOptionsBlock = 221;

// The decoding modes go into a ride's data file as a text block: the UTF-8
// text and a zero byte, element type char, tag 1.
bool WriteOptionsBlock(VBaseDataFile& file, const VOptionSet& set, bool compressed)
{
    std::ostringstream out;
    set.WriteStream(out);
    const std::string text = out.str();
    VDataBlock block;
    // The element count and size of text.size() + 1 include the terminating zero copied below.
    if (!block.Allocate(kOptionsBlock, VDataElementType::Char, text.size() + 1, text.size() + 1, 1, 1, false,
                        compressed))
        return false;
    std::memcpy(block.GetWritablePayload(), text.c_str(), text.size() + 1);
    return WriteDataBlock(block, file);
}

}  // namespace

TEST(OptionsInDataFile, RoundTripThroughBlock221)
{
    TempDir dir;
    VDetectOptions recorded;
    recorded.GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    // A value that itself holds " = " checks that an "=" inside a value survives the round trip.
    recorded.GetOption(L"VPS").SetValue(L"ЗАЛВИР-05 = вагон");
    recorded.GetOption(L"EXPRESS_WIDEN_THRESHOLD").SetValue(L"1550.5");
    recorded.GetOption(L"CHIEF").SetValue(L"");

    for (bool compressed : {false, true}) {
        const std::wstring path = dir.wfile(compressed ? L"c.vzt" : L"u.vzt");
        {
            VBaseDataFile file;
            file.Open(path, VBaseDataFile::Create);
            ASSERT_TRUE(WriteOptionsBlock(file, recorded, compressed));
        }
        VBaseDataFile file;
        file.Open(path, VBaseDataFile::ReadOnly);
        VDetectOptions ride;
        // A non-empty CHIEF beforehand shows that the empty value from the block overwrites it.
        ride.GetOption(L"CHIEF").SetValue(L"someone");
        // Cleared so the status checked below comes only from this read.
        ride.ResetLoadStatus();
        ASSERT_TRUE(ride.ReadFromDataFile(file, kOptionsBlock));
        EXPECT_EQ(ride.GetLoadStatus(), L"");
        // Reading from a data file does not set the set's path.
        EXPECT_EQ(ride.GetPath(), L"");
        for (size_t i = 0; i < recorded.GetOptionCount(); ++i)
            EXPECT_EQ(ride.GetOptionAt(i).GetValue(), recorded.GetOptionAt(i).GetValue()) << i;
        EXPECT_TRUE(ride.IsInstructionCP617());
        EXPECT_EQ(ride.GetExpressWidenThreshold(), 1550.5f);
    }
}

TEST(OptionsInDataFile, MissingBlockOrClosedFileKeepsValues)
{
    TempDir dir;
    VBaseDataFile file;
    file.Open(dir.wfile(L"empty.vzt"), VBaseDataFile::Create);

    VDetectOptions ride;
    ride.GetOption(L"VPS").SetValue(L"kept");
    ride.ResetLoadStatus();
    // With the file open but no block 221, the read fails, reports the missing block and changes
    // no value.
    EXPECT_FALSE(ride.ReadFromDataFile(file, kOptionsBlock));
    EXPECT_EQ(ride.GetLoadStatus(), L"Отсутствует блок данных в файле");
    EXPECT_EQ(ride.GetOption(L"VPS").GetValue(), L"kept");

    file.Close();
    EXPECT_FALSE(ride.ReadFromDataFile(file, kOptionsBlock));
    EXPECT_EQ(ride.GetLoadStatus(), L"Файл данных не загружен");
    EXPECT_EQ(ride.GetOption(L"VPS").GetValue(), L"kept");
}

}  // namespace datafile_test
