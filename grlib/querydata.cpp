/*
 * Runs a parameterised SQL query and keeps its result as rows of position, size, labels and flags,
 * read from columns found by name, along with the bounding box of all rows including their sizes.
 * The constructor runs the query at once and Reload runs it again. GetVisibleRange uses binary
 * search on x, so it relies on the rows arriving sorted by ascending x.
 */
#include "grlib/querydata.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <locale>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/exception.h"

namespace {

constexpr double kQueryLargest = std::numeric_limits<double>::max();

std::wstring Lower(std::wstring text)
{
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// The columns a row is read from, by index into the result; -1 absent.
enum Column { X, Y, SizeX, SizeY, Label, ShortLabel, LabelX, LabelY, Flags, ColumnCount };
constexpr const wchar_t* kColumnNames[ColumnCount] = {L"x",     L"y",           L"size_x",  L"size_y", L"label",
                                                      L"short_label", L"label_x", L"label_y", L"flags"};

}  // namespace

// Minima start at the largest double and maxima at its negative, so the first row replaces them;
// an empty result leaves them that way.
VQueryData::VQueryData(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                       const std::wstring& query, const VIBParameters& parameters)
    : database_(std::move(database)),
      transaction_(std::move(transaction)),
      query_(query),
      parameters_(parameters),
      minX_(kQueryLargest),
      maxX_(-kQueryLargest),
      minY_(kQueryLargest),
      maxY_(-kQueryLargest)
{
    if (!database_ || !transaction_)
        throw MakeNullPointerError(__FILE__, __LINE__);
    Reload();
}

void VQueryData::Reload()
{
    VIBDataHandlerParameter result;
    database_->ExecuteStatementW(*transaction_, query_, result, parameters_);
    // Fewer than two columns is treated as an error in the query.
    if (result.GetColumnCount() < 2)
        throw std::runtime_error(WStringToUtf8(L"Ошибка в запросе: " + query_));

    const uint64_t count = result.GetRowCount();
    rows_.resize(count);
    // Reset so that a reload does not keep the extents of an earlier result.
    minX_ = minY_ = kQueryLargest;
    maxX_ = maxY_ = -kQueryLargest;
    if (count == 0)
        return;

    // Every row has the columns of the first, in the same order: the names
    // are looked up once.
    int64_t index[ColumnCount];
    std::fill(std::begin(index), std::end(index), -1);
    for (int64_t j = result.GetColumnCount() - 1; j >= 0; --j) {
        // Names are taken from the first row's fields and lower-cased, so a column "X" matches
        // "x"; a name that is not known is ignored.
        const std::wstring name = Lower(result.GetField(0, static_cast<uint64_t>(j)).GetName());
        for (int c = 0; c < ColumnCount; ++c)
            if (name == kColumnNames[c])
                index[c] = j;  // the first column of a name wins, as the walk goes backwards
    }
    const std::locale& classic = std::locale::classic();
    for (uint64_t i = 0; i < count; ++i) {
        // An absent column reads as 0, or as an empty string in the text lambda.
        auto number = [&](Column c) {
            return index[c] < 0 ? 0.0 : result.GetField(i, static_cast<uint64_t>(index[c])).GetDouble();
        };
        auto text = [&](Column c) {
            return index[c] < 0 ? std::wstring() : result.GetField(i, static_cast<uint64_t>(index[c])).GetString(classic);
        };
        VQueryRow& row = rows_[i];
        row.x = number(X);
        row.y = number(Y);
        row.sizeX = number(SizeX);
        row.sizeY = number(SizeY);
        row.label = text(Label);
        row.shortLabel = text(ShortLabel);
        row.labelX = text(LabelX);
        row.labelY = text(LabelY);
        row.flags = index[Flags] < 0 ? 0 : result.GetField(i, static_cast<uint64_t>(index[Flags])).GetInteger();
        // Both ends of a row's extent count, so a negative size reaches downward; e.g. x 10 with
        // sizeX -3 gives a minimum of 7 and a maximum of 10.
        minX_ = std::min({minX_, row.x, row.x + row.sizeX});
        maxX_ = std::max({maxX_, row.x, row.x + row.sizeX});
        minY_ = std::min({minY_, row.y, row.y + row.sizeY});
        maxY_ = std::max({maxY_, row.y, row.y + row.sizeY});
    }
}

// The y bounds are ignored. The result is a pair of row indices: the last row before minX and the
// first row at or after maxX, each clamped to the rows. E.g. with x at 0, 10, 20 and 30, minX 15
// gives a of 2, so index 1, and maxX 25 gives b of 3, so index 3.
void VQueryData::GetVisibleRange(std::vector<uint64_t>& range, double minX, double, double maxX, double) const
{
    range.clear();
    if (rows_.empty())
        return;
    auto below = [](const VQueryRow& row, double x) { return row.x < x; };
    const uint64_t n = rows_.size();
    const auto a = static_cast<uint64_t>(std::lower_bound(rows_.begin(), rows_.end(), minX, below) - rows_.begin());
    const auto b = static_cast<uint64_t>(std::lower_bound(rows_.begin(), rows_.end(), maxX, below) - rows_.begin());
    range.push_back(a == 0 ? 0 : a - 1);
    range.push_back(b == n ? n - 1 : b);
}
