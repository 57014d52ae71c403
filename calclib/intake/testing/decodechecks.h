#pragma once

#include <string>

#include "calclib/intake/importedparameter.h"

namespace testing_support {

// What holds for the record of any frame, whatever its bytes: each ranged
// slot lies within its limits, a slot without a range rule that holds no
// finite number is marked corrupt, the record is valid. The first rule
// broken, or an empty text.
std::string CheckDecodedRecord(const VMvImportedParameter& record);

}  // namespace testing_support
