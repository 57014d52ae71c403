/*
 * Returns the base font size in pixels.
 */
#include "grlib/drawingdevice.h"

#include "baselib/debugoption.h"

double VDrawingDevice::GetBaseFontSize() const
{
    // For example, 0.3 cm at 96 dpi gives about 11.3 px.
    return (baseFontSize > 0 ? baseFontSize : BASE_FONT_SIZE::Instance().value) * yResolution;
}
