/*
 * Builds the stored form of a deviation record, either from numbers read back or from a live
 * deviation. For a live deviation it copies the members and asks for the group, amount and points
 * as they are now. It also records the instruction code and the hash of the one-line text. Copying
 * and assignment carry every own member except the description, which is left empty. The comment
 * and prefix setters replace their lists with the TAB-separated pieces of a text.
 */
#include "calclib/oversteps/overstep_analysis.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "baselib/exception.h"
#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"

namespace {

const VBasicOverstep& Checked(const VOverstepPtr& overstep)
{
    // The check runs inside the base initializer, so an empty pointer throws before GetData would
    // dereference it.
    if (!overstep)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *overstep;
}

const wchar_t* const kInstructionOption = L"INSTRUCTION";

// Runs of TAB count as one separator; leading and trailing ones leave an
// empty piece, and an empty text is one empty piece.
std::vector<std::wstring> SplitAtTabs(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    boost::split(pieces, text, boost::is_any_of(L"\t"), boost::token_compress_on);
    return pieces;
}

}  // namespace

VOverstepAnalysis::VOverstepAnalysis() = default;

VOverstepAnalysis::VOverstepAnalysis(VOverstepData data, int group, int64_t amount, int penalty)
    : VBasicOverstep(std::move(data)), amount_(static_cast<int32_t>(amount)), penalty_(penalty), group_(group)
{
}

VOverstepAnalysis::VOverstepAnalysis(const VOverstepPtr& overstep)
    : VBasicOverstep(Checked(overstep).GetData())
{
    const VBasicOverstep& live = *overstep;
    // Virtual calls keep the live class's own answers, which the base copy of the members alone
    // would not carry.
    amount_ = static_cast<int32_t>(live.GetAmount());
    penalty_ = live.GetPenalty();
    group_ = live.GetGroup();
    data_.type = live.GetFlags();
    // The modes of the ride that found the deviation when it carries them;
    // the process-wide ones (and their not-loaded error) otherwise.
    bool cp617 = false;
    if (data_.options) {
        instruction_ = GetInstructionCode(*data_.options, kInstructionOption);
        cp617 = data_.options->IsInstructionCP617();
    } else {
        const auto options = VSingleton<VDetectOptions>::Snapshot();
        instruction_ = GetInstructionCode(*options, kInstructionOption);
        cp617 = options->IsInstructionCP617();
    }
    // Points are zeroed only after they were read, so under "ЦП-617" the stored record always
    // holds 0 whatever the live class answered.
    if (cp617)
        penalty_ = 0;
    // The hash is taken last, once every member it reads is final.
    hash_ = ComputeHash();
}

// GetAmount, GetPenalty and GetGroup of another analysis record return its stored numbers;
// description_ is not listed and starts empty.
VOverstepAnalysis::VOverstepAnalysis(const VOverstepAnalysis& other)
    : VBasicOverstep(other),
      amount_(static_cast<int32_t>(other.GetAmount())),
      instruction_(other.instruction_),
      edited_(other.edited_),
      penalty_(other.GetPenalty()),
      group_(other.GetGroup()),
      hash_(other.hash_),
      numberInRow_(other.numberInRow_),
      correctionKind_(other.correctionKind_),
      correctionReason_(other.correctionReason_),
      correctionPoint_(other.correctionPoint_)
{
}

VOverstepAnalysis& VOverstepAnalysis::operator=(const VOverstepAnalysis& other)
{
    if (this != &other) {
        // A full copy is built first, then assigned piecewise. Clearing the description keeps
        // assignment in step with the copy constructor.
        VOverstepAnalysis copy(other);
        VBasicOverstep::operator=(copy);
        description_.clear();
        amount_ = copy.amount_;
        instruction_ = copy.instruction_;
        edited_ = copy.edited_;
        penalty_ = copy.penalty_;
        group_ = copy.group_;
        hash_ = copy.hash_;
        numberInRow_ = copy.numberInRow_;
        correctionKind_ = copy.correctionKind_;
        correctionReason_ = copy.correctionReason_;
        correctionPoint_ = copy.correctionPoint_;
    }
    return *this;
}

uint64_t VOverstepAnalysis::ComputeHash() const
{
    return HashName(GetDebugString());
}

void VOverstepAnalysis::SetCorrection(int32_t kind, int32_t reason, int32_t point)
{
    correctionKind_ = kind;
    correctionReason_ = reason;
    correctionPoint_ = point;
}

void VOverstepAnalysis::SetCommentText(const std::wstring& text)
{
    // The old list is replaced whole, and repeated pieces are kept, unlike AddComment.
    data_.comments = SplitAtTabs(text);
}

void VOverstepAnalysis::SetPrefixText(const std::wstring& text)
{
    data_.prefixes = SplitAtTabs(text);
}
