#pragma once

// Tells the operator when the car leaves the measured track over a switch
// onto the turnout curve, and when it comes back. The side-track detector
// before this stage marks the frames measured on a side track; this stage
// watches that mark.
//
// Threads: the stage runs in the ride thread, which must not wait for the
// operator: the message goes through a notifier that returns at once.

#include <memory>
#include <utility>

#include "baselib/operatornotifier.h"
#include "baselib/processing.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/tracksituation.h"

// The message of a change: caption "Съезд", the text with the frame's
// absolute coordinate as a railway coordinate of the track situation.
class VDefaultSidewayHandler {
public:
    // The place is told by the ride's situation, which outlives the handler.
    // A null notifier throws "Null pointer".
    VDefaultSidewayHandler(std::shared_ptr<VOperatorNotifier> notifier, const VSituationTexts* situation);

    // onSideway: the car is now on a side track. A frame whose place cannot
    // be told (no track situation) is logged at level error in place of the
    // message; nothing is thrown.
    void OnSidewayChange(const VMvParameter& frame, bool onSideway) const;

private:
    std::shared_ptr<VOperatorNotifier> notifier_;
    const VSituationTexts* situation_;
};

// Passes every frame on at once, in order; at every change of the frames'
// side-track mark it calls the handler. The state before the first frame is
// "on the track", so a section that starts on a side track is reported at
// its first frame. Flush and Finish do nothing.
template <class Handler>
class VSidewayHandler : public VQueuedDataProcessor<std::shared_ptr<VMvParameter>, std::shared_ptr<VMvParameter>> {
public:
    explicit VSidewayHandler(Handler handler) : handler_(std::move(handler)) {}

    void Put(const std::shared_ptr<VMvParameter>& frame) override
    {
        const bool now = frame->sideway;
        if (now != sideway_)
            handler_.OnSidewayChange(*frame, now);
        sideway_ = now;
        output_.push_back(frame);
    }

private:
    Handler handler_;
    bool sideway_ = false;
};
