/*
 * Turns the raw bytes of a coordinate request into a VCoordRequest: the signature picks a kind,
 * the kind fixes the body length, and the fields are copied from fixed offsets in the body.
 */
#include "calclib/ridecontrol/coordrequest.h"

#include <cstring>

namespace {

constexpr const char* kSignatures[] = {"CXQUESTI", "CXQUESTJ", "CXQUEST2"};
constexpr size_t kBodySizes[] = {4, 8, 56};

// memcpy rather than a pointer cast, because the body bytes may sit at any alignment.
template <class V>
V GetAt(const uint8_t* at)
{
    V value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

std::optional<VCoordRequestKind> MatchCoordSignature(const uint8_t* signature)
{
    // The loop index becomes the enum value, so kSignatures must stay in VCoordRequestKind order.
    for (int i = 0; i < 3; ++i)
        if (std::memcmp(signature, kSignatures[i], kCoordSignatureSize) == 0)
            return static_cast<VCoordRequestKind>(i);
    return std::nullopt;
}

size_t CoordRequestBodySize(VCoordRequestKind kind) { return kBodySizes[static_cast<int>(kind)]; }

std::optional<VCoordRequest> ParseCoordRequestBody(VCoordRequestKind kind, const uint8_t* body, size_t size)
{
    // Any other length gives nothing, which keeps the reads below inside the body.
    if (size != CoordRequestBodySize(kind))
        return std::nullopt;
    VCoordRequest r;
    r.kind = kind;
    r.dpp = GetAt<uint32_t>(body);
    if (kind != VCoordRequestKind::Old)
        r.offset = GetAt<float>(body + 4);
    if (kind == VCoordRequestKind::Selected)
        r.selector = GetAt<int32_t>(body + 8);
    return r;
}

std::optional<VCoordRequest> ParseCoordRequest(const uint8_t* signature, const uint8_t* body, size_t size)
{
    const std::optional<VCoordRequestKind> kind = MatchCoordSignature(signature);
    if (!kind)
        return std::nullopt;
    return ParseCoordRequestBody(*kind, body, size);
}

bool IsNewFormRequest(const VCoordRequest& request)
{
    return request.kind == VCoordRequestKind::New ||
           (request.kind == VCoordRequestKind::Selected && request.selector > 0);
}
