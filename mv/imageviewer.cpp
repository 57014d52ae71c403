/*
 * Shows the frames of image sources in one or two picture panels. A frame's bytes are read whole
 * by ReadSourcePicture, checked and decoded by DecodePicture, drawn with text lines onto a white
 * canvas by MakeCanvas and handed to VImagePanel2. The panel paints the canvas with the zoom and
 * pan its VImageViewState keeps from the mouse, and draws a ruler at the mouse. Both dialogs route
 * their buttons through HandleViewerButton. Export encodes the panel's bitmap as PNG in memory
 * before WriteFileReplacing puts it on disk.
 */
#include "mv/imageviewer.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/messages.h"
#include "baselib/strlib.h"
#include "calclib/ridecontrol/imagesource.h"
#include "dblib/maintenanceprompter.h"
#include "mv/core/picturesize.h"
#include "mv/core/programlog.h"

namespace {

// Height of one text line: MakeCanvas steps down by it, and the single viewer reserves 2 *
// kTextStep above the picture for its two lines.
constexpr int kTextStep = 25;
// Also the size a dual viewer's side takes when it has no picture.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

using mv_log::Log;

void RegisterHandlers()
{
    // Each handler is added only when none of its type is registered, so the repeated calls before
    // decoding and encoding add nothing.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
}

// The picture on a canvas as wide as the picture and textHeight higher,
// the text lines from its top (over the picture when textHeight is 0).
wxBitmap MakeCanvas(const wxImage& picture, const std::vector<std::wstring>& lines, int textHeight)
{
    // A 640 x 480 picture with textHeight 50 gives a 640 x 530 canvas, with the picture from y 50
    // and the lines at y 5 and 30.
    wxBitmap canvas(picture.GetWidth(), picture.GetHeight() + textHeight);
    wxMemoryDC dc(canvas);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.DrawBitmap(wxBitmap(picture), 0, textHeight);
    int y = 5;
    for (const std::wstring& line : lines) {
        dc.DrawText(line, 30, y);
        y += kTextStep;
    }
    // The canvas is deselected from the DC before it is returned, as wx requires before a bitmap
    // is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return canvas;
}

// Ends the dialog with the result, or closes it when it is not modal.
void EndViewer(wxDialog& dialog, int result)
{
    // A modeless viewer closes only for a result other than wxID_OK, so its Ok leaves it open.
    if (dialog.IsModal())
        dialog.EndModal(result);
    else if (result != wxID_OK)
        dialog.Close();
}

// No failure leaves a viewer's handler.
void LogViewerFailure(const std::exception& e)
{
    Log(VLOG_ERROR, L"Просмотр изображения: " + TextToWStringLenient(e.what()));
}

// The handling every viewer's buttons share: "Закрыть" ends the dialog, a
// button the viewer's own step does not take goes on to the parent, and no
// failure leaves the handler. The step answers whether it took the button.
template <class Step>
void HandleViewerButton(wxDialog& dialog, wxCommandEvent& event, Step&& step)
{
    try {
        // Close is taken before the step, so no viewer's step ever sees kIdViewClose; Skip passes
        // an untaken button on to the parent.
        if (event.GetId() == kIdViewClose)
            EndViewer(dialog, wxID_CANCEL);
        else if (!step(event.GetId()))
            event.Skip();
    } catch (const std::exception& e) {
        LogViewerFailure(e);
    }
}

wxButton* AddButton(wxWindow* parent, wxSizer& row, int id, const wchar_t* label)
{
    auto* button = new wxButton(parent, id, label);
    row.Add(button, 0, wxALL, 5);
    return button;
}

}  // namespace

bool DecodePicture(const std::string& bytes, wxImage& image)
{
    // The header check runs on the raw bytes before any decoder sees them; a refusal is logged
    // with its own text.
    if (const std::optional<std::wstring> refusal = CheckPicture(bytes)) {
        Log(VLOG_ERROR, *refusal);
        return false;
    }
    RegisterHandlers();
    // Silences wx's own error reports while decoding, so a bad picture gives only the one program
    // log line.
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage decoded;
    // Decoded into a local image and copied only on success, so the caller's image is unchanged on
    // failure.
    if (!decoded.LoadFile(stream, wxBITMAP_TYPE_ANY) || !decoded.IsOk()) {
        Log(VLOG_ERROR, L"Изображение не удалось декодировать");
        return false;
    }
    image = decoded;
    return true;
}

std::string ReadSourcePicture(VImageSource& source)
{
    const uint64_t size = source.GetSize();
    // Zero bytes or more than 2^30 answer empty, as does a failed Read; the viewers treat empty as
    // no picture.
    if (size == 0 || size > (uint64_t{1} << 30))
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!source.Read(bytes.data(), bytes.size()))
        return {};
    return bytes;
}

// ---------------------------------------------------------------- panel

VImagePanel2::VImagePanel2(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(kDefaultWidth, kDefaultHeight))
{
    // Paint style leaves all background drawing to OnPaint, which clears to light grey itself;
    // wxAutoBufferedPaintDC expects this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VImagePanel2::OnPaint, this);
    for (auto type : {wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION,
                      wxEVT_MOUSEWHEEL})
        Bind(type, &VImagePanel2::OnMouse, this);
}

void VImagePanel2::SetPicture(const wxBitmap& picture)
{
    picture_ = picture;
    Refresh();
}

void VImagePanel2::SetRuler(bool hasRuler, double mmPerPixel, bool turned)
{
    // A zero or negative scale turns the ruler off even when the source has one.
    hasRuler_ = hasRuler && mmPerPixel > 0.0;
    mmPerPixel_ = mmPerPixel;
    turned_ = turned;
}

bool VImagePanel2::Export(const std::wstring& path) const
{
    if (!picture_.IsOk())
        return false;
    RegisterHandlers();
    wxLogNull quiet;
    // Encoded whole first and put in place by a rename: a full disk or a
    // crash leaves a picture exported earlier under the name as it was.
    wxMemoryOutputStream out;
    // An encoding failure returns before the file is touched.
    if (!picture_.ConvertToImage().SaveFile(out, wxBITMAP_TYPE_PNG))
        return false;
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return WriteFileReplacing(path, bytes);
}

void VImagePanel2::OnMouse(wxMouseEvent& event)
{
    const VViewPoint at{event.GetX(), event.GetY()};
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSEWHEEL) {
        // A zero delta falls back to 120. Rotation 240 with delta 120 is two steps; integer
        // division makes a rotation below the delta zero steps.
        const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
        state_.Wheel(event.GetWheelRotation() / delta);
    } else if (type == wxEVT_LEFT_DOWN) {
        state_.PressLeft(at);
        // Hand cursor while dragging; release and entry go back to the cross when a ruler is
        // shown, else the default.
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else if (type == wxEVT_LEFT_UP) {
        state_.ReleaseLeft();
        ShowCursor();
    } else if (type == wxEVT_MOTION) {
        state_.Move(at, hasRuler_);
    } else if (type == wxEVT_ENTER_WINDOW) {
        state_.Enter();
        ShowCursor();
    } else if (type == wxEVT_LEAVE_WINDOW) {
        state_.Leave();
        SetCursor(wxNullCursor);
    }
    // Each mouse event repaints, and Skip leaves it to other handlers too.
    Refresh();
    event.Skip();
}

void VImagePanel2::ShowCursor() { SetCursor(hasRuler_ ? wxCursor(wxCURSOR_CROSS) : wxNullCursor); }

void VImagePanel2::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxLIGHT_GREY_BRUSH);
    dc.Clear();
    if (picture_.IsOk()) {
        const int zoom = state_.GetZoom();
        // The pan is in screen pixels and DrawBitmap takes user units, so it is divided by zoom:
        // pan (100, 40) at zoom 2 draws at (50, 20), which is (100, 40) on screen; the scale goes
        // back to 1 for the ruler.
        dc.SetUserScale(zoom, zoom);
        dc.DrawBitmap(picture_, state_.GetPan().x / zoom, state_.GetPan().y / zoom);
        dc.SetUserScale(1, 1);
    }
    if (!state_.ShowsRuler(hasRuler_))
        return;
    const VViewPoint mouse = *state_.GetMouse();
    // Along the ruler u (upwards, or to the left when turned), across v.
    const auto point = [&](double u, double v) {
        // Unturned, u = 10 and v = 5 map to (mouse.x + 5, mouse.y - 10); turned, to (mouse.x - 10,
        // mouse.y - 5).
        return turned_ ? wxPoint(mouse.x - static_cast<int>(u), mouse.y - static_cast<int>(v))
                       : wxPoint(mouse.x + static_cast<int>(v), mouse.y - static_cast<int>(u));
    };
    dc.SetPen(*wxRED_PEN);
    dc.SetTextForeground(*wxRED);
    const std::vector<VRulerTick> ticks = state_.GetRulerTicks(mmPerPixel_);
    // The ruler line ends at the last tick; with no ticks it has length 0.
    const double length = ticks.empty() ? 0.0 : ticks.back().at;
    dc.DrawLine(point(0, 0), point(length, 0));
    for (const VRulerTick& tick : ticks) {
        dc.DrawLine(point(tick.at, 0), point(tick.at, tick.length));
        if (!tick.label.empty())
            dc.DrawText(tick.label, point(tick.at, tick.length + 2));
    }
    dc.DrawText(L"мм", point(length + 10, 0));
    // The 75 mm bracket across.
    const double bracket = 75.0 * state_.GetZoom() * mmPerPixel_;
    // Two ends 20 pixels long along the ruler, 40 pixels across from it, joined at u = 20 by a
    // line across and labelled at its middle.
    dc.DrawLine(point(0, -40), point(20, -40));
    dc.DrawLine(point(0, -40 - bracket), point(20, -40 - bracket));
    dc.DrawLine(point(20, -40), point(20, -40 - bracket));
    dc.DrawText(L"75 мм", point(25, -40 - bracket / 2));
}

void ExportPicture(const VImagePanel2& panel, const std::wstring& name)
{
    VMaintenancePrompter& prompter = GetOperatorPrompter();
    std::wstring chosen;
    // A cancelled chooser exports nothing and shows nothing.
    if (!prompter.ChooseSaveFile(L"Сохранить файл", L"", name + L".png", L"Файлы png (*.png)|*.png", chosen))
        return;
    if (!panel.Export(chosen))
        prompter.ShowMessage(L"Ошибка", MakeSaveFailedMessage(chosen), VPromptIcon::Error);
}

// --------------------------------------------------------------- single

VImageViewDialog::VImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> source, bool stepping, bool withOk,
                                   const std::wstring& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      source_(std::move(source))
{
    RegisterHandlers();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel_ = new VImagePanel2(this);
    sizer->Add(panel_, 1, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxButton* previous = AddButton(this, *row, kIdPreviousFrame, L"Предыдущий кадр");
    wxButton* next = AddButton(this, *row, kIdNextFrame, L"Следующий кадр");
    wxButton* exporting = AddButton(this, *row, kIdExportLeft, L"Экспорт");
    wxButton* ok = AddButton(this, *row, kIdViewOk, L"Ok");
    AddButton(this, *row, kIdViewClose, L"Закрыть");
    // Stepping buttons show only for stepping and Ok only for withOk; without a source every
    // button but Закрыть is disabled.
    previous->Show(stepping);
    next->Show(stepping);
    ok->Show(withOk);
    if (!source_)
        for (wxButton* button : {previous, next, exporting, ok})
            button->Enable(false);
    sizer->Add(row, 0, wxALIGN_CENTRE);
    SetSizer(sizer);
    Bind(wxEVT_BUTTON, &VImageViewDialog::OnButton, this);
    // The first frame is shown before Fit so the dialog is sized to it.
    ShowFrame();
    Fit();
    Centre();
}

void VImageViewDialog::ShowFrame()
{
    if (!source_)
        return;
    const std::string bytes = ReadSourcePicture(*source_);
    wxImage picture;
    // Any failure returns here, leaving the previous picture, ruler and sizes as they were.
    if (bytes.empty() || !DecodePicture(bytes, picture))
        return;
    // Two lines, matching the 2 * kTextStep reserved above the picture.
    const std::vector<std::wstring> lines = {L"Дата: " + source_->GetDateText(), source_->GetCaption()};
    panel_->SetPicture(MakeCanvas(picture, lines, 2 * kTextStep));
    panel_->SetRuler(source_->HasRuler(), source_->GetRulerScale(), source_->IsHorizontal());
    // Minimum and current size follow the canvas so that Fit grows or shrinks the dialog to each
    // frame, and Centre recentres it.
    panel_->SetMinSize(panel_->GetPicture().GetSize());
    panel_->SetSize(panel_->GetPicture().GetSize());
    Layout();
    Fit();
    Centre();
}

void VImageViewDialog::OnButton(wxCommandEvent& event)
{
    HandleViewerButton(*this, event, [this](int id) {
        switch (id) {
        case kIdPreviousFrame:
        case kIdNextFrame:
            if (source_) {
                // The source steps first and its new current frame is then shown.
                id == kIdPreviousFrame ? source_->Previous() : source_->Next();
                ShowFrame();
            }
            return true;
        case kIdExportLeft:
            if (source_)
                ExportPicture(*panel_, source_->GetName());
            return true;
        case kIdViewOk:
            if (source_)
                source_->Accept();
            EndViewer(*this, wxID_OK);
            return true;
        default:
            return false;
        }
    });
}

// ----------------------------------------------------------------- dual

VDualImageViewDialog::VDualImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> left,
                                           std::shared_ptr<VImageSource> right, std::vector<std::wstring> leftLines,
                                           std::vector<std::wstring> rightLines, const std::wstring& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      sources_{std::move(left), std::move(right)},
      lines_{std::move(leftLines), std::move(rightLines)}
{
    RegisterHandlers();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* sides = new wxBoxSizer(wxHORIZONTAL);
    // Side 0 is the left, side 1 the right, each a caption above a panel, the two sharing the
    // width equally.
    for (int side = 0; side < 2; ++side) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        captions_[side] = new wxStaticText(this, wxID_ANY, wxEmptyString);
        panels_[side] = new VImagePanel2(this);
        column->Add(captions_[side], 0, wxALL, 5);
        column->Add(panels_[side], 1, wxEXPAND);
        sides->Add(column, 1, wxEXPAND);
    }
    sizer->Add(sides, 1, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxButton* buttons[] = {AddButton(this, *row, kIdPreviousFrame, L"Предыдущий кадр"),
                           AddButton(this, *row, kIdNextFrame, L"Следующий кадр"),
                           AddButton(this, *row, kIdExportLeft, L"Экспорт (лев.сторона)"),
                           AddButton(this, *row, kIdExportRight, L"Экспорт (прав.сторона)")};
    AddButton(this, *row, kIdViewClose, L"Закрыть");
    // Buttons are disabled only when both sources are missing; with one, the missing side's
    // stepping and export are skipped in OnButton.
    if (!sources_[0] && !sources_[1])
        for (wxButton* button : buttons)
            button->Enable(false);
    sizer->Add(row, 0, wxALIGN_CENTRE);
    SetSizer(sizer);
    Bind(wxEVT_BUTTON, &VDualImageViewDialog::OnButton, this);
    ShowFrames();
    Fit();
    Centre();
}

std::wstring VDualImageViewDialog::GetCaption(int side) const
{
    return captions_[side]->GetLabel().ToStdWstring();
}

void VDualImageViewDialog::ShowFrames()
{
    ShowSide(0);
    ShowSide(1);
    // Laid out and fitted once after both sides; unlike the single viewer it is not recentred.
    Layout();
    Fit();
}

void VDualImageViewDialog::ShowSide(int side)
{
    const std::wstring name = side == 0 ? L"Левая" : L"Правая";
    VImageSource* source = sources_[side].get();
    // A missing source counts as no bytes and takes the no-picture branch.
    const std::string bytes = source ? ReadSourcePicture(*source) : std::string();
    wxImage picture;
    if (bytes.empty() || !DecodePicture(bytes, picture)) {
        captions_[side]->SetLabel(name + L" сторона :: Изображение отсутствует");
        panels_[side]->SetMinSize(wxSize(kDefaultWidth, kDefaultHeight));
        panels_[side]->SetSize(wxSize(kDefaultWidth, kDefaultHeight));
        return;
    }
    captions_[side]->SetLabel(name + L" сторона :: ДПП " + source->GetFrameText());
    // textHeight 0: the lines are drawn over the top of the picture.
    panels_[side]->SetPicture(MakeCanvas(picture, lines_[side], 0));
    panels_[side]->SetRuler(source->HasRuler(), source->GetRulerScale(), source->IsHorizontal());
    panels_[side]->SetMinSize(panels_[side]->GetPicture().GetSize());
}

void VDualImageViewDialog::OnButton(wxCommandEvent& event)
{
    HandleViewerButton(*this, event, [this](int id) {
        switch (id) {
        case kIdPreviousFrame:
        case kIdNextFrame:
            // Both sources step together, a missing one skipped, so the two sides move frame by
            // frame together.
            for (const std::shared_ptr<VImageSource>& source : sources_)
                if (source)
                    id == kIdPreviousFrame ? source->Previous() : source->Next();
            ShowFrames();
            return true;
        case kIdExportLeft:
        case kIdExportRight: {
            const int side = id == kIdExportLeft ? 0 : 1;
            if (sources_[side])
                ExportPicture(*panels_[side], sources_[side]->GetName());
            return true;
        }
        default:
            return false;
        }
    });
}
