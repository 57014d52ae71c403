#pragma once

// The checksum of protected reports: SHA-1 of the salt and then, in document
// order, every attribute value (not its name) and every text of the document
// as UTF-8; comments, processing instructions, CDATA sections and the prolog
// do not count. Written as the five state words of the digest, each in
// lowercase hexadecimal without leading zeros, as the content of the
// processing instruction "cs" in the prolog. Every reader of protected
// reports recomputes these bytes from the saved document: the order and the
// form are a contract, kept exactly.

#include <string>

#include "reportlib/xmldocument.h"

// The salt, a constant of every protected report.
inline constexpr const char* kReportChecksumSalt = "Tq7WmPaXe2LhVr9K";

std::string ComputeReportChecksum(const xmlDoc* doc);
