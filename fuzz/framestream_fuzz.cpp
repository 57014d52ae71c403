// The measuring computer's stream on any bytes, cut anywhere: the first two
// bytes choose the sizes of the reads and where connections end, the rest
// is the stream. Every whole frame of a connection comes out once, in
// order, byte for byte; the bytes of a frame cut by the end of a connection
// are dropped and never reach the next one; each frame decodes and gives
// its dump line.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>

#include "calclib/acquisition/framestream.h"
#include "calclib/intake/framedecoder.h"
#include "calclib/intake/inmcsv.h"
#include "fuzz_support.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    if (size < 2)
        return 0;
    uint32_t state = static_cast<uint32_t>(data[0]) << 8 | data[1];
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    const uint8_t* stream = data + 2;
    const size_t length = size - 2;

    VFrameStream cutter(1 + next() % 4);
    VFrameDecoder decoder{VFrameDecodeContext()};
    size_t at = 0;
    size_t connectionStart = 0;  // where the frames of this connection begin
    size_t frames = 0;           // frames out in this connection
    while (at < length) {
        const size_t piece = std::min<size_t>({size_t{1} + next() % 1500, length - at, cutter.SpaceSize()});
        std::memcpy(cutter.Space(), stream + at, piece);
        cutter.Commit(piece, [&](const VMeasurementFrame& frame) {
            const size_t offset = connectionStart + frames * VMeasurementFrame::kSize;
            Require(offset + VMeasurementFrame::kSize <= at + piece, "a frame only from bytes received");
            Require(std::memcmp(frame.Data(), stream + offset, VMeasurementFrame::kSize) == 0, "frames byte for byte");
            ++frames;
            const VMvImportedParameter record = decoder.Decode(frame);
            Require(record.version == frame.GetVersion(), "the version decoded");
            Require(!FormatInmCsvLine(frame, 0).empty(), "a dump line");
        });
        at += piece;
        Require(cutter.Partial() == (at - connectionStart) % VMeasurementFrame::kSize, "the partial frame kept");
        Require(frames == (at - connectionStart) / VMeasurementFrame::kSize, "every whole frame out");
        if (next() % 8 == 0) {
            Require(cutter.Reset() == (at - connectionStart) % VMeasurementFrame::kSize, "the partial frame dropped");
            connectionStart = at;
            frames = 0;
        }
    }
    return 0;
}
