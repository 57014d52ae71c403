// The charts of reports.

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "reportlib/xmldocument.h"
#include "reportlib/xmlreportbuilder.h"

void VXMLReportBuilder::ProcessChart(xmlNode* element)
{
    throw MakeRuntimeError(WStringToString(L"Графики ведомостей ещё не поддерживаются"), __FILE__, __LINE__);
}
