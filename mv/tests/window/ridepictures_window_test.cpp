// Camera pictures from the main window's lists: the rows lead to their own
// records across separators, the window goes on while the cameras answer,
// and the viewer is opened with what the cameras gave.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/timer.h>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/options/calcoptions.h"
#include "calclib/chain/testing/fakepprserver.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/ridecontrol/imagesource.h"
#include "calclib/ridecontrol/testing/fakecameraserver.h"
#include "mv/mainframe.h"
#include "mv/imageviewer.h"
#include "mv/ovrlist.h"
#include "mv/ridepictures.h"
#include "mv/tests/window/mainwindowfixture.h"
#include "mv/zazorlist.h"
#include "uilib/testing/dialogdriver.h"
#include "uilib/testing/wxtestenv.h"

namespace ridepictures_window_test {

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using mainwindowfixture::MainWindowFixture;

// Builds a grade-4 deviation whose dpp is also the metre of its way coordinate on km 3; the tests
// expect the camera frame asked for a deviation row to equal this dpp, for example 200 for the
// second deviation.
std::shared_ptr<VBasicOverstep> Deviation(int32_t dpp)
{
    VOverstepData data;
    data.dpp = dpp;
    data.degree = 4;
    data.wayCoord = VWayCoord(3, static_cast<float>(dpp));
    data.moveDirection = 1;
    data.carOrientation = 1;
    return std::make_shared<VBasicOverstep>(std::move(data));
}

// Encodes a blank 40 by 30 image as PNG bytes in memory, so the real viewer has a decodable
// picture; the PNG handler is added only when none is registered, so repeated calls add no second
// handler.
std::string Png()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(40, 30);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    // The string is sized to the stream's length first, and then the encoded bytes are copied into
    // it.
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The way coordinate's metre is the coordinate minus 1000 on km 1, so 1500.0 gives "1 км 500 м"
// and 1234.5 gives 234.5 m, shown as 235 m; counter is the camera frame the tests expect to be
// asked for, and direction 0 is the case logged as having no direction.
VZazorRecord GapRecord(int32_t side, float gap, double coordinate, uint32_t counter, int32_t direction = 1)
{
    VZazorRecord r;
    r.side = side;
    r.gap = gap;
    r.coordinate = coordinate;
    r.counter = counter;
    r.wayCoord = VWayCoord(1, static_cast<float>(coordinate - 1000.0));
    r.direction = direction;
    r.orientation = 1;
    return r;
}

// Acts as the operator's activation: it selects the row, then sends the activated event through
// the list's own handler; a negative row changes no selection and sends index -1.
void Activate(wxListCtrl& list, long row)
{
    if (row >= 0)
        list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list.GetId());
    event.SetEventObject(&list);
    event.m_itemIndex = row;
    list.GetEventHandler()->ProcessEvent(event);
}

// The main window with both cameras and the rail-profile server on
// loopback, and the viewers' opener of every list recording what it would
// show.
class RidePictures : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, because Open below needs the frame it prepares.
        MainWindowFixture::SetUp();
        // The window reads the option files when it opens: the servers are
        // set after.
        Open();
        // Only the camera and rail-profile options are changed here, after Open, so the window has
        // already read its option files and these values must be picked up when a picture is asked
        // for.
        PointCamerasAt(VSingleton<VCalcOptions>::Instance(), left_, right_);
        SetCalcOption(L"PPR_SERVER_ADDRESS", L"127.0.0.1");
        SetCalcOption(L"PPR_SERVER_PORT", std::to_wstring(ppr_.GetPort()));
        // Each list's opener only records the view it is handed, so the tests can inspect views_
        // in order instead of showing a dialog.
        const auto record = [this](const VPictureView& view) { views_.push_back(view); };
        // Up to four deviation lists may exist; any missing ones are skipped.
        for (int i = 0; i < 4; ++i)
            if (frame_->GetOvrList(i))
                frame_->GetOvrList(i)->GetPictures().SetOpener(record);
        // A failed assertion here ends SetUp before the gap list's opener is set.
        ASSERT_NE(frame_->GetZazorList(), nullptr);
        frame_->GetZazorList()->GetPictures().SetOpener(record);
    }

    // Runs the event loop until at least count views are recorded, and returns false if that has
    // not happened within 30 s.
    bool WaitForView(std::size_t count) { return wxtestenv::PumpUntil([&] { return views_.size() >= count; }, 30s); }

    FakeCameraServer left_, right_;
    FakePprServer ppr_;
    // The views in the order the lists opened them.
    std::vector<VPictureView> views_;
};

// Below a separator a row's pictures are those of its own deviation; a
// separator's row has none.
TEST_F(RidePictures, DeviationRowsLeadToTheirOwnDeviation)
{
    VMvOvrList* list = frame_->GetOvrList(0);
    ASSERT_NE(list, nullptr);
    const auto first = Deviation(100), second = Deviation(200);
    ASSERT_TRUE(list->AddOverstep(first, 5));
    list->AddSeparator();
    ASSERT_TRUE(list->AddOverstep(second, 5));
    // The rows are the first deviation, the separator, and the second deviation, so row 2 is the
    // second deviation.
    ASSERT_EQ(list->GetRowCount(), 3u);

    // Command 150 on the row the commands name, whatever the list was told
    // before.
    frame_->ShowListImages(list->GetId(), 2, 0);
    ASSERT_TRUE(WaitForView(1));
    ASSERT_EQ(left_.GetRequests().size(), 1u);
    // One request went to each camera, each for frame 200, the dpp of the second deviation.
    EXPECT_EQ(RequestedCameraFrame(left_.GetRequests()[0]), 200);
    EXPECT_EQ(RequestedCameraFrame(right_.GetRequests().at(0)), 200);
    const VPictureView& cameras = views_[0];
    EXPECT_TRUE(cameras.dual);
    EXPECT_EQ(cameras.parent, list);
    EXPECT_EQ(cameras.title, L"Отступление: " + second->GetDebugString());
    ASSERT_NE(cameras.sources.left, nullptr);
    ASSERT_NE(cameras.sources.right, nullptr);
    EXPECT_EQ(ReadPictureBytes(*cameras.sources.left), DefaultCameraPicture(200));
    // Each side has two caption lines, and both sides' lines are the same.
    EXPECT_EQ(cameras.leftLines.size(), 2u);
    EXPECT_EQ(cameras.leftLines, cameras.rightLines);

    // The rail profile of the first row.
    ppr_.SetAnswer(0, PprRaw(5, "image"));
    frame_->ShowListImages(list->GetId(), 0, 1);
    ASSERT_TRUE(WaitForView(2));
    EXPECT_FALSE(views_[1].dual);
    EXPECT_EQ(views_[1].title, L"Отступление: " + first->GetDebugString());
    ASSERT_NE(views_[1].sources.left, nullptr);
    EXPECT_EQ(ReadPictureBytes(*views_[1].sources.left), "image");

    // A separator, in the middle or as the last row, and a row past the end.
    list->AddSeparator();
    for (const long row : {1L, 3L, 4L, -1L}) {
        SCOPED_TRACE(row);
        prompter_.messages.clear();
        frame_->ShowListImages(list->GetId(), row, 0);
        ASSERT_EQ(prompter_.messages.size(), 1u);
        EXPECT_EQ(prompter_.messages[0].caption, L"Отступление");
        EXPECT_EQ(prompter_.messages[0].text, L"Неверный индекс отступления");
        EXPECT_FALSE(list->GetPictures().IsFetching());
    }
    // None of the bad rows asked a camera or opened a view.
    EXPECT_EQ(left_.GetRequests().size(), 1u);
    EXPECT_EQ(views_.size(), 2u);
}

// A silent left camera costs neither the window's timer nor the right
// picture; the request made while it waits is ignored.
TEST_F(RidePictures, SilentLeftCameraHoldsNeitherTheWindowNorTheRightPicture)
{
    VMvZazorList* list = frame_->GetZazorList();
    // A short timeout lets the silent left camera give up within the wait below.
    list->GetPictures().SetTimeout(2s);
    left_.SetDefaultAnswer(CameraSilent());
    // Two records at 1500.0 and 1500.5, one for each side, make a single row.
    list->AddGap(GapRecord(-1, 2.7f, 1500.0, 31));
    list->AddGap(GapRecord(1, 3.9f, 1500.5, 32));
    ASSERT_EQ(list->GetRowCount(), 1u);
    // The counter is held by a shared pointer, so the handler bound to the frame never refers to a
    // local variable that is gone.
    auto ticks = std::make_shared<int>(0);
    frame_->Bind(wxEVT_TIMER, [ticks](wxTimerEvent& event) {
        ++*ticks;
        // Skip lets the frame's own timer handlers still run.
        event.Skip();
    });
    LogCapture log;
    Activate(*list, 0);
    // Activation returns while the cameras are still being asked, and nothing has been opened yet.
    EXPECT_TRUE(list->GetPictures().IsFetching());
    EXPECT_TRUE(views_.empty());
    const int before = *ticks;
    Activate(*list, 0);  // ignored
    ASSERT_TRUE(WaitForView(1));
    // At least 10 timer events during the wait show that the window's loop kept running while the
    // left camera was silent.
    EXPECT_GE(*ticks - before, 10);
    // Pumping a little longer would catch a second view opened by the ignored activation.
    wxtestenv::PumpUntil([] { return false; }, 200ms);
    ASSERT_EQ(views_.size(), 1u);
    EXPECT_EQ(left_.GetRequests().size(), 1u);
    EXPECT_EQ(right_.GetRequests().size(), 1u);
    // The right camera is asked for frame 31, the first record's counter, even though the
    // right-side record carries 32.
    EXPECT_EQ(RequestedCameraFrame(right_.GetRequests()[0]), 31);
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Ошибка при получении изображения подвагонной камеры (левая нить). "), 1u);
    const VPictureView& view = views_[0];
    EXPECT_TRUE(view.dual);
    EXPECT_EQ(view.parent, frame_);
    // The side whose camera failed has no source, and the other still gets its picture.
    EXPECT_EQ(view.sources.left, nullptr);
    ASSERT_NE(view.sources.right, nullptr);
    EXPECT_EQ(ReadPictureBytes(*view.sources.right), DefaultCameraPicture(31));
    // The title cuts the gaps to whole millimetres (2.7 to 2, 3.9 to 3), while the caption lines
    // keep one decimal.
    EXPECT_EQ(view.title, L"Зазор: 1 км 500 м: левый 2 мм; правый 3 мм");
    EXPECT_EQ(view.leftLines, (std::vector<std::wstring>{L"Зазор: 2.7 мм", L"Левая нить. 1 км 500 м"}));
    EXPECT_EQ(view.rightLines, (std::vector<std::wstring>{L"Зазор: 3.9 мм", L"Правая нить. 1 км 500 м"}));
}

TEST_F(RidePictures, GapRowsLeadToTheirOwnGap)
{
    VMvZazorList* list = frame_->GetZazorList();
    // Direction 0 on this record is what causes the log line checked further down.
    list->AddGap(GapRecord(-1, 2.7f, 1234.5, 41, 0));
    list->AddSeparator();
    list->AddGap(GapRecord(1, 3.9f, 1300.0, 42));
    list->AddGap(GapRecord(1, 4.1f, 1400.0, 43));
    // Rows: the first gap, "-----", the second gap.
    ASSERT_EQ(list->GetRowCount(), 3u);
    LogCapture log;
    // Row 2 holds the two records that follow the separator, both on the right side, and its
    // camera frame is 42, its first counter.
    Activate(*list, 2);
    ASSERT_TRUE(WaitForView(1));
    EXPECT_EQ(RequestedCameraFrame(left_.GetRequests().at(0)), 42);
    // The left side has no record in this row, so its gap is shown as -1.
    EXPECT_EQ(views_[0].leftLines.at(0), L"Зазор: -1 мм");

    // Without its direction: logged, and asked all the same.
    list->SetItemState(2, 0, wxLIST_STATE_SELECTED);
    Activate(*list, 0);
    ASSERT_TRUE(WaitForView(2));
    EXPECT_TRUE(log.Has(L"Для зазора в точке 1234.50 не указано направление движения"));
    EXPECT_EQ(RequestedCameraFrame(left_.GetRequests().at(1)), 41);
    EXPECT_EQ(views_[1].title, L"Зазор: 1 км 235 м: левый 2 мм");
    // This row has only a left record, so the right side shows -1.
    EXPECT_EQ(views_[1].rightLines.at(0), L"Зазор: -1 мм");

    // The separator's row, and no row selected.
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    for (const long row : {1L, -1L}) {
        SCOPED_TRACE(row);
        prompter_.messages.clear();
        Activate(*list, row);
        ASSERT_EQ(prompter_.messages.size(), 1u);
        EXPECT_EQ(prompter_.messages[0].caption, L"Отступление");
        EXPECT_EQ(prompter_.messages[0].text, L"Неверный индекс зазора");
        // Clearing row 1 after the separator's case leaves no row selected for the case of -1.
        list->SetItemState(1, 0, wxLIST_STATE_SELECTED);
    }
    // Only the two valid activations reached the cameras.
    EXPECT_EQ(left_.GetRequests().size(), 2u);
}

// The program's viewer: the side whose camera failed shows the text of a
// missing picture, the other its frame.
TEST_F(RidePictures, TheViewerShowsTheMissingPictureText)
{
    VMvZazorList* list = frame_->GetZazorList();
    // The program's own viewer replaces the recording opener for this test.
    list->GetPictures().SetOpener(OpenPictureViewer);
    // Moving the left camera's port makes the left request fail, so the viewer shows that side's
    // missing-picture caption.
    SetCalcOption(L"LEFT_CAMERA_SERVER_PORT", L"1");
    // The right camera answers with real PNG bytes so the viewer can decode them.
    right_.SetDefaultAnswer(CameraPicture(Png()));
    list->AddGap(GapRecord(1, 3.9f, 1500.0, 31));
    list->AddGap(GapRecord(1, 3.9f, 1600.0, 32));
    std::wstring captions[2];
    wxString title;
    bool closed = false;
    // The timer polls every 20 ms for the modal viewer; on its first sight it copies the captions
    // and title and ends the dialog, and closed stops any later tick from acting again.
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* dialog = FindOpenDialog<VDualImageViewDialog>();
        if (!dialog || !dialog->IsModal() || closed)
            return;
        captions[0] = dialog->GetCaption(0);
        captions[1] = dialog->GetCaption(1);
        title = dialog->GetTitle();
        closed = true;
        dialog->EndModal(wxID_CANCEL);
    });
    closer.Start(20);
    const ModalGuard guard;
    Activate(*list, 0);
    // The test waits until the viewer has been closed and the fetch has also finished.
    ASSERT_TRUE(wxtestenv::PumpUntil([&] { return closed && !list->GetPictures().IsFetching(); }, 30s));
    closer.Stop();
    EXPECT_EQ(captions[0], L"Левая сторона :: Изображение отсутствует");
    EXPECT_EQ(captions[1], L"Правая сторона :: ДПП 31");
    EXPECT_EQ(title, L"Зазор: 1 км 500 м: правый 3 мм");
}

TEST_F(RidePictures, ActivatingADeviationRowDoesNothing)
{
    VMvOvrList* list = frame_->GetOvrList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->AddOverstep(Deviation(100), 5));
    Activate(*list, 0);
    // Pumping for 300 ms gives any late fetch, view or message time to appear.
    wxtestenv::PumpUntil([] { return false; }, 300ms);
    EXPECT_FALSE(list->GetPictures().IsFetching());
    EXPECT_TRUE(views_.empty());
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_TRUE(left_.GetRequests().empty());
}

// A list destroyed while its cameras are asked drops their pictures.
TEST(RidePicturesOfAListGone, DropsTheResult)
{
    // No main window is used: the options are scoped to this test, and only the left camera
    // address is set.
    ScopedOptions options;
    FakeCameraServer left;
    left.SetDefaultAnswer(CameraSilent());
    SetCalcOption(L"LEFT_CAMERA_SERVER_ADDRESS", L"127.0.0.1");
    SetCalcOption(L"LEFT_CAMERA_SERVER_PORT", std::to_wstring(left.GetPort()));
    // The count is held by a shared pointer, so the opener does not refer to a local variable once
    // the list is gone.
    auto opened = std::make_shared<int>(0);
    // The list is made with new so that it can be deleted explicitly in the middle of its fetch.
    auto* list = new VMvZazorList(wxtestenv::Frame(), wxID_ANY);
    list->GetPictures().SetOpener([opened](const VPictureView&) { ++*opened; });
    list->GetPictures().SetTimeout(500ms);
    list->AddGap(GapRecord(-1, 2.0f, 100.0, 7));
    list->AddGap(GapRecord(-1, 2.0f, 200.0, 8));
    Activate(*list, 0);
    // The test waits until the silent server has received the request, so the delete falls while
    // the list is still waiting.
    ASSERT_TRUE(wxtestenv::PumpUntil([&] { return !left.GetRequests().empty(); }, 20s));
    delete list;
    // Pumping after the delete lets the timed-out fetch finish; the opener of the destroyed list
    // must not run.
    wxtestenv::PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(*opened, 0);
}

}  // namespace

}  // namespace ridepictures_window_test
