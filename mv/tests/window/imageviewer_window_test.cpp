// The frame viewers under the virtual display, over a source of pictures
// made here: their buttons, captions and panels, the ruler and zoom of the
// panel driven by mouse events, the export, and pictures whose headers claim
// more than the viewers decode.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/ridecontrol/imagesource.h"
#include "dblib/testing/scriptedprompter.h"
#include "baselib/messages.h"
#include "mv/imageviewer.h"
#include "uilib/testing/wxtestenv.h"

namespace imageviewer_window_test {

namespace {

// Makes a real PNG of the given size in which every pixel has the given red value, with green 20
// and blue 30, so the tests can tell frames apart by size and by the red channel. The PNG handler
// is added only when wxImage has none registered yet.
std::string Png(int width, int height, unsigned char red)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), red, 20, 30);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    // The bytes are copied out of the memory stream because the source serves each frame as a
    // string.
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// A PNG signature and header claiming the size, with nothing after it.
std::string ClaimedPng(uint32_t width, uint32_t height)
{
    // Writes a 32-bit value as four bytes, most significant first, the byte order of PNG header
    // fields.
    const auto big = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // After the signature and the header's width and height, nothing but four zero bytes follows.
    // Only a decoder that reads the header first sees the claimed size; one that decodes the
    // pixels finds no data.
    return std::string("\x89PNG\r\n\x1a\n", 8) + big(13) + "IHDR" + big(width) + big(height) +
           std::string("\x08\x02\x00\x00\x00", 5) + big(0);
}

// Serves in-memory frames through VImageSource. Only the name and the frame text follow the
// current index; the other texts are fixed.
class PictureSource : public VImageSource {
public:
    explicit PictureSource(std::vector<std::string> frames) : frames_(std::move(frames)) {}

    // Zero for an empty frame list, since Current then gives an empty string.
    uint64_t GetSize() const override { return Current().size(); }
    std::istream& Read(char* buffer, size_t n) override
    {
        // clear() drops the eof or fail flags left by an earlier read, and str() rewinds to the
        // current frame's first byte, so each Read starts at the frame's beginning.
        stream_.clear();
        stream_.str(Current());
        stream_.read(buffer, static_cast<std::streamsize>(n));
        return stream_;
    }
    std::istream& GetStream() override
    {
        // The same reset as in Read. A stream handed out earlier is rebound by the next call,
        // because both calls share stream_.
        stream_.clear();
        stream_.str(Current());
        return stream_;
    }
    // The export test expects "frame0.png" as the proposed file name, which comes from this.
    std::wstring GetName() const override { return L"frame" + std::to_wstring(index_); }
    std::wstring GetCoordText() const override { return L"1 км 2 м"; }
    // The frame text is 1000 plus the index, so the captions read "ДПП 1000" on the first frame
    // and "ДПП 1001" after one step.
    std::wstring GetFrameText() const override { return std::to_wstring(1000 + index_); }
    std::wstring GetDateText() const override { return L"13.03.2026"; }
    std::wstring GetWayText() const override { return L"15201-1"; }
    std::wstring GetCaption() const override { return L"Камера"; }
    bool HasRuler() const override { return true; }
    double GetRulerScale() const override { return 0.5; }
    bool IsHorizontal() const override { return false; }
    void Previous() override
    {
        // index_ is unsigned, so this guard keeps a step before the first frame from wrapping
        // around; Previous stays on frame 0.
        if (index_ > 0)
            --index_;
    }
    void Next() override
    {
        // Stops on the last frame. With no frames, 0 + 1 < 0 is false, so the index stays at 0.
        if (index_ + 1 < frames_.size())
            ++index_;
    }
    // Recorded so a test can see that OK reached the source.
    void Accept() override { accepted = true; }
    int64_t GetIndex() const override { return -1; }
    void SetIndex(int64_t) override {}

    bool accepted = false;

private:
    const std::string& Current() const
    {
        // An empty frame list gives this static empty string, so size and streams are empty. That
        // is the "missing side" case.
        static const std::string none;
        return frames_.empty() ? none : frames_[index_];
    }

    std::vector<std::string> frames_;
    std::size_t index_ = 0;
    // One stream shared by Read and GetStream.
    std::istringstream stream_;
};

// A source whose steps fail.
class FailingSource : public PictureSource {
public:
    using PictureSource::PictureSource;
    // Both steps throw, so a test can see how the viewers log a failed step and keep their state.
    void Previous() override { throw std::runtime_error("no previous frame"); }
    void Next() override { throw std::runtime_error("no next frame"); }
};

// Null when no child has the id or the child is not a wxButton.
wxButton* Button(wxWindow& dialog, int id) { return dynamic_cast<wxButton*>(dialog.FindWindow(id)); }

void Click(wxWindow& dialog, int id)
{
    // Sends the event through the dialog's own handler, as the button would, without showing the
    // dialog.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(Button(dialog, id));
    dialog.GetEventHandler()->ProcessEvent(event);
}

void Mouse(wxWindow& panel, wxEventType type, int x, int y, int wheel = 0)
{
    // The wheel delta is fixed at 120, so a rotation of 240 counts as two notches and -120 as one
    // back.
    wxMouseEvent event(type);
    event.SetX(x);
    event.SetY(y);
    event.m_wheelRotation = wheel;
    event.m_wheelDelta = 120;
    event.SetEventObject(&panel);
    panel.GetEventHandler()->ProcessEvent(event);
}

class ImageViewerTest : public ::testing::Test {
protected:
    // Every viewer needs the test frame as its parent.
    void SetUp() override { ASSERT_NE(wxtestenv::Frame(), nullptr); }

    testing_support::ScriptedPrompter prompter_;
    // Declared after prompter_, so the scope is built after it and destroyed before it; boxes and
    // file choices go to the scripted prompter for the whole test.
    testing_support::ScriptedPrompter::Scope scope_{prompter_};
};

}  // namespace

TEST_F(ImageViewerTest, WithoutASourceOnlyCloseIsEnabled)
{
    VImageViewDialog dialog(wxtestenv::Frame(), nullptr, true, true, L"Изображение");
    for (int id : {kIdPreviousFrame, kIdNextFrame, kIdExportLeft, kIdViewOk})
        EXPECT_FALSE(Button(dialog, id)->IsEnabled()) << id;
    EXPECT_TRUE(Button(dialog, kIdViewClose)->IsEnabled());
    EXPECT_EQ(Button(dialog, kIdViewClose)->GetLabel(), L"Закрыть");
    VDualImageViewDialog dual(wxtestenv::Frame(), nullptr, nullptr, {}, {}, L"Изображения");
    for (int id : {kIdPreviousFrame, kIdNextFrame, kIdExportLeft, kIdExportRight})
        EXPECT_FALSE(Button(dual, id)->IsEnabled()) << id;
    EXPECT_TRUE(Button(dual, kIdViewClose)->IsEnabled());
}

TEST_F(ImageViewerTest, SingleViewerShowsThePictureBelowItsTextsAndSteps)
{
    auto source = std::make_shared<PictureSource>(std::vector<std::string>{Png(200, 100, 200), Png(300, 120, 10)});
    VImageViewDialog dialog(wxtestenv::Frame(), source, true, true, L"Изображение");
    // The 200x100 picture is shown as 200x150, with 50 rows added for the two text lines.
    EXPECT_EQ(dialog.GetPanel()->GetPicture().GetSize(), wxSize(200, 150));
    EXPECT_TRUE(Button(dialog, kIdPreviousFrame)->IsShown());
    EXPECT_TRUE(Button(dialog, kIdViewOk)->IsShown());
    Click(dialog, kIdNextFrame);
    // After one step the 300x120 frame is shown as 300x170, again with 50 rows added.
    EXPECT_EQ(dialog.GetPanel()->GetPicture().GetSize(), wxSize(300, 170));
    // The picture itself lies below the two text lines.
    const wxImage shown = dialog.GetPanel()->GetPicture().ConvertToImage();
    // Row 100 lies past the 50 text rows, inside the picture, where the second frame's red value
    // is 10.
    EXPECT_EQ(shown.GetRed(150, 100), 10);
    Click(dialog, kIdViewOk);
    EXPECT_TRUE(source->accepted);

    // With both flags false, the step buttons and OK are hidden, not just disabled.
    VImageViewDialog plain(wxtestenv::Frame(), source, false, false, L"Изображение");
    EXPECT_FALSE(Button(plain, kIdPreviousFrame)->IsShown());
    EXPECT_FALSE(Button(plain, kIdViewOk)->IsShown());
}

TEST_F(ImageViewerTest, DualViewerCaptionsAndAMissingSide)
{
    auto right = std::make_shared<PictureSource>(std::vector<std::string>{Png(160, 90, 50)});
    // With no frames on the left, that side's caption reports a missing picture and its panel
    // keeps a 640x480 size. The right picture is shown at its own 160x90, with no text rows added.
    auto left = std::make_shared<PictureSource>(std::vector<std::string>{});
    VDualImageViewDialog dialog(wxtestenv::Frame(), left, right, {L"a"}, {L"b", L"c"}, L"Изображения");
    EXPECT_EQ(dialog.GetCaption(0), L"Левая сторона :: Изображение отсутствует");
    EXPECT_EQ(dialog.GetPanel(0)->GetSize(), wxSize(640, 480));
    EXPECT_EQ(dialog.GetCaption(1), L"Правая сторона :: ДПП 1000");
    EXPECT_EQ(dialog.GetPanel(1)->GetPicture().GetSize(), wxSize(160, 90));
    EXPECT_EQ(Button(dialog, kIdExportLeft)->GetLabel(), L"Экспорт (лев.сторона)");
}

TEST_F(ImageViewerTest, DualViewerStepsBothSides)
{
    auto left = std::make_shared<PictureSource>(std::vector<std::string>{Png(160, 90, 50), Png(170, 90, 60)});
    auto right = std::make_shared<PictureSource>(std::vector<std::string>{Png(160, 90, 70), Png(180, 90, 80)});
    VDualImageViewDialog dialog(wxtestenv::Frame(), left, right, {}, {}, L"Изображения");
    // One click steps both sources, so both captions move to frame 1001.
    Click(dialog, kIdNextFrame);
    EXPECT_EQ(dialog.GetCaption(0), L"Левая сторона :: ДПП 1001");
    EXPECT_EQ(dialog.GetCaption(1), L"Правая сторона :: ДПП 1001");
    EXPECT_EQ(dialog.GetPanel(1)->GetPicture().GetSize(), wxSize(180, 90));
    Click(dialog, kIdPreviousFrame);
    EXPECT_EQ(dialog.GetCaption(0), L"Левая сторона :: ДПП 1000");
    EXPECT_EQ(dialog.GetCaption(1), L"Правая сторона :: ДПП 1000");
}

// What both viewers' buttons share: a step that fails is logged and the
// viewer stays as it was; a button they do not know goes on unhandled.
TEST_F(ImageViewerTest, BothViewersLogAFailedStepAndPassOnButtonsTheyDoNotKnow)
{
    // One failing source serves both viewers, so the single and the dual viewer log the same
    // messages.
    auto failing = std::make_shared<FailingSource>(std::vector<std::string>{Png(160, 90, 50)});
    VImageViewDialog single(wxtestenv::Frame(), failing, true, false, L"Изображение");
    VDualImageViewDialog dual(wxtestenv::Frame(), failing, nullptr, {}, {}, L"Изображения");
    for (wxDialog* dialog : std::initializer_list<wxDialog*>{&single, &dual}) {
        testing_support::LogCapture log;
        Click(*dialog, kIdNextFrame);
        Click(*dialog, kIdPreviousFrame);
        EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Просмотр изображения: no next frame"));
        EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Просмотр изображения: no previous frame"));
        wxCommandEvent unknown(wxEVT_BUTTON, 4242);
        // ProcessEvent returns false for id 4242, so the event went on unhandled; the known id
        // returns true.
        EXPECT_FALSE(dialog->GetEventHandler()->ProcessEvent(unknown));
        wxCommandEvent known(wxEVT_BUTTON, kIdNextFrame);
        EXPECT_TRUE(dialog->GetEventHandler()->ProcessEvent(known));
    }
    // After the failed steps the caption still shows the first frame.
    EXPECT_EQ(dual.GetCaption(0), L"Левая сторона :: ДПП 1000");
}

TEST_F(ImageViewerTest, WheelZoomAndTheRulerHiddenOnLeave)
{
    auto source = std::make_shared<PictureSource>(std::vector<std::string>{Png(200, 100, 200)});
    VImageViewDialog dialog(wxtestenv::Frame(), source, false, false, L"Изображение");
    VImagePanel2& panel = *dialog.GetPanel();
    // Wheeling back from zoom 1 leaves it at 1. Two notches forward then give 3.
    Mouse(panel, wxEVT_MOUSEWHEEL, 10, 10, -120);
    EXPECT_EQ(panel.GetState().GetZoom(), 1);
    Mouse(panel, wxEVT_MOUSEWHEEL, 10, 10, 240);
    EXPECT_EQ(panel.GetState().GetZoom(), 3);
    Mouse(panel, wxEVT_ENTER_WINDOW, 20, 20);
    Mouse(panel, wxEVT_MOTION, 40, 60);
    EXPECT_TRUE(panel.GetState().ShowsRuler(true));
    panel.Update();
    // Entering and moving show the ruler; leaving the panel hides it.
    Mouse(panel, wxEVT_LEAVE_WINDOW, 0, 0);
    EXPECT_FALSE(panel.GetState().ShowsRuler(true));
    Mouse(panel, wxEVT_LEFT_DOWN, 10, 10);
    Mouse(panel, wxEVT_MOTION, 30, 5);
    Mouse(panel, wxEVT_LEFT_UP, 30, 5);
    // A drag from (10,10) to (30,5) pans by the difference, (20,-5).
    EXPECT_EQ(panel.GetState().GetPan(), (VViewPoint{20, -5}));
}

TEST_F(ImageViewerTest, ExportedPictureReadsBack)
{
    testing_support::TempDir dir;
    auto source = std::make_shared<PictureSource>(std::vector<std::string>{Png(64, 32, 99)});
    VImageViewDialog dialog(wxtestenv::Frame(), source, false, false, L"Изображение");
    // The scripted prompter answers the save dialog with this path.
    prompter_.chosenFile = Utf8ToWString(dir.file("out.png"));
    Click(dialog, kIdExportLeft);
    ASSERT_EQ(prompter_.fileDialogs.size(), 1u);
    EXPECT_EQ(prompter_.fileDialogs[0].title, L"Сохранить файл");
    EXPECT_EQ(prompter_.fileDialogs[0].name, L"frame0.png");
    EXPECT_EQ(prompter_.fileDialogs[0].filter, L"Файлы png (*.png)|*.png");
    wxImage back;
    ASSERT_TRUE(back.LoadFile(dir.file("out.png"), wxBITMAP_TYPE_PNG));
    // The export keeps the 50 added text rows: 64x32 becomes 64x82, and row 70 lies inside the
    // picture, whose red value is 99.
    EXPECT_EQ(back.GetSize(), wxSize(64, 82));
    EXPECT_EQ(back.GetRed(10, 70), 99);
    // A folder that cannot be written: the failure is shown.
    prompter_.chosenFile = Utf8ToWString(dir.file("missing/out.png"));
    Click(dialog, kIdExportLeft);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, MakeSaveFailedMessage(prompter_.chosenFile));
}

TEST_F(ImageViewerTest, ExportThatCannotBeWrittenWholeLeavesTheEarlierFile)
{
    testing_support::TempDir dir;
    const std::string earlier = "an earlier export";
    {
        std::ofstream out(dir.file("out.png"), std::ios::binary);
        out << earlier;
    }
    auto source = std::make_shared<PictureSource>(std::vector<std::string>{Png(64, 32, 99)});
    VImageViewDialog dialog(wxtestenv::Frame(), source, false, false, L"Изображение");
    prompter_.chosenFile = Utf8ToWString(dir.file("out.png"));
    {
        // The disk fills up after the first bytes of the new picture.
        testing_support::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.IsSet());
        Click(dialog, kIdExportLeft);
    }
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, MakeSaveFailedMessage(prompter_.chosenFile));
    std::ifstream in(dir.file("out.png"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier);
    // Nothing of the failed write is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(ImageViewerTest, PictureClaimingGigapixelsIsRefusedBeforeDecoding)
{
    testing_support::LogCapture log;
    auto source = std::make_shared<PictureSource>(
        std::vector<std::string>{Png(50, 40, 1), ClaimedPng(20000, 20000), std::string("not a picture")});
    VImageViewDialog dialog(wxtestenv::Frame(), source, true, false, L"Изображение");
    const wxSize before = dialog.GetPanel()->GetPicture().GetSize();
    Click(dialog, kIdNextFrame);
    // The refused frame leaves the earlier picture on the panel, and the log names the claimed
    // size.
    EXPECT_EQ(dialog.GetPanel()->GetPicture().GetSize(), before);
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"20000 x 20000"));
    Click(dialog, kIdNextFrame);
    EXPECT_EQ(dialog.GetPanel()->GetPicture().GetSize(), before);
    // The unreadable frame also keeps the earlier picture, and the log says it is neither PNG nor
    // JPEG.
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"ни PNG, ни JPEG"));
}

}  // namespace imageviewer_window_test
