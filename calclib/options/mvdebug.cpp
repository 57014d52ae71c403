/*
 * Turns the RA_IMAGE_SERVER debug setting into a wide-text address and logs joint-bar image
 * requests at debug level, but only when an address is set and the coordinate is not 0.
 */
#include "calclib/options/mvdebug.h"

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/speeds.h"

std::wstring GetImageServerAddress()
{
    std::wstring address = StringToWString(RA_IMAGE_SERVER::Instance().value);
    if (!address.empty())
        VLogStream(VLOG_INFO) << L"Адрес сервера изображений: " << address;
    return address;
}

void LogJointBarImageRequest(const std::wstring& address, uint32_t systemCoord, int side)
{
    if (address.empty() || systemCoord == 0)
        return;
    VLogStream(VLOG_DEBUG) << L"Запрос изображения накладки: системная координата " << systemCoord << L"; сторона "
                           << GetSideShortName(side);
}
