/*
 * Builds the text columns of a kilometre: the picket-by-picket description of its deviations, the
 * score and restriction lines, the speeds line and the mark word. Each text is assembled in a wide
 * string stream from the kilometre's deviation queue and place. The instruction in force decides
 * which parts appear and in what form speeds are written; it comes either from the decoding modes
 * or from the place's code. Filtered views from overstepfilterview pick the deviations for some
 * parts, and FindGreatest keeps only the largest of such a view. A corrupt or no-speeds kilometre
 * gets short fixed texts instead.
 */
#include <cmath>
#include <map>
#include <sstream>

#include "baselib/log.h"
#include "baselib/textformat.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstepfilterview.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// The deviation with the greatest value of a view; the first of equal
// maxima. Null when the view is empty.
const VBasicOverstep* FindGreatest(const VOverstepFilterView& view)
{
    const VBasicOverstep* best = nullptr;
    // Strict > keeps the earliest of equal values, in view order.
    for (const auto& o : view)
        if (!best || o->GetValue() > best->GetValue())
            best = o.get();
    return best;
}

// Name, value, "/", length and a blank.
void WriteValueLength(std::wostringstream& out, const VBasicOverstep& o)
{
    out << o.GetNameText() << L" " << o.GetValueText() << L"/" << o.GetLengthText() << L" ";
}

}  // namespace

std::wstring GetMarkWord(int mark)
{
    // A function-local static is built once, on the first call, under the language's rule for
    // local statics, even when several readers arrive at once.
    static const std::map<int, std::wstring> words = {
        {2, L"Неуд."}, {3, L"Уд."}, {4, L"Хор."}, {5, L"Отл."}};
    const auto found = words.find(mark);
    return found == words.end() ? L"-" : found->second;
}

std::wstring VMVKmData::SpeedsToText(const VSpeeds& speeds) const
{
    // The form is chosen from the decoding modes, not from place_.instruction: the short string
    // under ЦДИ-436, the compact string otherwise.
    return GetOptions().IsInstructionCDI436() ? speeds.ToShortString() : speeds.ToCompactString();
}

std::wstring VMVKmData::GetDescription(VOverstepTypeSet types) const
{
    const bool corrupt = IsCorrupt();
    const bool noSpeeds = HasNoSpeeds();
    // Both phrases can appear, each ending in a blank. The deviation list is then skipped
    // entirely.
    if (corrupt || noSpeeds) {
        std::wstring text;
        if (corrupt)
            text += L"отказ ГРК ";
        if (noSpeeds)
            text += L"не заданы установленные скорости ";
        return text;
    }

    std::wostringstream out;
    for (const VAprinfoPkRecord& pk : place_.km.pk) {
        // Zero-length pickets are skipped. Base and end may come in either order, so the interval
        // is normalised, closed at the low end and open at the high end. A coordinate on a shared
        // boundary therefore falls into one picket only.
        if (pk.len == 0)
            continue;
        const VInterval picket(std::min(pk.base, pk.end), std::max(pk.base, pk.end), true, false);
        bool heading = false;
        for (const auto& o : MakePicketRestrictionView(oversteps_, types, picket)) {
            // The picket heading is written once, before its first restriction. A picket without
            // restrictions gets no heading.
            if (!heading) {
                out << L"пк" << pk.pk << L" ";
                heading = true;
            }
            out << L"V=" << o->GetRestrictionText() << L" " << o->GetNameText() << L" ";
            const std::wstring value = o->GetValueText();
            // A value text of exactly "0" is left out, and the length is written only when it is
            // not zero.
            if (value != L"0")
                out << value;
            if (o->GetLength() != 0)
                out << L"/" << o->GetLengthText();
            out << L" " << o->GetCommentColumnText() << L" ";
        }
        // Non-restricting deviations of type 20100 or 20101 whose coordinate lies in the picket
        // follow the restrictions. They get no heading of their own.
        for (const auto& o : oversteps_) {
            if (o->RestrictsSpeed() || !types.contains(o->GetType()) || !(o->IsType(20100) || o->IsType(20101)) ||
                !picket.Contains(o->GetCoord()))
                continue;
            out << o->GetNameText() << L" " << o->GetValueText() << L" " << o->GetCommentColumnText() << L" ";
        }
    }
    // The parts after the picket loop cover the whole kilometre, and each part is written only
    // when its type is in the set.
    if (types.contains(76))
        for (const auto& o : MakePrUView(oversteps_))
            WriteValueLength(out, *o);
    auto writeGap = [&](const VBasicOverstep& o) {
        // The gap's comment part is the first comment that matches the pattern "стр.к" as a
        // whole-string regex, or empty when none does. No blank follows it.
        out << o.GetNameText() << L" " << o.GetValueText() << L" " << o.FindComment(L"стр.к");
    };
    if (types.contains(21))
        for (const auto& o : MakeLeftGapView(oversteps_))
            writeGap(*o);
    // Type 22 has no view; its non-restricting deviations are listed in queue order.
    if (types.contains(22))
        for (const auto& o : oversteps_)
            if (o->IsType(22) && !o->RestrictsSpeed())
                writeGap(*o);
    if (types.contains(93))
        for (const auto& o : oversteps_)
            if (o->IsType(93))
                out << o->GetNameText() << L" " << o->GetValueText() << L" ";
    if (types.contains(90)) {
        const VBasicOverstep* best = FindGreatest(MakeJaggyProfileView(oversteps_));
        if (best)
            WriteValueLength(out, *best);
    }
    if (types.contains(10083)) {
        const VBasicOverstep* best = FindGreatest(MakeExtraAnpView(oversteps_));
        if (best)
            WriteValueLength(out, *best);
    }
    // This part appears only when the set holds every word of MultiplePitFlags. The single
    // greatest pit is then written together with its comment column.
    const bool allPitWords = std::all_of(MultiplePitFlags.begin(), MultiplePitFlags.end(),
                                         [&](uint32_t word) { return types.contains(word); });
    if (allPitWords) {
        const VBasicOverstep* best = FindGreatest(MakeQualifiedPitView(oversteps_));
        if (best) {
            WriteValueLength(out, *best);
            out << best->GetCommentColumnText() << L" ";
        }
    }
    // The marker is added when no deviation of the set restricts speed but its score exceeds the
    // mark 3 threshold. For example, with instruction 2, not fast and a score of 210, 210 is above
    // 200, so the marker is written.
    if (!HasRestriction(types) &&
        GetTypesScore(types) > GetMarkThreshold(place_.instruction, 3, IsFast()))
        out << L"сумм. ";
    return out.str();
}

std::wstring VMVKmData::GetScoreText(int group, const VTrackSituation& situation) const
{
    // The assessment stops for a failure or no-speeds kilometre, and none of the counts follow.
    if (IsCorrupt() || HasNoSpeeds())
        return L"Оценка км прекращена ";
    const VDetectOptions& options = GetOptions();
    const bool cp617 = options.IsInstructionCP617();
    const bool cdi436 = options.IsInstructionCDI436();
    std::wostringstream out;
    if (group == 1) {
        if (cp617) {
            const int score = GetScore();
            // Under ЦП-617, a zero score writes no score, and an error record naming the kilometre
            // goes to the log.
            if (score != 0) {
                out << L"Балл: " << score << L" ";
            } else {
                std::wostringstream message;
                message << GetKmNum() << L"км: оценка километра не была произведена";
                VLog::Instance().Write(VLogRecord(message.str(), VLOG_ERROR));
                out.str(std::wstring());
            }
        }
        if (cdi436) {
            const int main = GetMainScore();
            const int curves = GetCurveScore();
            // With SHOW_EXTRA_PENALTY, the extra score joins the total and gets its own field.
            // Otherwise the total is main plus curves.
            if (options.GetOption(L"SHOW_EXTRA_PENALTY").IsYes()) {
                const int extra = GetExtraScore();
                out << FormatText(L"Балл: %1% (Осн: %2% Крив: %3% Доп: %4%)",
                                  {main + curves + extra, main, curves, extra});
            } else {
                out << FormatText(L"Балл: %1% (Осн: %2% Крив: %3%)", {main + curves, main, curves});
            }
        }
        out << L"Кол.ст. - ";
        // The degree sums are for group 1: degree 1 only under ЦДИ-436, then 2, 3 and 4.
        if (cdi436)
            out << L"1:" << SumCategoryPoints(1, 1) << L"; ";
        out << L"2:" << SumCategoryPoints(1, 2) << L"; " << L"3:" << SumCategoryPoints(1, 3) << L"; " << L"4:"
            << SumCategoryPoints(1, 4) << L"; ";
    } else if (group == 2 && cdi436) {
        out << L"Балл - " << GetExtraScore() << L" ";
    }
    // Every group ends with the restriction count, the category restriction text and the absolute
    // mean speed, so a reverse run's negative mean shows unsigned.
    out << L"Кол.огр. " << GetRestrictionCountText(group);
    out << L"Огр. " << GetCategoryRestrictionText(group);
    out << L"Скор." << std::abs(GetMeanSpeed());
    if (cp617)
        out << (situation.FindExclusion(GetBegin()) ? L" [факт]" : L" [паспорт]");
    return out.str();
}

std::wstring VMVKmData::GetSpeedsText(const VTrackSituation& situation) const
{
    std::wostringstream out;
    out << situation.GetDirName() << L"(" << situation.GetDirCode() << L") Путь:" << situation.GetWayName();
    // With repair project speeds, only the project's name, its date and the planned largest speeds
    // are written. Otherwise the line shows the way class (when above 0), the admin section, the
    // established speeds and, when they hold a passenger or freight speed, the temporary speeds.
    if (situation.HasRepairProjectSpeeds()) {
        out << L" Ремонт: " << situation.GetRepairProjectName() << L" "
            << FormatDateRuW(situation.GetRepairProjectDate()) << L" Планир: " << SpeedsToText(place_.maxSpeeds);
    } else {
        const int32_t wayClass = situation.GetWayClass(place_.coord);
        if (wayClass > 0)
            out << L" класс: " << wayClass;
        out << L" " << situation.GetAdminSectionString(place_.coord) << L" Уст: " << SpeedsToText(place_.maxSpeeds);
        if (place_.tempSpeeds.HasPassOrFreight())
            out << L" Врем: " << SpeedsToText(place_.tempSpeeds);
    }
    return out.str();
}

std::wstring VMVKmData::GetMarkText() const
{
    return GetMarkWord(GetMark());
}

std::wstring VMVKmData::GetRestrictionCountText(int group) const
{
    std::wostringstream out;
    // Other instructions give a single number, the group's restriction count.
    if (place_.instruction != 2) {
        out << CountRestrictions(group);
        return out.str();
    }
    // Under instruction 2, a count is written for each listed category whose speed is set in the
    // largest speeds, prefixed by its name. Then come category 0, then 12 and 11 (when either is
    // set), then 1, all separated by slashes. For example, with only category 5 set the text is
    // "стр" followed by the counts for 5, 0 and 1, as in "стр2/0/1".
    static const std::pair<VTrainCategory, const wchar_t*> fast[] = {
        {4, L"сапс"}, {5, L"стр"}, {6, L"лст"}, {7, L"алгр"}, {8, L"алгр(нк)"}, {9, L"н.э."}, {13, L"эксп."}};
    const VSpeeds& speeds = place_.maxSpeeds;
    for (const auto& [category, name] : fast)
        if (speeds.GetSpeed(category).IsSet())
            out << name << CountCategoryRestrictions(group, category) << L"/";
    out << CountCategoryRestrictions(group, 0) << L"/";
    if (speeds.GetSpeed(12).IsSet() || speeds.GetSpeed(11).IsSet())
        out << CountCategoryRestrictions(group, 12) << L"/" << CountCategoryRestrictions(group, 11) << L"/";
    out << CountCategoryRestrictions(group, 1);
    return out.str();
}

std::wstring VMVKmData::GetCategoryRestrictionText(int group) const
{
    VSpeeds permitted;
    // The permitted speeds start from an empty set and take the lowest prk speeds over the group's
    // restricting deviations. They are then lowered by the group's restricted speeds.
    for (const auto& o : oversteps_)
        if (o->GetGroup() == group && o->RestrictsSpeed())
            permitted = MinSpeeds(permitted, o->GetPrkSpeeds());
    return SpeedsToText(GetLoweredSpeeds(permitted, GetCategoryRestrictedSpeeds(group)));
}

std::wstring VMVKmData::GetAllRestrictionText() const
{
    VSpeeds permitted;
    for (const auto& o : oversteps_)
        if (o->RestrictsSpeed())
            permitted = MinSpeeds(permitted, o->GetPrkSpeeds());
    return SpeedsToText(GetLoweredSpeeds(permitted, GetAllRestrictedSpeeds()));
}

std::wstring VMVKmData::GetKmNumText() const
{
    // A kilometre without frames gives empty text, even though its number is known.
    return frames_.empty() ? std::wstring() : std::to_wstring(GetKmNum());
}
