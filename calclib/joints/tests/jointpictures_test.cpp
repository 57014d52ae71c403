/*
 * Checks that AttachPictures gives each joint at most one picture per rail. Only pictures at the
 * joint's own point are taken, that point being the mean of its halves' indices. Channel 1 maps to
 * the left rail and channel 2 to the right; any other channel is ignored.
 */
#include <gtest/gtest.h>

#include "calclib/joints/complexjoint.h"
#include "vztlib/indexlist.h"

namespace jointpictures_test {

namespace {

// The coordinate is 0.1 m per index.
VJointSide Half(int64_t index)
{
    VJointSide side;
    side.index = index;
    side.gap = 3.0f;
    side.coord = index * 0.1;
    return side;
}

VPicture Picture(int32_t frame, int32_t channel, const wchar_t* name)
{
    VPicture p;
    p.frameIndex = frame;
    p.channel = channel;
    p.name = name;
    return p;
}

TEST(JointPictures, CameraPerRailAtJointPoint)
{
    VComplexJointList list;
    // Joint points: (100 + 104) / 2 = 102, and 500.
    list.Pair({Half(100), Half(500)}, {Half(104)});
    VPictureList pictures;
    pictures.Add(Picture(100, 1, L"left half only"));
    pictures.Add(Picture(102, 2, L"right"));
    // The left picture at frame 102 is added after the right one, so the order of the list does
    // not decide the rail.
    pictures.Add(Picture(102, 1, L"left"));
    pictures.Add(Picture(500, 3, L"other camera"));
    list.AttachPictures(pictures);
    const auto& j = list.GetJoints();
    ASSERT_EQ(j.size(), 2u);
    ASSERT_EQ(j[0].pictures.size(), 2u);
    EXPECT_EQ(j[0].pictures.at(-1).name, L"left");
    EXPECT_EQ(j[0].pictures.at(1).name, L"right");
    // The joint at 500 finds only a channel-3 picture, which maps to no rail.
    EXPECT_TRUE(j[1].pictures.empty());
}

} // namespace

}  // namespace jointpictures_test
