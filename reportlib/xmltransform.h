#pragma once

// Applies an XSLT stylesheet to a document with libxslt, both given as UTF-8
// texts; the result is the output text. Neither text is trusted: they are
// parsed without network access or external entities, and the stylesheet
// may read files but neither write files, create folders nor use the
// network. A text libxml2 cannot parse, a stylesheet libxslt rejects or a
// transformation that fails raises "Не удалось сформировать html-документ.",
// an empty result "Не удалось сохранить html-документ." (runtime errors in
// the program's location form); libxslt's own messages go to the program
// log at level error.

#include <string>

std::string TransformXml(const std::string& xml, const std::string& stylesheet);
