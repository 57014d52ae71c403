#pragma once

// The notifications a ride hands the track distance for every deviation
// that restricts train speed, with the tear-off slips the distance signs in
// return: one page (notice and slip side by side) per restricting geometry
// deviation, and a collective notice with a slip file for the restricting
// rail gaps and side wear of one track distance. All notices of a ride are
// numbered in one sequence from 1.
//
// The files go into the folder "Уведомления" of the ride's output folder,
// UTF-8 with a byte-order mark, CR LF.
//
// Errors: a notice that cannot be written is logged (file and reason) and
// kept with the number it was given; every later attempt (the next
// deviation, Flush) writes it again, so a legally required notice is never
// dropped without a word. Nothing here throws out of the destructor.
//
// Threads: one ride thread owns the writer.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/vtime.h"

class VAprinfo;
class VBasicOverstep;

// What the writer takes of the decoding modes and the clock.
struct VNotificationSettings {
    std::wstring carNumber;  // the option VPS
    std::wstring chief;      // the option CHIEF
    // The local time now; empty: the computer's.
    std::function<VTime()> clock;
};

class VNotificationWriter {
public:
    using OverstepPtr = std::shared_ptr<VBasicOverstep>;

    explicit VNotificationWriter(const VTime& checkDate, VNotificationSettings settings = {});
    // Flush; a failure is logged.
    ~VNotificationWriter();
    VNotificationWriter(const VNotificationWriter&) = delete;
    VNotificationWriter& operator=(const VNotificationWriter&) = delete;

    // The output folder, file-name stem and a-priori data of a ride part;
    // the counter and the pending list stay.
    void SetRide(const std::wstring& folder, const std::wstring& stem, const VAprinfo& aprinfo);
    // The date and time of the measurement, that of the newest frame.
    void SetCheckDate(const VTime& checkDate);
    // A restricting geometry deviation gets its own notice; a restricting
    // additional-parameter deviation joins the pending list of its track
    // distance (written first when the distance changes or 25 are pending).
    // Notices that failed before are tried again first.
    void AddOverstep(const OverstepPtr& overstep);
    // Writes the pending list (forced) and every notice that failed before.
    void Flush();
    // Writes the pending list as one collective notice and its slip: when
    // forced, or when the track distance changed, or 25 are pending; only a
    // list holding a rail gap or side wear.
    void WriteGapWearNotice(bool forced);
    // The notice of one deviation, with the next number.
    void WriteOverstepNotice(const OverstepPtr& overstep);

    // The number of the last notice given a number.
    uint64_t GetCounter() const { return counter_; }
    size_t GetPendingCount() const { return pending_.size(); }
    const std::wstring& GetPendingPch() const { return pendingPch_; }
    // Notices numbered but not yet written.
    size_t GetUnwrittenCount() const { return unwritten_.size(); }

private:
    // A notice given its number, with everything it shows taken when it
    // got the number, so that a second attempt writes the same notice.
    struct Notice {
        uint64_t number = 0;
        bool single = false;
        bool forced = false;
        std::wstring folder;
        std::wstring stem;
        std::wstring dirCode;
        std::wstring dirName;
        std::wstring wayName;
        VTime checkDate;
        std::wstring pch;
        // Collective: the track distance's name at the last deviation.
        std::wstring pchName;
        // Single: the station text and the picket at the deviation.
        std::wstring stationText;
        int32_t picket = 0;
        std::vector<OverstepPtr> oversteps;
        bool logged = false;
    };

    VTime Now() const;
    Notice MakeNotice(bool single, bool forced) const;
    // Writes the notice's files; false (logged once per notice) when one
    // cannot be written.
    bool Write(Notice& notice);
    // False with the file and the reason when a file cannot be written.
    bool WriteCollective(const Notice& notice, std::wstring& failure) const;
    bool WriteSingle(const Notice& notice, std::wstring& failure) const;
    // Tries every unwritten notice again, oldest first.
    void RetryUnwritten();

    std::wstring folder_;
    std::wstring stem_;
    VTime checkDate_;
    std::shared_ptr<const VAprinfo> aprinfo_;
    VNotificationSettings settings_;
    uint64_t counter_ = 0;
    std::vector<OverstepPtr> pending_;
    std::wstring pendingPch_ = L"ПЧ-0";
    std::wstring latestPch_ = L"ПЧ-0";
    std::deque<Notice> unwritten_;
};
