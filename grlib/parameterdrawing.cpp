#include "grlib/parameterdrawing.h"

void VParameterDrawing::Load(const std::wstring& path)
{
    filePath_ = path;
    ReadGraphDescription(description_, path);
}

std::wstring VParameterDrawing::GetGroup() const
{
    return description_.group.empty() ? std::wstring(L"Прочие") : description_.group;
}
