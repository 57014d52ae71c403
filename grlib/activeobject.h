#pragma once

#include <cstdint>

// An object that is on or off: areas follow the mouse with it, layers,
// axes, elements and providers start on.
class VActiveObject {
public:
    explicit VActiveObject(bool active) : active_(active) {}
    virtual ~VActiveObject() = default;
    virtual void SetActive(bool active) { active_ = active; }
    virtual bool IsActive() const { return active_; }

private:
    bool active_;
};

// An event the window showing a drawing hands in. Only the kind, whether
// dispatching stops, and for a mouse movement the pointer's place in drawing
// pixels are read here; a handler may stop the dispatch.
class VDrawingEvent {
public:
    static constexpr uint32_t MouseMove = 7;

    explicit VDrawingEvent(uint32_t kind, double x = 0, double y = 0) : kind_(kind), x_(x), y_(y) {}
    virtual ~VDrawingEvent() = default;

    uint32_t GetKind() const { return kind_; }
    bool IsStopped() const { return stopped_; }
    void Stop() { stopped_ = true; }
    double GetX() const { return x_; }
    double GetY() const { return y_; }

private:
    uint32_t kind_;
    bool stopped_ = false;
    double x_;
    double y_;
};

// Takes events; true when it changed something that needs a repaint.
class VEventHandler {
public:
    virtual ~VEventHandler() = default;
    virtual bool ProcessEvent(VDrawingEvent& event) = 0;
};
