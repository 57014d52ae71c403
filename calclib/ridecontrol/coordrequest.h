#pragma once

// The requests of the coordinate service: an 8-byte signature and a body
// whose length the signature fixes. Parsing is a pure function of the bytes.
//
//   "CXQUESTI"  4 bytes: DPP (uint32)                           old answer
//   "CXQUESTJ"  8 bytes: DPP, offset (float32, m)               new answer
//   "CXQUEST2" 56 bytes: DPP, offset, form selector (int32),    new answer when
//                        44 bytes not read                      the selector > 0
//
// Errors: a signature that is none of the three, or a body of the wrong
// length, gives no request (std::nullopt); nothing throws.

#include <cstddef>
#include <cstdint>
#include <optional>

inline constexpr size_t kCoordSignatureSize = 8;

// In the order of the signatures.
enum class VCoordRequestKind : int {
    Old = 0,       // "CXQUESTI"
    New = 1,       // "CXQUESTJ"
    Selected = 2,  // "CXQUEST2"
};

struct VCoordRequest {
    VCoordRequestKind kind = VCoordRequestKind::Old;
    uint32_t dpp = 0;
    float offset = 0.0f;
    int32_t selector = 0;
};

// The kind of the 8 signature bytes, or nothing.
std::optional<VCoordRequestKind> MatchCoordSignature(const uint8_t* signature);
// The body's length for the kind: 4, 8 or 56.
size_t CoordRequestBodySize(VCoordRequestKind kind);
// The fields of a body of exactly CoordRequestBodySize(kind) bytes.
std::optional<VCoordRequest> ParseCoordRequestBody(VCoordRequestKind kind, const uint8_t* body, size_t size);
// Signature and body together.
std::optional<VCoordRequest> ParseCoordRequest(const uint8_t* signature, const uint8_t* body, size_t size);
// The new, 1024-byte form is answered: "CXQUESTJ", or "CXQUEST2" with a
// selector above 0.
bool IsNewFormRequest(const VCoordRequest& request);
