// The coordinate server's requests: any bytes read as the stream a client
// sends on one connection, request after request, through the parser and
// the request processor, against a published ride and against the state
// after a reset. Every request that parses gets an answer of the form it
// asks for, carrying a signature of the service (or the zero bytes of a
// reset current answer); the stream ends at the first unknown signature or
// a body cut short, as the connection would.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "calclib/ridecontrol/coordprocessor.h"
#include "calclib/ridecontrol/coordrequest.h"
#include "calclib/ridecontrol/testing/coordpublisher.h"
#include "fuzz_support.h"

namespace coordrequest_fuzz {

bool Answered(const uint8_t* answer, size_t size)
{
    if (std::memcmp(answer, "CXANSWER", 8) == 0 || std::memcmp(answer, "CXANSWRX", 8) == 0)
        return true;
    for (size_t i = 0; i < size; ++i)
        if (answer[i] != 0)
            return false;
    return true;
}

void Serve(const uint8_t* data, size_t size, bool ride)
{
    static const testing_support::VPublishedRide published = testing_support::MakePublishedRide();
    static VCoordPublishedValues* const values = new VCoordPublishedValues;
    static VCoordRequestProcessor* const processor = new VCoordRequestProcessor(*values, 2);
    if (ride)
        testing_support::PublishRide(*values, published);
    else
        values->Reset();

    size_t at = 0;
    while (size - at >= kCoordSignatureSize) {
        const std::optional<VCoordRequestKind> kind = MatchCoordSignature(data + at);
        if (!kind)
            return;
        at += kCoordSignatureSize;
        const size_t body = CoordRequestBodySize(*kind);
        if (size - at < body)
            return;
        const std::optional<VCoordRequest> request = ParseCoordRequestBody(*kind, data + at, body);
        at += body;
        fuzz_support::Require(request.has_value(), "a whole body parses");
        CoordAnswer old;
        CoordAnswerEx ex;
        old.fill(0xAA);
        ex.fill(0xAA);
        const bool newForm = processor->ProcessRequest(*request, old, ex, L"127.0.0.1");
        processor->LogAnswer(request->dpp, newForm, old, ex);
        fuzz_support::Require(newForm == IsNewFormRequest(*request), "the form the request asks for");
        fuzz_support::Require(newForm ? Answered(ex.data(), ex.size()) : Answered(old.data(), old.size()),
                              "an answer of the service");
    }
}

}  // namespace coordrequest_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coordrequest_fuzz;
    fuzz_support::KeepLogSmall();
#ifdef MV_FUZZING
    // One state per input while fuzzing, picked by the length.
    Serve(data, size, size % 2 == 0);
#else
    Serve(data, size, true);
    Serve(data, size, false);
#endif
    return 0;
}
