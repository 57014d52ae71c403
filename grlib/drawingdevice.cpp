#include "grlib/drawingdevice.h"

#include "baselib/debugoption.h"

double VDrawingDevice::GetBaseFontSize() const
{
    return BASE_FONT_SIZE::Instance().value * yResolution;
}
