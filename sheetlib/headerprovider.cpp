/*
 * Composes the sheet header's single line from the fields the processor and the sheets fill,
 * formatting both times anew at every call.
 */
#include "sheetlib/headerprovider.h"

#include <utility>

#include "baselib/textformat.h"

VMVHeaderProvider::VMVHeaderProvider(const VTime& now, std::wstring versionText)
    : kmTime(now), versionText_(std::move(versionText))
{
}

// The index is ignored. For either direction, 1 picks the first wording and any other value,
// including the initial 0, the second; the duplicate text appears only while the flag is set.
std::wstring VMVHeaderProvider::GetText(uint64_t) const
{
    const std::wstring kmTimeText = FormatTimeRuW(kmTime, 1);
    const std::wstring rideMonth = FormatText(L"%02i-%04i", {int(rideTime.month), int(rideTime.year)});
    const std::wstring rideTimeText = FormatTimeRuW(rideTime, 1);
    return FormatText(L"%s: ПО %s (%s) %s: %s (%s) (БПД от %s) <%s><%s><%s><%s><%s %s><Проезд:%s %s>",
                      {vehicleMaker, versionText_, instruction, vehicleModel, vehicleName, chief, aprinfoDate, comment,
                       kmTimeText, frameDirection == 1 ? L"Прям" : L"Обр", kmDirection == 1 ? L"Вперед" : L"Назад",
                       rideMonth, rideKind, rideTimeText, duplicate ? L"Дубликат" : L""});
}
