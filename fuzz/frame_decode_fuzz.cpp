// The frame decoders on untrusted bytes: only a whole 512-byte buffer makes a
// frame; every frame, whatever it holds, decodes by both decoders into a
// valid record whose ranged values lie within their limits and whose
// unranged values that are no number are marked corrupt. An input of several
// frames is also decoded as one ride, each frame continuing the runs of the
// one before.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calclib/intake/framedecoder.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/testing/decodechecks.h"
#include "fuzz_support.h"

namespace frame_decode_fuzz {

void Require(const std::string& broken, const char* where)
{
    if (!broken.empty()) {
        std::fprintf(stderr, "%s: %s\n", where, broken.c_str());
        std::abort();
    }
}

}  // namespace frame_decode_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frame_decode_fuzz;
    fuzz_support::KeepLogSmall();
    std::wstring error;
    const auto whole = VMeasurementFrame::FromBuffer(data, size, error);
    if (whole.has_value() != (size == VMeasurementFrame::kSize) || whole.has_value() == !error.empty())
        std::abort();

    VFrameDecodeContext full;
    full.constantLimit = 1;
    full.offsetPositive = 2.5;
    full.offsetNegative = 1e10;  // drives the system coordinate below 0
    VFrameDecodeContext pprOnly = full;
    pprOnly.pprOnly = true;
    VFrameDecoder fullRide(full);
    VFrameDecoder pprRide(pprOnly);

    for (size_t offset = 0; offset + VMeasurementFrame::kSize <= size; offset += VMeasurementFrame::kSize) {
        const auto frame = VMeasurementFrame::FromBuffer(data + offset, VMeasurementFrame::kSize, error);
        if (!frame)
            std::abort();
        VMvImportedParameter lone;
        DecodeFrameFull(lone, *frame, full);
        Require(testing_support::CheckDecodedRecord(lone), "full");
        VMvImportedParameter lonePpr;
        DecodeFramePprOnly(lonePpr, *frame, pprOnly);
        Require(testing_support::CheckDecodedRecord(lonePpr), "ppr only");

        const VMvImportedParameter a = fullRide.Decode(*frame);
        Require(testing_support::CheckDecodedRecord(a), "full ride");
        Require(testing_support::CheckDecodedRecord(pprRide.Decode(*frame)), "ppr-only ride");
        VMvParameter chain(a);
        chain.Mirror();
    }
    return 0;
}
