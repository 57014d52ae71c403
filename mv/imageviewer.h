#pragma once

// The viewers of the pictures the car's image servers keep for a frame:
// one picture (VImageViewDialog) or the left and right rail side by side
// (VDualImageViewDialog), each in a picture panel (VImagePanel2) that
// zooms with the wheel, pans by dragging and shows a millimetre ruler at
// the mouse when the picture has a scale. The pictures come from the
// network: a picture's header is read before it is decoded, and one that is
// neither PNG nor JPEG, or claims more than the viewers decode, is logged
// and leaves the panel as it was.
//
// Errors: no failure leaves a handler; a failed export is shown with the
// "Не удалось сохранить файл" message.
//
// Threads: the window's thread only.

#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/panel.h>

#include "mv/core/imageviewstate.h"

class VImageSource;
class wxButton;
class wxStaticText;

// Decodes the picture's bytes; false, with a log line, for a picture the
// viewers refuse or cannot decode (the image then unchanged).
bool DecodePicture(const std::string& bytes, wxImage& image);

// The picture bytes of the source's current frame; empty when it has none.
std::string ReadSourcePicture(VImageSource& source);

class VImagePanel2 : public wxPanel {
public:
    explicit VImagePanel2(wxWindow* parent);

    void SetPicture(const wxBitmap& picture);
    const wxBitmap& GetPicture() const { return picture_; }
    // The millimetre ruler: millimetres per pixel, turned by -90 degrees.
    void SetRuler(bool hasRuler, double mmPerPixel, bool turned);
    const VImageViewState& GetState() const { return state_; }
    // Writes the picture as PNG; false when it could not be written, and a
    // file already under the name then keeps what it held.
    bool Export(const std::wstring& path) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void ShowCursor();

    wxBitmap picture_;
    VImageViewState state_;
    bool hasRuler_ = false;
    double mmPerPixel_ = 0.0;
    bool turned_ = false;
};

enum VImageViewButton : int {
    kIdPreviousFrame = 0,
    kIdNextFrame = 1,
    kIdExportLeft = 2,
    kIdExportRight = 3,
    kIdViewOk = 5100,
    kIdViewClose = 5101,
};

class VImageViewDialog : public wxDialog {
public:
    VImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> source, bool stepping, bool withOk,
                     const std::wstring& title);

    // Shows the source's current frame; nothing changes when it has none.
    void ShowFrame();
    VImagePanel2* GetPanel() const { return panel_; }

private:
    void OnButton(wxCommandEvent& event);

    std::shared_ptr<VImageSource> source_;
    VImagePanel2* panel_;
};

class VDualImageViewDialog : public wxDialog {
public:
    VDualImageViewDialog(wxWindow* parent, std::shared_ptr<VImageSource> left, std::shared_ptr<VImageSource> right,
                         std::vector<std::wstring> leftLines, std::vector<std::wstring> rightLines,
                         const std::wstring& title);

    void ShowFrames();
    VImagePanel2* GetPanel(int side) const { return panels_[side]; }
    std::wstring GetCaption(int side) const;

private:
    void ShowSide(int side);
    void OnButton(wxCommandEvent& event);

    std::shared_ptr<VImageSource> sources_[2];
    std::vector<std::wstring> lines_[2];
    VImagePanel2* panels_[2] = {};
    wxStaticText* captions_[2] = {};
};

// Exports the panel's picture through the operator's save-file chooser,
// proposing "<name>.png".
void ExportPicture(const VImagePanel2& panel, const std::wstring& name);
