#pragma once

// The resolution a drawing is painted at. All geometry of a drawing is in
// device pixels (doubles); page layouts given in centimetres are turned into
// pixels here.
//
// Errors in this library: operations that fail raise the program's runtime
// error "%1% %2%:%3%" with cairo's status text or the message; constructors
// given an empty shared pointer raise "Null pointer %1%:%2%"
// (baselib/exception.h). Nothing here logs.
struct VDrawingDevice {
    // Pixels per centimetre; 96 dpi by default.
    double xResolution = 96.0 / 2.54;
    double yResolution = 96.0 / 2.54;
    // Percent; stored and copied with the device, read by nothing here.
    double zoom = 100.0;
    // The base size of the drawing fonts in centimetres; 0: the tuning value
    // BASE_FONT_SIZE. A drawing that must not depend on the tuning file (the
    // kilometre sheets) sets its own.
    double baseFontSize = 0.0;

    // Pure arithmetic: a zero resolution gives infinities.
    double ToCmX(double x) const { return x / xResolution; }
    double ToCmY(double y) const { return y / yResolution; }
    double ToPixelsX(double cm) const { return cm * xResolution; }
    double ToPixelsY(double cm) const { return cm * yResolution; }
    // baseFontSize, else the tuning value BASE_FONT_SIZE (centimetres, read
    // once per process), in pixels of the vertical resolution.
    double GetBaseFontSize() const;
};
