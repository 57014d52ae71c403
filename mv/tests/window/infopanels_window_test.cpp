// The value panels of a ride under the virtual display: the ride
// information panel in its three layouts, its check boxes reaching the
// running ride through the published settings and the side-track flag,
// the rows written only when their text changed; the measured-parameter
// panel's boxes and kept values; the a-priori panel's two lists.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "baselib/datatree.h"
#include "baselib/singleton.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/ridecontrol/positionanalyser.h"
#include "calclib/situation/ridestart.h"
#include "mv/aprinfopanel.h"
#include "mv/listctrl.h"
#include "mv/paraminfopanel.h"
#include "mv/rideinfopanel.h"
#include "uilib/screenbox.h"
#include "uilib/testing/wxtestenv.h"

namespace infopanels_window_test {

namespace {

// Fresh settings, published, and the side-track flag put back.
class InfoPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VSingleton<VMvConfig>::SetInitialized();
        sideTrack_ = GetSideTrackFlag().load();
        GetSideTrackFlag() = false;
    }
    void TearDown() override
    {
        for (wxWindow* window : made_)
            window->Destroy();
        GetSideTrackFlag() = sideTrack_;
    }
    template <class T>
    T* Made(T* window)
    {
        made_.push_back(window);
        window->SetSize(window->GetBestSize());
        window->Layout();
        return window;
    }
    static VMvConfig& Config() { return VSingleton<VMvConfig>::Instance(); }

    VSingleton<VMvConfig>::VScopedOverride config_;
    bool sideTrack_ = false;
    std::vector<wxWindow*> made_;
};

// Clicks the check box as the operator does: its state, then its event.
void Click(wxCheckBox& check)
{
    check.SetValue(!check.GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, check.GetId());
    event.SetEventObject(&check);
    event.SetInt(check.GetValue() ? 1 : 0);
    check.GetEventHandler()->ProcessEvent(event);
}

// The top of a box of the panel.
int Top(wxWindow& box, wxWindow& panel)
{
    EXPECT_EQ(box.GetParent(), &panel);
    return box.GetPosition().y;
}

std::wstring Field(const VScreenBox& box, std::size_t row) { return box.GetText(row); }

VMvRideInfo Record()
{
    VMvRideInfo info;
    info.wayCoord = VWayCoord(12, 345.0f);
    info.speed = 60.0f;
    info.corrected = true;
    info.orderSpeeds.SetSpeed(0, 120);
    info.orderSpeeds.SetSpeed(1, 80);
    info.widthNorm = 1520.0f;
    info.spalaType = 0;
    return info;
}

}  // namespace

// Layout 2 stands in one row, 0 and 1 in three; the boxes keep their
// titles, rows and field widths in every layout.
TEST_F(InfoPanelsTest, RideInfoLayouts)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        auto* panel = Made(new VMvRideInfoPanel(wxtestenv::Frame(), mode));
        EXPECT_EQ(panel->GetMode(), mode);
        std::vector<wxWindow*> boxes = {panel->GetPositionBox(), panel->GetCoordinateBox(), panel->GetNormsBox(),
                                        panel->GetSpeedsBox(), panel->GetCheck(kIdPrintingGeometry)->GetParent(),
                                        panel->GetCheck(kIdSideTrack)->GetParent()};
        std::set<int> tops;
        for (wxWindow* box : boxes)
            tops.insert(Top(*box, *panel));
        EXPECT_EQ(tops.size(), mode == 2 ? 1u : 3u);
        // The position box spans the three boxes below it (or beside it).
        const int positionWidth = panel->GetPositionBox()->GetSize().x;
        if (mode != 2) {
            EXPECT_GE(positionWidth, panel->GetSpeedsBox()->GetPosition().x + panel->GetSpeedsBox()->GetSize().x -
                                         panel->GetCoordinateBox()->GetPosition().x);
        }
        EXPECT_EQ(panel->GetPositionBox()->GetRowCount(), 3u);
        EXPECT_EQ(panel->GetPositionBox()->GetRow(0)->GetTextCtrl()->GetMinSize().x, 400);
        EXPECT_FALSE(panel->GetPositionBox()->GetRow(0)->GetTextCtrl()->HasFlag(wxTE_RIGHT));
        EXPECT_TRUE(panel->GetCoordinateBox()->GetRow(0)->GetTextCtrl()->HasFlag(wxTE_RIGHT));
        EXPECT_EQ(panel->GetCoordinateBox()->GetRow(0)->GetTextCtrl()->GetMinSize().x, 80);
        EXPECT_EQ(panel->GetNormsBox()->GetRow(2)->GetTextCtrl()->GetMinSize().x, 100);
        EXPECT_EQ(panel->GetSpeedsBox()->GetRow(1)->GetTextCtrl()->GetMinSize().x, 150);
        EXPECT_EQ(panel->GetCheck(kIdPrintingExtra2330)->GetLabel(), L"Диаграмма доп. параметров (ИСХ-2330)");
        EXPECT_EQ(panel->GetCheck(kIdSideTrack)->GetLabel(), L"Боковой путь");
        auto* printing = dynamic_cast<wxStaticBox*>(panel->GetCheck(kIdPrintingGeometry)->GetParent());
        ASSERT_NE(printing, nullptr);
        EXPECT_EQ(printing->GetLabel(), L"Печать ленты");
    }
}

// A click reaches the running ride at once: the settings and the snapshot
// the ride reads; "Боковой путь" the side-track flag. An update shows a
// setting changed elsewhere; closing the boxes unchecks the side track.
TEST_F(InfoPanelsTest, RideInfoCheckBoxesReachTheRide)
{
    Config().PrintingExtra = true;
    GetSideTrackFlag() = true;
    VSingleton<VMvConfig>::Publish();
    auto* panel = Made(new VMvRideInfoPanel(wxtestenv::Frame(), 1));
    // The boxes start with the settings and the flag, closed until a ride.
    EXPECT_FALSE(panel->GetCheck(kIdPrintingGeometry)->GetValue());
    EXPECT_TRUE(panel->GetCheck(kIdPrintingExtra)->GetValue());
    EXPECT_TRUE(panel->GetCheck(kIdSideTrack)->GetValue());
    panel->EnableChecks(false);
    EXPECT_FALSE(panel->AreChecksEnabled());
    EXPECT_FALSE(panel->GetCheck(kIdSideTrack)->GetValue());
    for (int id : {kIdPrintingGeometry, kIdPrintingExtra, kIdPrintingExtra2330, kIdSideTrack})
        EXPECT_FALSE(panel->GetCheck(id)->IsThisEnabled()) << id;
    GetSideTrackFlag() = false;

    panel->EnableChecks(true);
    EXPECT_TRUE(panel->AreChecksEnabled());
    const std::uint64_t generation = VSingleton<VMvConfig>::Generation();
    Click(*panel->GetCheck(kIdPrintingGeometry));
    EXPECT_TRUE(Config().PrintingGeometry);
    EXPECT_TRUE(VSingleton<VMvConfig>::Snapshot()->PrintingGeometry);
    EXPECT_GT(VSingleton<VMvConfig>::Generation(), generation);
    EXPECT_TRUE(ReadPublishedSheetPrinting().geometry);
    Click(*panel->GetCheck(kIdPrintingExtra));
    EXPECT_FALSE(VSingleton<VMvConfig>::Snapshot()->PrintingExtra);
    Click(*panel->GetCheck(kIdPrintingExtra2330));
    EXPECT_TRUE(ReadPublishedSheetPrinting().extra2230);
    Click(*panel->GetCheck(kIdSideTrack));
    EXPECT_TRUE(GetSideTrackFlag().load());
    Click(*panel->GetCheck(kIdSideTrack));
    EXPECT_FALSE(GetSideTrackFlag().load());

    // Changed elsewhere (the start-of-ride dialog): the next update shows it.
    Config().PrintingGeometry = false;
    GetSideTrackFlag() = true;
    panel->UpdateRideInfo(Record());
    EXPECT_FALSE(panel->GetCheck(kIdPrintingGeometry)->GetValue());
    EXPECT_TRUE(panel->GetCheck(kIdSideTrack)->GetValue());
    panel->EnableChecks(false);
    EXPECT_FALSE(panel->GetCheck(kIdSideTrack)->GetValue());
}

TEST_F(InfoPanelsTest, RideInfoRowsAreWrittenOnlyWhenTheirTextChanged)
{
    auto* panel = Made(new VMvRideInfoPanel(wxtestenv::Frame(), 0));
    VMvRideInfo info = Record();
    info.corrected = false;
    info.tempSpeeds.SetSpeed(4, 200);
    panel->UpdateRideInfo(info);
    const VScreenBox& coordinate = *panel->GetCoordinateBox();
    EXPECT_EQ(Field(coordinate, 0), L"12*");
    EXPECT_EQ(Field(coordinate, 1), L"345*");
    EXPECT_EQ(Field(coordinate, 2), L"60.0");
    EXPECT_EQ(Field(*panel->GetSpeedsBox(), 0), L"120/80");
    EXPECT_EQ(Field(*panel->GetSpeedsBox(), 1), L"");
    EXPECT_EQ(Field(*panel->GetNormsBox(), 2), L"ж/б");

    // A text put behind the panel's back stays while the record's text for
    // that row does not change; a changed row is written.
    panel->GetCoordinateBox()->GetRow(0)->GetTextCtrl()->ChangeValue(L"x");
    panel->GetCoordinateBox()->GetRow(2)->GetTextCtrl()->ChangeValue(L"x");
    info.speed = 61.0f;
    panel->UpdateRideInfo(info);
    EXPECT_EQ(Field(coordinate, 0), L"x");
    EXPECT_EQ(Field(coordinate, 2), L"61.0");
    info.corrected = true;
    panel->UpdateRideInfo(info);
    EXPECT_EQ(Field(coordinate, 0), L"12");
    EXPECT_EQ(Field(coordinate, 1), L"345");

    VPositionInfo position;
    position.dirCode = L"27001";
    position.wayName = L"2";
    position.dirName = L"Москва - Тверь";
    position.stationText = L"Химки";
    position.pchText = L"ПЧ-3";
    position.pchName = L"Московская";
    panel->UpdatePosition(position);
    EXPECT_EQ(Field(*panel->GetPositionBox(), 0), L"27001-2 (Москва - Тверь)");
    EXPECT_EQ(Field(*panel->GetPositionBox(), 1), L"Химки");
    EXPECT_EQ(Field(*panel->GetPositionBox(), 2), L"ПЧ-3 (Московская)");

    // Cleared, the same record is written again.
    panel->Clear();
    for (VScreenBox* box : {panel->GetPositionBox(), panel->GetCoordinateBox(), panel->GetNormsBox()})
        EXPECT_EQ(Field(*box, 0), L"");
    panel->UpdateRideInfo(info);
    panel->UpdatePosition(position);
    EXPECT_EQ(Field(coordinate, 0), L"12");
    EXPECT_EQ(Field(*panel->GetPositionBox(), 1), L"Химки");
}

// The twenty-four boxes with their rows; an unmeasured gap and rail length
// keep the values shown before; a row written only when it changed.
TEST_F(InfoPanelsTest, ParamPanelKeepsUnmeasuredValues)
{
    auto* panel = Made(new VMvParamInfoPanel(wxtestenv::Frame()));
    ASSERT_EQ(panel->GetBoxes().size(), 24u);
    VScreenBox* gaps = panel->FindBox(L"Зазор опт.");
    VScreenBox* lengths = panel->FindBox(L"Длина рельса");
    VScreenBox* attitude = panel->FindBox(L"Крен/Тангаж");
    VScreenBox* steps = panel->FindBox(L"Ступенька");
    ASSERT_TRUE(gaps && lengths && attitude && steps);
    EXPECT_EQ(steps->GetRowCount(), 4u);
    EXPECT_EQ(steps->GetGrid()->GetCols(), 2);
    EXPECT_EQ(panel->FindBox(L"Короткие неровности")->GetRowCount(), 6u);
    EXPECT_EQ(panel->FindBox(L"ДПП")->GetRow(0)->GetTextCtrl()->GetMinSize().x, 80);
    // The profile boxes stand in their own frame.
    auto* frame = dynamic_cast<wxStaticBox*>(steps->GetParent());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetLabel(), L"Полный профиль рельса");
    EXPECT_EQ(panel->FindBox(L"Просадки")->GetParent(), panel);

    VMvRideInfo info = Record();
    info.zazorLeft = 12.4f;
    info.zazorRight = 0.0f;
    info.railLenLeft = 24.96f;
    info.gyrKren = 0.12345f;
    info.dpp = 4000000000u;
    panel->Update(info);
    EXPECT_EQ(Field(*gaps, 0), L"12");
    EXPECT_EQ(Field(*gaps, 1), L"0");
    EXPECT_EQ(Field(*lengths, 0), L"25.0");
    EXPECT_EQ(Field(*lengths, 1), L"");
    EXPECT_EQ(Field(*attitude, 0), L"0.123");
    EXPECT_EQ(Field(*panel->FindBox(L"ДПП"), 0), L"4000000000");
    EXPECT_EQ(Field(*steps, 0), L"");

    info.zazorLeft = -1.0f;
    info.railLenLeft = 0.0f;
    info.gyrKren = -2.0f;
    attitude->GetRow(1)->GetTextCtrl()->ChangeValue(L"x");  // tangage unchanged: not written
    panel->Update(info);
    EXPECT_EQ(Field(*gaps, 0), L"12");
    EXPECT_EQ(Field(*lengths, 0), L"25.0");
    EXPECT_EQ(Field(*attitude, 0), L"-2.000");
    EXPECT_EQ(Field(*attitude, 1), L"x");

    panel->Clear();
    EXPECT_EQ(Field(*gaps, 0), L"");
    EXPECT_EQ(Field(*attitude, 1), L"");
    panel->Update(info);
    EXPECT_EQ(Field(*attitude, 1), L"0.000");
    EXPECT_EQ(Field(*gaps, 0), L"");
}

// The objects' and marks' frames share the width 3 : 2, or 1 : 1 when
// balanced; rows are the text, the kilometre, the metres.
TEST_F(InfoPanelsTest, AprPanelListsShareTheWidthAndTakeRows)
{
    for (bool balanced : {false, true}) {
        SCOPED_TRACE(balanced);
        auto* panel = new VMvAprInfoPanel(wxtestenv::Frame(), balanced);
        made_.push_back(panel);
        panel->SetSize(1500, 300);
        panel->Layout();
        const double objects = panel->GetObjectList()->GetParent()->GetSize().x;
        const double marks = panel->GetMarkList()->GetParent()->GetSize().x;
        EXPECT_NEAR(objects / marks, balanced ? 1.0 : 1.5, 0.05);
        EXPECT_EQ(panel->GetObjectList()->GetParent()->GetLabel(), L"Априорная информация");
        EXPECT_EQ(panel->GetMarkList()->GetParent()->GetLabel(), L"Метки оператора");
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
        ASSERT_TRUE(panel->GetMarkList()->GetColumn(0, column));
        EXPECT_EQ(column.GetText(), L"метка");
        EXPECT_EQ(column.GetWidth(), 250);
        ASSERT_TRUE(panel->GetObjectList()->GetColumn(2, column));
        EXPECT_EQ(column.GetText(), L"м");
        EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_RIGHT);
        EXPECT_GE(panel->GetObjectList()->GetMinSize().x, 400);

        panel->AddObject(L"мост", VWayCoord(3, 299.6f));
        panel->AddObject(L"станция", VWayCoord(3, 900.0f));
        panel->AddSeparators();
        panel->AddMark(L"метка", VWayCoord(4, 10.0f));
        ASSERT_EQ(panel->GetObjectList()->GetRowCount(), 3u);
        EXPECT_EQ(panel->GetObjectList()->GetRow(0), (std::vector<std::wstring>{L"мост", L"3", L"300"}));
        EXPECT_EQ(panel->GetObjectList()->GetRowData(0).itemValue, 3);
        EXPECT_EQ(panel->GetObjectList()->GetRowData(1).backKind, panel->GetObjectList()->GetRowData(0).backKind);
        EXPECT_EQ(panel->GetObjectList()->GetRow(2).at(0), L"-----");
        ASSERT_EQ(panel->GetMarkList()->GetRowCount(), 2u);
        EXPECT_EQ(panel->GetMarkList()->GetRow(1), (std::vector<std::wstring>{L"метка", L"4", L"10"}));
        panel->Clear();
        EXPECT_EQ(panel->GetObjectList()->GetRowCount(), 0u);
        EXPECT_EQ(panel->GetMarkList()->GetRowCount(), 0u);
    }
}

}  // namespace infopanels_window_test
