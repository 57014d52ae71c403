#include "calclib/intake/testing/intaketesting.h"

#include "baselib/log.h"

namespace testing_support {

VLogWatch::VLogWatch() : first_(0), level_(VLog::Instance().GetLevel())
{
    VLog::Instance().SetLevel(1000);
    first_ = VLog::Instance().GetCount();
}

VLogWatch::~VLogWatch() { VLog::Instance().SetLevel(level_); }

std::vector<std::wstring> VLogWatch::At(int level) const
{
    std::vector<std::wstring> texts;
    const std::size_t count = VLog::Instance().GetCount();
    for (std::size_t i = first_; i < count; ++i) {
        const VLogRecord record = VLog::Instance().GetRecord(i);
        if (record.GetLevel() == level)
            texts.push_back(record.GetText());
    }
    return texts;
}

std::size_t VLogWatch::Count(int level, const std::wstring& part) const
{
    std::size_t n = 0;
    for (const std::wstring& text : At(level))
        if (text.find(part) != std::wstring::npos)
            ++n;
    return n;
}

VAprinfo MakeWay(int firstKm, int count, double base, float length)
{
    VAprinfo a(1);
    for (int i = 0; i < count; ++i) {
        VAprinfoKmRecord km;
        km.km = firstKm + i;
        km.base = base + i * static_cast<double>(length);
        km.end = km.base + length;
        km.len = length;
        km.BuildPickets();
        a.kmList.Add(km);
    }
    a.absCoordBase = base;
    a.absCoordEnd = base + count * static_cast<double>(length);
    return a;
}

VMvImportedParameter MakeReceived(double absCoord, double wayPassed, std::uint32_t dpp, float speed,
                                  std::uint16_t buttons, std::uint32_t rfid)
{
    VMvImportedParameter p;
    p.valid = true;
    p.absCoord = absCoord;
    p.wayPassed = wayPassed;
    p.dpp = dpp;
    p.speed = speed;
    p.buttons = buttons;
    p.rfid = rfid;
    return p;
}

}  // namespace testing_support
