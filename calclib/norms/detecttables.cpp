#include "calclib/norms/detecttables.h"

#include <atomic>
#include <string>

#include "baselib/exception.h"

VDetectTables::VDetectTables()
    : WidenTable(MakeWidenTable()),
      NarrowTable(MakeNarrowTable()),
      Narrow1520Table(MakeNarrow1520Table()),
      DistortionTable(MakeDistortionTable()),
      ShortDistortionTable(MakeShortDistortionTable()),
      PitTable(MakePitTable()),
      LevelTable(MakeLevelTable()),
      RichTable(MakeRichTable())
{
}

namespace {

// Null until installed; then the one object, which is never replaced.
std::atomic<const VDetectTables*> g_installed{nullptr};

}  // namespace

bool InstallDetectTables()
{
    // Built once, under the guard of the local static, by whichever thread
    // comes first.
    static const VDetectTables tables;
    const VDetectTables* expected = nullptr;
    return g_installed.compare_exchange_strong(expected, &tables, std::memory_order_release,
                                               std::memory_order_relaxed);
}

const VDetectTables& GetDetectTables()
{
    const VDetectTables* tables = g_installed.load(std::memory_order_acquire);
    if (tables == nullptr)
        throw MakeRuntimeError(std::string("Object ") + VDetectTables::kClassName + " is not initialaized.", __FILE__,
                               __LINE__);
    return *tables;
}
