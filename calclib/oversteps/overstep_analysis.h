#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_record.h"

class VDataTree;
class VDataValueSink;

// A deviation record as the ride stream and the data file keep it: it
// answers its group, its number of elementary deviations and its penalty
// points with the numbers stored, whatever its type, and every other
// operation as VBasicOverstep (so its one-line text and type texts are those
// of the base class). Besides the record it keeps what only the stored form
// has: a description, the instruction in force when it was recorded, an
// edit mark, the hash of its one-line text, its number among repeated
// records and three correction numbers.
//
// Errors: only the constructor from a live deviation throws (an empty
// pointer; decoding modes not loaded or without INSTRUCTION). The readers of
// the stored forms never throw on the stored bytes: a missing or damaged
// field reads as its default.
class VOverstepAnalysis : public VBasicOverstep {
public:
    // An empty record: every own number 0, no description, not edited.
    VOverstepAnalysis();
    // The record read back: its members and the three stored numbers.
    VOverstepAnalysis(VOverstepData data, int group, int64_t amount, int penalty);
    // The record of a live deviation as the ride recorder keeps it: its
    // members, its group, amount and points as it answers them now, the
    // instruction of the decoding modes it carries (else of the process-wide
    // ones, which throw when they are not loaded); points 0 under "ЦП-617";
    // the hash of its one-line text. "Null pointer" for an empty pointer.
    explicit VOverstepAnalysis(const VOverstepPtr& overstep);
    // Everything but the description, which the copy leaves empty.
    VOverstepAnalysis(const VOverstepAnalysis& other);
    VOverstepAnalysis& operator=(const VOverstepAnalysis& other);

    int GetGroup() const override { return group_; }
    int64_t GetAmount() const override { return amount_; }
    int GetPenalty() const override { return penalty_; }

    const std::wstring& GetDescription() const { return description_; }
    // 1 "ЦП-515", 2 "ЦДИ-436/р", 3 "ЦП-617", 0 none of these.
    int GetInstruction() const { return instruction_; }
    bool IsEdited() const { return edited_; }
    void SetEdited(bool edited) { edited_ = edited; }
    uint64_t GetHash() const { return hash_; }
    // The hash of the one-line text of the record as it is now: equal
    // coordinates, values and texts give equal hashes.
    uint64_t ComputeHash() const;
    // 0 for a record whose hash is unique in its list; others mark repeats.
    int32_t GetNumberInRow() const { return numberInRow_; }
    void SetNumberInRow(int32_t number) { numberInRow_ = number; }
    int32_t GetCorrectionKind() const { return correctionKind_; }
    int32_t GetCorrectionReason() const { return correctionReason_; }
    int32_t GetCorrectionPoint() const { return correctionPoint_; }
    void SetCorrection(int32_t kind, int32_t reason, int32_t point);

    // Replace the comments (prefixes) by the pieces of the text between runs
    // of TAB: "a\t\tb" gives a and b, "a\t" gives a and an empty piece, ""
    // one empty piece.
    void SetCommentText(const std::wstring& text);
    void SetPrefixText(const std::wstring& text);

    // The fixed binary form (version 3). A text longer than its field is cut
    // so that its last code unit stays zero.
    void ToRecord(VOverstepRecord& record) const;
    // Fills a record made by the default constructor from a binary record of
    // version 0 to 3 (Size bytes); the hash is computed afresh, the number in
    // row is 0, the description is the stored one-line text. Always true.
    bool FromRecord(const unsigned char* record);

    // The values of the keyed form under "<prefix>.<index>.<key>" (the
    // prefix and its dot left out when empty), in the fixed key order.
    void SaveKeys(VDataValueSink& tree, uint64_t index, const std::wstring& prefix) const;
    // The most values SaveKeys stores for one deviation.
    static size_t GetKeyCount();
    // Reads them back into a record made by the default constructor; a
    // missing key or one of another type reads as its default, a missing or
    // zero hash is computed afresh.
    void LoadKeys(const VDataTree& tree, uint64_t index, const std::wstring& prefix);

private:
    // The field tables of the stored forms fill the members directly.
    friend struct VOverstepAnalysisAccess;

    std::wstring description_;
    int32_t amount_ = 0;
    int32_t instruction_ = 0;
    bool edited_ = false;
    int32_t penalty_ = 0;
    int32_t group_ = 0;
    uint64_t hash_ = 0;
    int32_t numberInRow_ = 0;
    int32_t correctionKind_ = 0;
    int32_t correctionReason_ = 0;
    int32_t correctionPoint_ = 0;
};

using VOverstepAnalysisPtr = std::shared_ptr<VOverstepAnalysis>;
