#pragma once

// The a-priori data check of the start-of-ride dialog without its windows:
// the SQL text of the chosen stretch that report templates receive as
// SQL_WAY_SECTIONS, and the run of the chosen report builders, one
// transaction each.
//
// In the route mode the text covers every way of the object list; a union
// over more than some sixty ways passes the database's limits on a
// statement (64 KB of text, 256 tables and procedures named in it: each way
// names four), so such a text is made per batch of ways that fits, the rows of
// every batch are collected in the transaction's own table
// (tmp_way_sections), and the templates receive the one text that reads
// them: the same rows as one statement would give.
//
// Errors: RunAprinfoCheck throws nothing: a failing builder is handed to the
// failure seam and the next one runs; the operator's cancellation is logged
// and ends the check.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mv/core/wayobjects.h"

class VIBDatabase;
class VIBTransaction;
class VPreview;
class VProgressInterface;
class VXMLReportBuilder;

inline constexpr const wchar_t* kChooseWayText = L"Выберите направление и путь";
// The longest text handed to a template or run as one statement: Firebird
// takes statements of up to 64 KB, and a template wraps the text in a query
// of its own.
inline constexpr size_t kWaySectionsSqlLimit = 48 * 1024;
// The most ways one statement names: four tables and procedures each, of
// the 256 a statement may name, with room for the template's own.
inline constexpr size_t kWaySectionsPerStatement = 50;

struct VWaySectionsSql {
    std::wstring text;  // empty: nothing to check
    // The message to show the operator (a main way without a direction code).
    std::wstring message;
};

// The text of the stretch: in the main-way mode the current section from
// its start to its end point, in the route mode every way of the list over
// its whole range joined by "union ", in the station-way mode none. Metres
// are truncated toward zero; an apostrophe of a code is doubled.
VWaySectionsSql MakeWaySectionsSql(int32_t mode, const VRouteItem* currentSection, const VWayObjectList& list);

// The route-mode text in batches of ways, each at most limit characters and
// kWaySectionsPerStatement ways.
std::vector<std::wstring> MakeWaySectionsBatches(const VWayObjectList& list, size_t limit = kWaySectionsSqlLimit);

// The text for the templates in the transaction: the text itself when it
// fits the limits, else the rows of every batch inserted into
// tmp_way_sections and the text that reads them back.
std::wstring PrepareWaySectionsSql(VIBDatabase& db, VIBTransaction& transaction, int32_t mode,
                                   const VRouteItem* currentSection, const VWayObjectList& list,
                                   std::wstring& message, size_t limit = kWaySectionsSqlLimit);

// What the check needs of the windows.
struct VAprinfoCheckSeams {
    // A new preview for each builder (may give null).
    std::function<std::shared_ptr<VPreview>()> makePreview;
    // The progress window "Формирование отчета" of one builder (may give null).
    std::function<std::unique_ptr<VProgressInterface>()> makeProgress;
    // The message of a main way without a direction code.
    std::function<void(const std::wstring& text)> showMessage;
    // A builder that failed: the exception, reported to the operator.
    std::function<void(std::exception_ptr error)> reportFailure;
    // The saved document (folder and file name joined).
    std::function<void(const std::wstring& path)> openDocument;
};

struct VAprinfoCheckRequest {
    int32_t mode = 0;
    const VRouteItem* currentSection = nullptr;
    const VWayObjectList* list = nullptr;
    std::wstring outFolder;
    std::wstring openCommand;
    size_t limit = kWaySectionsSqlLimit;
};

// Sets the six parameters of the check on a builder, in their order.
void SetAprinfoCheckParameters(VXMLReportBuilder& builder, const std::wstring& waySectionsSql);

// Builds and saves each chosen report in its own transaction. Answers how
// many reports were saved.
size_t RunAprinfoCheck(const std::vector<std::shared_ptr<VXMLReportBuilder>>& builders,
                       const std::shared_ptr<VIBDatabase>& db, const VAprinfoCheckRequest& request,
                       const VAprinfoCheckSeams& seams);
