// The older binary a-priori form inside the a-priori block, read through
// the block's version dispatch.
#include <gtest/gtest.h>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/oldformatwriter.h"
#include "vztlib/datablock.h"

namespace oldformat_block_test {

using testing_support::FillOldFormatBlock;

namespace {

VTime RideDate()
{
    VTime t = VTime::Zero();
    t.year = 2019;
    t.month = 7;
    t.day = 14;
    t.hour = 9;
    t.minute = 30;
    return t;
}

}  // namespace

TEST(OldFormatBlock, Version2InTheAprioriBlock)
{
    VDataBlock block;
    FillOldFormatBlock(block, testing_support::MakeFullOldV2().Bytes(), 10);
    VAprinfo aprinfo(1);
    aprinfo.speedStatus = 1;
    ASSERT_TRUE(aprinfo.LoadFromBlock(block, RideDate()));
    EXPECT_TRUE(aprinfo.isLoaded);
    EXPECT_EQ(aprinfo.message, L"");
    EXPECT_EQ(aprinfo.speedStatus, 3);
    EXPECT_EQ(aprinfo.dateRide, RideDate());
    EXPECT_EQ(aprinfo.kmList.Size(), 2u);
    // The defaults step filled what the payload left empty.
    EXPECT_TRUE(aprinfo.speedExpList.isDefault);
    EXPECT_EQ(aprinfo.speedExpList.Size(), 1u);
    EXPECT_FALSE(aprinfo.speedList.isDefault);
}

TEST(OldFormatBlock, Version1InTheAprioriBlock)
{
    VDataBlock block;
    FillOldFormatBlock(block, testing_support::MakeFullOldV1().Bytes(), 10);
    VAprinfo aprinfo(1);
    ASSERT_TRUE(aprinfo.LoadFromBlock(block, RideDate()));
    EXPECT_TRUE(aprinfo.isLoaded);
    EXPECT_EQ(aprinfo.speedStatus, 3);
    EXPECT_EQ(aprinfo.dateRide, RideDate());
    EXPECT_EQ(aprinfo.kmList.Size(), 3u);

    // A damaged one stays unloaded with the reader's message and what it read.
    const std::string full = testing_support::MakeFullOldV1().Bytes();
    VDataBlock cut;
    FillOldFormatBlock(cut, full.substr(0, full.size() - 10), 10);
    VAprinfo damaged(1);
    EXPECT_FALSE(damaged.LoadFromBlock(cut, RideDate()));
    EXPECT_FALSE(damaged.isLoaded);
    EXPECT_EQ(damaged.message, L"Неожиданный конец блока");
    EXPECT_EQ(damaged.kmList.Size(), 3u);
}

}  // namespace oldformat_block_test
