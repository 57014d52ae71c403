#pragma once

// The measuring computer's stream cut into frames: consecutive 512-byte
// frames from the first byte of a connection, arriving in reads of any
// size. A read lands in the free space after the bytes kept; every whole
// frame is handed on and the bytes of a frame not yet complete are kept for
// the next read. When the connection ends, the partial frame is dropped, so
// that the next connection starts on a frame boundary.
//
// One thread; no allocation after construction.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "calclib/intake/measurementframe.h"

class VFrameStream {
public:
    // Room for that many frames per read (at least one).
    explicit VFrameStream(size_t frames = 128) : buffer_((frames ? frames : 1) * VMeasurementFrame::kSize) {}

    // Where the next read puts its bytes, and how many fit.
    uint8_t* Space() { return buffer_.data() + kept_; }
    size_t SpaceSize() const { return buffer_.size() - kept_; }

    // After a read of n bytes into Space(): take(frame) for each whole frame
    // in order; the rest is kept. n beyond SpaceSize() is taken as
    // SpaceSize().
    template <class Take>
    void Commit(size_t n, Take&& take)
    {
        kept_ += n < SpaceSize() ? n : SpaceSize();
        const size_t whole = kept_ / VMeasurementFrame::kSize;
        for (size_t i = 0; i < whole; ++i) {
            const VMeasurementFrame frame(
                std::span<const uint8_t, VMeasurementFrame::kSize>(buffer_.data() + i * VMeasurementFrame::kSize,
                                                                   VMeasurementFrame::kSize));
            take(frame);
        }
        const size_t used = whole * VMeasurementFrame::kSize;
        if (used > 0 && used < kept_)
            std::memmove(buffer_.data(), buffer_.data() + used, kept_ - used);
        kept_ -= used;
    }

    // The bytes of the frame not yet complete.
    size_t Partial() const { return kept_; }
    // Drops them; returns how many there were.
    size_t Reset()
    {
        const size_t dropped = kept_;
        kept_ = 0;
        return dropped;
    }

private:
    std::vector<uint8_t> buffer_;
    size_t kept_ = 0;
};
