/*
 * Builds the rail-profile unit's picture source around one deviation. The constructor reads the
 * server address and port from the options, connects through the transfer object and fetches once.
 * The name and every text are derived from the deviation on each call. The stepping, accept and
 * index methods do nothing, so the picture never changes after construction.
 */
#include "calclib/ridecontrol/imagesourceppr.h"

#include <cwchar>
#include <exception>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/chain/ppranswer.h"
#include "calclib/options/calcoptions.h"
#include "calclib/oversteps/overstep.h"

std::wstring FormatPprFileCode(uint32_t fileCode)
{
    // 32 wide characters easily hold the result: four year digits, four two-digit fields and four
    // underscores make 16 characters.
    wchar_t text[32];
    // The masks match the field widths: month 4 bits, day and hour 5 bits each, minute 6 bits. The
    // year is the top 12 bits, shifted down with no mask.
    std::swprintf(text, sizeof text / sizeof text[0], L"%4i_%02i_%02i_%02i_%02i", static_cast<int>(fileCode >> 20),
                  static_cast<int>((fileCode >> 16) & 0xF), static_cast<int>((fileCode >> 11) & 0x1F),
                  static_cast<int>((fileCode >> 6) & 0x1F), static_cast<int>(fileCode & 0x3F));
    return text;
}

VImageSourcePPR::VImageSourcePPR(std::shared_ptr<const VBasicOverstep> overstep, uint16_t queryWord,
                                 const VCalcOptions& options, std::chrono::milliseconds timeout)
    : transfer_(timeout), queryWord_(queryWord), overstep_(std::move(overstep))
{
    // Checked before any option is read or any connection made, since every later method
    // dereferences overstep_.
    if (!overstep_)
        throw MakeNullPointerError(__FILE__, __LINE__);
    const std::wstring& address = options.GetOption(L"PPR_SERVER_ADDRESS").GetValue();
    if (address.empty()) {
        VLog::Instance().Write(VLogRecord(L"Необходимо указать в настройках адрес сервера изображений ППР", VLOG_ERROR));
        // Returning here leaves transfer_ unconnected and picture_ empty; the source still answers
        // its queries and reports size 0.
        return;
    }
    const std::wstring& port = options.GetOption(L"PPR_SERVER_PORT").GetValue();
    if (port.empty()) {
        VLog::Instance().Write(VLogRecord(L"Необходимо указать в настройках порт сервера изображений ППР", VLOG_ERROR));
        return;
    }
    // Connect throws on a failed resolution or connection, and that exception leaves the
    // constructor. Only the errors raised inside FetchOverstepFrame are caught.
    transfer_.Connect(address, port);
    FetchOverstepFrame();
}

void VImageSourcePPR::FetchOverstepFrame()
{
    // The codes are narrowed to the 32-bit and 16-bit widths that the query carries.
    const auto fileCode = static_cast<uint32_t>(overstep_->GetPprFileCode());
    const auto frameCode = static_cast<uint16_t>(overstep_->GetPprFrameCode());
    // Every std::exception from encoding the query or from the transfer is logged and swallowed,
    // so a failed fetch leaves the picture as it was, here still empty.
    try {
        const auto query = EncodePprQuery(queryWord_, fileCode, frameCode);
        std::string bytes = transfer_.Fetch(query.data(), query.size());
        // An empty result means the server answered with a count of 0, that is, it does not have
        // the frame.
        if (bytes.empty()) {
            VLogStream(VLOG_ERROR) << L"Запрошенный код кадра не обнаружен (" << FormatPprFileCode(fileCode) << L".lsf["
                                   << frameCode << L"])";
            return;
        }
        picture_.Replace(std::move(bytes));
    } catch (const std::exception& e) {
        VLogStream(VLOG_ERROR) << std::string(e.what());
    }
}

std::wstring VImageSourcePPR::GetName() const
{
    return L"PPR_" + FormatPprFileCode(static_cast<uint32_t>(overstep_->GetPprFileCode())) + L"[" +
           std::to_wstring(overstep_->GetPprFrameCode()) + L"]";
}

std::wstring VImageSourcePPR::GetCoordText() const
{
    return FormatWayCoord(overstep_->GetWayCoord());
}

std::wstring VImageSourcePPR::GetFrameText() const
{
    return std::to_wstring(overstep_->GetDpp());
}

std::wstring VImageSourcePPR::GetDateText() const
{
    return FormatTimeRuW(VTime(), 0);
}

std::wstring VImageSourcePPR::GetWayText() const
{
    return overstep_->GetDirCode() + L"-" + overstep_->GetWayName();
}

std::wstring VImageSourcePPR::GetCaption() const
{
    // Built from GetWayText and GetFrameText so that the caption always matches those two texts.
    return GetWayText() + L" " + overstep_->GetDebugString() + L" [" + GetFrameText() + L"]";
}
