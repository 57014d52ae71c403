/*
 * Returns the width message first, then the height message, or nothing when both limits hold.
 */
#include "mv/core/screensize.h"

std::optional<std::wstring> CheckScreenSize(int w, int h)
{
    if (w < kMinScreenWidth)
        return L"Минимальная допустимая ширина экрана 1024px";
    if (h < kMinScreenHeight)
        return L"Минимальная допустимая высота экрана 600px";
    return std::nullopt;
}
