// The way-coordinate entry over rides made in memory: its ranges set
// before its values, re-ranged when the kilometre changes, and the
// coordinate it gives back.
#include <gtest/gtest.h>

#include <memory>

#include <wx/spinctrl.h>

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/testing/scopedoptions.h"
#include "uilib/testing/wxtestenv.h"
#include "uilib/waycoordinatedialog.h"

namespace waycoordinatedialog_window_test {

namespace {

// 2000 points a metre apart from the absolute coordinate 0, on kilometres
// from firstKm of `length` metres, the first beginning at `base`.
std::shared_ptr<VDataSet> Ride(int firstKm, double base, float length)
{
    std::shared_ptr<VDataSet> ride = testing_support::MakeSmallRide(2000, 1.0);
    ride->GetAprinfo() = testing_support::MakeWay(firstKm, 4, base, length);
    ride->GetAprinfo().isLoaded = true;
    return ride;
}

// The rides made here read the decoding options.
class RideDialog : public ::testing::Test {
protected:
    RideDialog() { VSingleton<VDetectOptions>::SetInitialized(); }
    testing_support::ScopedOptions options_;
};

void ChangeKm(VWayCoordinateDialog& dialog, int km)
{
    dialog.GetKmField()->SetValue(km);
    wxSpinEvent changed(wxEVT_SPINCTRL, VWayCoordinateDialog::ID_KM);
    changed.SetEventObject(dialog.GetKmField());
    changed.SetPosition(km);
    dialog.GetKmField()->ProcessWindowEvent(changed);
}

void Click(wxWindow* dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->ProcessWindowEvent(click);
}

TEST(WayCoordinateDialog, WithoutRideData)
{
    VWayCoordinateDialog dialog(wxtestenv::Frame(), VWayCoord(245, 450.7f), nullptr);
    EXPECT_EQ(dialog.GetTitle(), L"Координата");
    wxSpinCtrl* km = dialog.GetKmField();
    wxSpinCtrl* metre = dialog.GetMetreField();
    EXPECT_EQ(km->GetId(), 0);
    EXPECT_EQ(metre->GetId(), 1);
    EXPECT_EQ(km->GetMin(), 0);
    EXPECT_EQ(km->GetMax(), 10000);
    EXPECT_EQ(metre->GetMax(), 10000);
    EXPECT_EQ(km->GetValue(), 245);
    EXPECT_EQ(metre->GetValue(), 450);
    ChangeKm(dialog, 9000);
    EXPECT_EQ(metre->GetMax(), 10000) << "no re-ranging without ride data";
    metre->SetValue(9999);
    Click(&dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.GetCoordinate(), VWayCoord(9000, 9999.0f));
}

// The start 245 km 450.7 m shows as 245 and 450, inside the ride's ranges.
TEST_F(RideDialog, RideRanges)
{
    VWayCoordinateDialog dialog(wxtestenv::Frame(), VWayCoord(245, 450.7f), Ride(245, -450.7, 1000.0f));
    wxSpinCtrl* km = dialog.GetKmField();
    wxSpinCtrl* metre = dialog.GetMetreField();
    EXPECT_EQ(km->GetMin(), 245);
    EXPECT_EQ(km->GetMax(), 247);
    EXPECT_EQ(km->GetValue(), 245);
    EXPECT_EQ(metre->GetMin(), 0);
    EXPECT_EQ(metre->GetMax(), 1000);
    EXPECT_EQ(metre->GetValue(), 450);

    metre->SetRange(0, 5);
    ChangeKm(dialog, 246);
    EXPECT_EQ(metre->GetMax(), 1000);

    Click(&dialog, wxID_CANCEL);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(dialog.GetCoordinate(), VWayCoord(245, 450.7f));
}

// Falling kilometres of negative length: both ranges go in as (min, max).
TEST_F(RideDialog, FallingKilometres)
{
    VWayCoordinateDialog dialog(wxtestenv::Frame(), VWayCoord(50, 100.0f), Ride(50, -500, -1000.0f));
    EXPECT_EQ(dialog.GetKmField()->GetMin(), 48);
    EXPECT_EQ(dialog.GetKmField()->GetMax(), 50);
    EXPECT_LE(dialog.GetMetreField()->GetMin(), dialog.GetMetreField()->GetMax());
    EXPECT_EQ(dialog.GetMetreField()->GetMax() - dialog.GetMetreField()->GetMin(), 1000);
}

}  // namespace

}  // namespace waycoordinatedialog_window_test
