#pragma once

// The ride thread's view of where the car is: the current and the previous
// positioned frame, the texts that describe the current place, the ride
// identifier, and a queue of messages for the operator. The ride thread
// hands it every positioned frame; it looks the place up in the a-priori
// data and builds the coordinate service's current-position answers from
// it; the ride processor's results become messages in its queue, which the
// ride thread then moves through the ride outputs to the window.
//
// Threads: the analyser belongs to the ride thread alone.
// Errors: the look-ups never throw for a coordinate; nothing here throws.

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/processing.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/ridecontrol/coordanswer.h"
#include "calclib/ridecontrol/exchangepacket.h"
#include "calclib/ridecontrol/ridemessages.h"

class VAprinfo;

// The sleeper type as the events and the a-priori panel name it: 0 "ж/б",
// 1 "ж/б до 96 г.", 2 "дерево", any other "не указано".
std::wstring GetSpalaTypeText(int type);

// The texts of a place, as the window and the exchange packets show them.
struct VPositionInfo {
    std::wstring dirCode;
    // 0 when no station is at the coordinate.
    int stationCode = 0;
    // The designation of the track distance ("ПЧ-0" when none).
    std::wstring pchText;
    std::wstring roadCode;
    std::wstring roadName;
    std::wstring dirName;
    std::wstring wayName;
    std::wstring pchName;
    // The station or stretch at the coordinate for the frame's kilometre
    // direction, plain and with the way left to its end.
    std::wstring stationText;
    std::wstring stationTextLong;
    // The EKASUI way code stored for the road code.
    std::wstring ekasuiWayCode;
    bool weldedRailLeft = false;
    bool weldedRailRight = false;
    std::wstring weldedRailLeftNum;
    std::wstring weldedRailRightNum;
    // The machine kind of the test run at the coordinate and its speed of
    // the first train category; -1 when none.
    std::wstring testRunKind;
    int testRunSpeed = -1;
    // The line class of the way and its specialization ("Не задан" and
    // "Не задана" where the a-priori data has none).
    std::wstring wayClassText;
    std::wstring waySpecText;
    VHostInfo rideId;
    int sideTrack = 0;

    // A cleared position info.
    VPositionInfo();

    // Every text empty (the ride identifier's too), station code 0, both
    // welded-rail flags off, test-run speed -1, side track 0.
    void Clear();
};

// What the analysis of the next frame and a change of part read of the frame
// before: its fields copied one by one, a small part of the whole record.
struct VKeptFrame {
    double absCoord = 0.0;
    double boundAbsCoord = 0.0;
    double correctedAbsCoord = 0.0;
    double wayPassed = 0.0;
    VWayCoord wayCoord;
    std::int32_t frameNumber = 0;
    std::int32_t systemDirection = 0;
    std::int32_t section = 0;
    std::int32_t crossover = 0;
    std::uint32_t rfidTag = 0;
    VFloatSlot richLeft;
    VFloatSlot richRight;
    VSpeeds orderSpeeds;
    VSpeeds tempSpeeds;
    float normWidth = 0.0f;
    float normLevel = 0.0f;
    std::int32_t spalaType = 0;
    std::int32_t bridge = 0;
    std::int32_t tunnel = 0;
    std::int32_t straightThread = 0;
    std::int32_t passportPlanElement = 0;
    std::int32_t passportLevelElement = 0;

    // Those of an empty record.
    VKeptFrame();
    void Keep(const VMvParameter& frame);
};

class VPositionAnalyser : public VDataOut<VMvMessageData> {
public:
    VPositionAnalyser();
    ~VPositionAnalyser() override;

    // The queue of the VDataOut side. Flush and Finish do nothing: the
    // analyser holds nothing back.
    bool Ready() const override { return !messages_.Empty(); }
    bool Empty() const override { return messages_.Empty(); }
    const VMvMessageData& Front() const override { return messages_.Front(); }
    void Pop() override { messages_.Pop(); }
    void Flush() override {}
    void Finish() override {}

    VMvMessageQueue& Messages() { return messages_; }

    // ---------------------------------------------------------- per frame
    // In this order: KeepPreviousFrame, SetFrame, SetRideId,
    // ComputeDirections, UpdatePositionTexts.

    // The current frame becomes the previous one.
    void KeepPreviousFrame();
    // The frame becomes the current one; the analyser holds it until
    // HandOverFrame.
    void SetFrame(std::shared_ptr<VMvParameter> frame);
    void SetRideId(const VHostInfo& ids) { rideId_ = ids; }
    const VHostInfo& GetRideId() const { return rideId_; }
    // The current frame's directions from the previous frame: its
    // kilometre direction (-1 when the previous raw absolute coordinate was
    // larger, else 1), its bound direction (the same for the bound
    // coordinate), its movement sign (the sign of the speed, 0 at rest);
    // its sides swapped when the two directions disagree.
    void ComputeDirections();
    // The position texts from the a-priori data at the frame's corrected
    // absolute coordinate, and the frame's a-priori values there: crossover
    // value, order, temporary and test-run speeds, the passport plan and
    // level zero-line elements (curve and level-in-curve states) and whether
    // the level element is a curve's, the level and gauge norms, sleeper
    // type, reference thread, bridge and tunnel states and lengths.
    void UpdatePositionTexts(const VAprinfo& aprinfo);
    // The ride events of the current frame: what changed against the
    // previous frame (or against what was announced last) as messages in
    // the queue, kind 1 for the place and kind 2 for the frame's marks (the
    // eight switch and butt-strap marks only with switchMarks), and the
    // frame stream's irregularities in the program log. Nothing is
    // announced twice while nothing changes.
    void MakeEvents(const VAprinfo& aprinfo, bool switchMarks);
    // True on a frame of the same ride part as the previous frame whose
    // crossover value differs from the previous frame's; false while either
    // frame is missing.
    bool IsPartEndAhead() const;

    // The current-position answers of the coordinate service, from the
    // current frame and the position texts: the old form with the part time
    // value, the orientation sign and the frame's speed; the new form also
    // with the car's name and EKASUI code, the frame's PPR file and frame
    // codes and the ride identifier's session text. The four 8-byte values
    // carry the frame's satellite latitude, longitude and altitude and its
    // raw absolute coordinate.
    CoordAnswer BuildOldCoordAnswer(const VAprinfo& aprinfo, int64_t partTime, int32_t orientation) const;
    CoordAnswerEx BuildCoordAnswer(const VAprinfo& aprinfo, int64_t partTime, int32_t orientation,
                                   const std::wstring& carName, const std::wstring& carCode) const;

    // The coordinate exchange packet of the current frame, all 157 bytes;
    // the texts are converted only when they change.
    void BuildExchangePacket(VCoordExchangePacket& packet, int64_t partTime);

    // The current frame for the ride processor: kept as the previous frame
    // and handed over, so that the processor holds the only reference and
    // the chain works on it without a copy. Empty when no frame is held.
    // Without `whole` only the fields of VKeptFrame are kept, and Current
    // goes on showing the frame last handed over whole: the caller that
    // shows the last frame of a batch asks for the whole record of that one
    // only.
    std::shared_ptr<VMvParameter> HandOverFrame(bool whole = true);

    // The frame being analysed (the one last handed over whole once it is
    // gone); valid only when HasFrame.
    const VMvParameter& Current() const { return current_ ? *current_ : last_; }
    // The fields kept of the frame before the current one (of the frame
    // last handed over, once it is gone).
    const VKeptFrame& Previous() const { return previous_; }
    // Current shows the frame handed over last (false when that one was
    // handed over without its whole record being kept).
    bool HasLastWhole() const { return lastWhole_; }
    bool HasFrame() const { return hasCurrent_; }
    const VPositionInfo& GetPositionInfo() const { return info_; }
    const VPositionInfo& GetPreviousPositionInfo() const { return previousInfo_; }
    // A number (never 0) that changes whenever the position info may have
    // changed: a reader copies the info again only when it differs from the
    // one it saw last, not on every frame.
    std::uint64_t GetPositionInfoRevision() const { return infoRevision_; }
    // At the start of each ride part (and with new a-priori data): both
    // position infos cleared, every text looked up again at the next frame.
    void ClearPositionInfo();

private:
    // What the events announced last, compared with the current place.
    struct Announced {
        std::wstring dirCode;
        std::wstring dirName;
        std::wstring wayName;
        std::wstring pchText;
        std::wstring pchName;
        int stationCode = 0;
        std::wstring stationText;
        bool weldedRailLeft = false;
        bool weldedRailRight = false;
        std::wstring weldedRailLeftNum;
        std::wstring weldedRailRightNum;
        std::wstring testRunKind;
        int testRunSpeed = -1;
        std::wstring wayClassText;
        std::wstring waySpecText;
    };

    // A message of the kind at the current frame's way coordinate.
    void Event(int kind, const std::wstring& text);
    void MakeFrameLogs();
    void MakePlaceEvents();
    void MakeValueEvents(const VAprinfo& aprinfo);
    void MakeCurveEvents(const VAprinfo& aprinfo);

    Announced announced_;

    // What the texts of a place depend on: the a-priori data, the records
    // holding the coordinate, the direction, and the way left to the end of
    // the station as its text rounds it. The texts are looked up again only
    // when it changes, so that a frame costs no allocation.
    struct TextKey {
        const VAprinfo* aprinfo = nullptr;
        size_t station = 0;
        size_t distance = 0;
        size_t weldedLeft = 0;
        size_t weldedRight = 0;
        size_t testRun = 0;
        size_t lineClass = 0;
        int direction = 0;
        bool operator==(const TextKey&) const = default;
    };
    struct LongStationKey {
        size_t station = 0;
        int direction = 0;
        int decimals = 0;
        long long rounded = 0;
        bool operator==(const LongStationKey&) const = default;
    };

    std::shared_ptr<VMvParameter> current_;
    VKeptFrame previous_;
    VMvParameter last_;
    bool lastWhole_ = true;
    bool hasCurrent_ = false;
    bool hasPrevious_ = false;
    VPositionInfo info_;
    VPositionInfo previousInfo_;
    // GetPositionInfoRevision, and the revision previousInfo_ was copied at.
    std::uint64_t infoRevision_ = 1;
    std::uint64_t previousInfoRevision_ = 1;
    VMvMessageQueue messages_;
    VHostInfo rideId_;
    // The exchange packet's text fields as last converted.
    VCp1251Field<8> wayNameField_;
    VCp1251Field<80> stationTextField_;
    // The track-distance code at the current frame, for the answers.
    std::wstring pchCode_;
    bool hasKey_ = false;
    TextKey textKey_;
    LongStationKey longStationKey_;
};
