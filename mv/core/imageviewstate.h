#pragma once

// What the picture panel of the frame viewers shows besides the picture:
// the zoom (a whole factor, at least 1), the pan offset moved by dragging,
// and the millimetre ruler at the mouse while the mouse is inside. The
// panel turns its mouse events into these calls and draws what they give.
//
// Errors: none thrown.

#include <optional>
#include <string>
#include <vector>

struct VViewPoint {
    int x = 0;
    int y = 0;
    bool operator==(const VViewPoint&) const = default;
};

// One tick of the ruler: its distance from the ruler's origin along the
// ruler (points), its length across, and its label (empty: none).
struct VRulerTick {
    double at = 0.0;
    int length = 0;
    std::wstring label;
};

class VImageViewState {
public:
    int GetZoom() const { return zoom_; }
    VViewPoint GetPan() const { return pan_; }
    // The mouse position the ruler is drawn at; nothing while the mouse is
    // outside (then no ruler).
    std::optional<VViewPoint> GetMouse() const { return mouse_; }

    // Wheel steps (positive or negative) change the zoom, never below 1.
    void Wheel(int steps);
    void PressLeft(VViewPoint at);
    void ReleaseLeft() { dragging_ = false; }
    // With the left button held the pan follows the mouse; else the mouse
    // is stored for the ruler (when one can be shown).
    void Move(VViewPoint at, bool rulerPossible);
    void Enter() { inside_ = true; }
    // Forgets the position, which hides the ruler.
    void Leave();
    bool IsDragging() const { return dragging_; }

    // The ruler is drawn: the picture has a millimetre scale and the mouse
    // is inside at a known position.
    bool ShowsRuler(bool hasScale) const { return hasScale && inside_ && mouse_.has_value(); }
    // The ticks of the 100 mm ruler for the picture's millimetres per pixel:
    // every 10 mm 30 long and labelled, every 5 mm 10 long, the others 5
    // long and only above zoom 2.
    std::vector<VRulerTick> GetRulerTicks(double mmPerPixel) const;

private:
    int zoom_ = 1;
    VViewPoint pan_;
    VViewPoint last_;
    std::optional<VViewPoint> mouse_;
    bool inside_ = false;
    bool dragging_ = false;
};
