#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "calclib/intake/measurementframe.h"

namespace testing_support {

// A measurement frame set field by field. It starts as a valid version-9
// frame whose values lie inside every range and whose corrupt words are 0.
//
//     VMeasurementFrame f = VFrameBuilder().Set(L"width", 1530).Set(L"corrupt", 0x2).Frame();
class VFrameBuilder {
public:
    VFrameBuilder();
    explicit VFrameBuilder(const VMeasurementFrame& frame) : frame_(frame) {}

    // The named field of the frame's field table, the value converted to the
    // field's type (integers truncated, modulo their width). An unknown name
    // throws std::invalid_argument.
    VFrameBuilder& Set(std::wstring_view field, double value);
    // Any offset, by the value's own type.
    template <class T>
    VFrameBuilder& SetAt(std::size_t offset, T value)
    {
        frame_.Set<T>(offset, value);
        return *this;
    }
    // The version word: the version and bit 15.
    VFrameBuilder& Version(int version, bool flag = false);

    const VMeasurementFrame& Frame() const { return frame_; }
    // The 512 bytes.
    std::string Bytes() const;

private:
    VMeasurementFrame frame_;
};

}  // namespace testing_support
