/*
 * Test helpers that set one option of the process-wide detect or calc singleton and only then mark
 * that singleton initialised.
 */
#include "calclib/options/testing/scopedoptions.h"

namespace testing_support {

void SetDetectOption(const std::wstring& name, const std::wstring& value)
{
    VSingleton<VDetectOptions>::Instance().GetOption(name).SetValue(value);
    VSingleton<VDetectOptions>::SetInitialized();
}

void SetCalcOption(const std::wstring& name, const std::wstring& value)
{
    VSingleton<VCalcOptions>::Instance().GetOption(name).SetValue(value);
    VSingleton<VCalcOptions>::SetInitialized();
}

}  // namespace testing_support
