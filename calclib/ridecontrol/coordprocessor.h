#pragma once

// The answer to one coordinate request, computed on the server thread from
// the published values. The processor keeps working copies of the values
// and takes a new copy of each whose change flag is set when a request
// comes; it owns no socket, so tests and the fuzz target drive it directly.
//
// Errors: none; any request gets an answer of 313 or 1024 bytes.

#include <cstdint>
#include <string>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/ridecontrol/coordanswer.h"
#include "calclib/ridecontrol/coordpublished.h"
#include "calclib/ridecontrol/coordrequest.h"

class VCoordRequestProcessor {
public:
    // verbose: COORDSRV_VERBOSE; above 0 every pick-up of a changed value
    // is logged, above 1 also every request and answer.
    VCoordRequestProcessor(VCoordPublishedValues& values, int verbose);

    // Fills the answer of the form the request asks for and returns true
    // for the new form (ex), false for the old one (old); the other buffer
    // is left as it was. client: the peer's address for the log.
    //  - DPP 0 and offset 0: the current position as the ride side
    //    published it, in the new form with the working car texts (none
    //    in the zero bytes a reset leaves);
    //  - otherwise, with a-priori data and a pair of points that defines a
    //    line (finite, different DPPs): the position at the DPP (the current
    //    answer's when 0) plus the offset; else the no-data answer.
    bool ProcessRequest(VCoordRequestKind kind, uint32_t dpp, float offset, int32_t selector, CoordAnswer& old,
                        CoordAnswerEx& ex, const std::wstring& client);
    bool ProcessRequest(const VCoordRequest& request, CoordAnswer& old, CoordAnswerEx& ex,
                        const std::wstring& client)
    {
        return ProcessRequest(request.kind, request.dpp, request.offset, request.selector, old, ex, client);
    }

    // At verbose above 1, the line of the answer sent: "DPP=…; координата
    // <km>km<m>m (<abs>)", with "; новый формат ответа" for the new form.
    void LogAnswer(uint32_t dpp, bool newForm, const CoordAnswer& old, const CoordAnswerEx& ex) const;

    // The working copies.
    const VMvCoordPointPair& GetPoints() const { return points_; }
    const VAprinfo& GetAprinfo() const { return aprinfo_; }
    const VCoordAnswerContext& GetContext() const { return context_; }

private:
    void PickUpChanges();
    bool PointsValid() const;

    VCoordPublishedValues& values_;
    int verbose_;
    VMvCoordPointPair points_;
    VAprinfo aprinfo_{1};
    VCoordAnswerContext context_;
};

// The point pair defines a line: four finite numbers and two DPPs that
// differ by more than one representable double.
bool IsCoordPointPairValid(const VMvCoordPointPair& points);
// The absolute coordinate at the DPP on the line through the two points.
double CoordAtDpp(const VMvCoordPointPair& points, double dpp);
