#include "calclib/intake/measurementframe.h"

#include <algorithm>
#include <array>

#include "baselib/textformat.h"

namespace {

constexpr VFrameField kFields[] = {
#define MV_FRAME_ROW(NAME, OFFSET, TYPE, CODE, FROM, COLUMN) \
    {L## #NAME, OFFSET, VFrameFieldType::CODE, FROM, COLUMN},
    MV_FRAME_FIELDS(MV_FRAME_ROW)
#undef MV_FRAME_ROW
};

// The list is in offset order, its fields do not overlap and each one's
// type code matches its C++ type.
constexpr bool FieldsInOrder()
{
    for (std::size_t i = 1; i < std::size(kFields); ++i)
        if (kFields[i - 1].offset + FrameFieldSize(kFields[i - 1].type) > kFields[i].offset)
            return false;
    return true;
}
static_assert(FieldsInOrder(), "frame fields overlap or are out of order");
#define MV_FRAME_TYPE_CHECK(NAME, OFFSET, TYPE, CODE, FROM, COLUMN) \
    static_assert(sizeof(TYPE) == FrameFieldSize(VFrameFieldType::CODE), #NAME ": type and code differ");
MV_FRAME_FIELDS(MV_FRAME_TYPE_CHECK)
#undef MV_FRAME_TYPE_CHECK

}  // namespace

std::span<const VFrameField> GetFrameFields()
{
    return kFields;
}

const VFrameField* FindFrameField(std::wstring_view name)
{
    // Frame generators set fields by name for every frame they make: an
    // index sorted by name rather than a scan of the whole layout.
    static const auto byName = [] {
        std::array<const VFrameField*, std::size(kFields)> index{};
        for (std::size_t i = 0; i < std::size(kFields); ++i)
            index[i] = &kFields[i];
        std::sort(index.begin(), index.end(), [](const VFrameField* a, const VFrameField* b) {
            return std::wstring_view(a->name) < std::wstring_view(b->name);
        });
        return index;
    }();
    const auto it = std::lower_bound(byName.begin(), byName.end(), name,
                                     [](const VFrameField* f, std::wstring_view n) { return std::wstring_view(f->name) < n; });
    return it != byName.end() && (*it)->name == name ? *it : nullptr;
}

std::optional<VMeasurementFrame> VMeasurementFrame::FromBuffer(const void* data, std::size_t size, std::wstring& error)
{
    if (data == nullptr || size != kSize) {
        error = FormatText(L"Кадр измерений отброшен: %1% байт вместо %2%", {data ? size : 0, kSize});
        return std::nullopt;
    }
    VMeasurementFrame frame;
    std::memcpy(frame.bytes_, data, kSize);
    return frame;
}
