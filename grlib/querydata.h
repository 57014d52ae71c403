#pragma once

// The provider of the report charts: one SQL query against the program's
// database, each result row a point. The query names its columns after the
// point's properties (matched without regard to case): "x", "y", "size_x",
// "size_y", "label", "short_label", "label_x", "label_y", "flags"; a column
// it does not return gives 0 or an empty text, and so does a NULL. Values
// from outside (a way, dates, codes) go as bound parameters beside the SQL
// text, never into it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dblib/ibdatabase.h"
#include "dblib/ibvalue.h"
#include "grlib/dataprovider.h"

struct VQueryRow {
    double x = 0;
    double y = 0;
    double sizeX = 0;
    double sizeY = 0;
    std::wstring label;
    std::wstring shortLabel;
    std::wstring labelX;
    std::wstring labelY;
    int64_t flags = 0;
};

class VQueryData : public VDataProvider {
public:
    // Runs the query at once (Reload); its errors leave no provider. An empty
    // database or transaction raises "Null pointer".
    VQueryData(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
               const std::wstring& query, const VIBParameters& parameters = VIBParameters());

    // Runs the query again in the transaction and replaces the rows and
    // their extent. A result of fewer than two columns raises the runtime
    // error "Ошибка в запросе: " and the SQL text; database errors come out
    // as the database layer raises them.
    void Reload() override;

    uint64_t GetCount() const override { return rows_.size(); }
    // An index past the rows raises std::out_of_range.
    double GetX(uint64_t i) const override { return rows_.at(i).x; }
    double GetY(uint64_t i) const override { return rows_.at(i).y; }
    double GetSizeX(uint64_t i) const override { return rows_.at(i).sizeX; }
    double GetSizeY(uint64_t i) const override { return rows_.at(i).sizeY; }
    uint64_t GetFlags(uint64_t i) const override { return static_cast<uint64_t>(rows_.at(i).flags); }
    std::wstring GetLabel(uint64_t i) const override { return rows_.at(i).label; }
    std::wstring GetShortLabel(uint64_t i) const override { return rows_.at(i).shortLabel; }
    std::wstring GetLabelX(uint64_t i) const override { return rows_.at(i).labelX; }
    std::wstring GetLabelY(uint64_t i) const override { return rows_.at(i).labelY; }
    // The extent of every row with its sizes (x + size x, y + size y); with
    // no rows the minimum lies above the maximum.
    double GetMinX() const override { return minX_; }
    double GetMaxX() const override { return maxX_; }
    double GetMinY() const override { return minY_; }
    double GetMaxY() const override { return maxY_; }
    // Rows taken as ordered by x (the query orders them): from the row just
    // left of minX to the first row at or beyond maxX, by two binary
    // searches; empty with no rows. The y bounds are not used.
    void GetVisibleRange(std::vector<uint64_t>& range, double minX, double maxY, double maxX,
                         double minY) const override;

    const std::wstring& GetQuery() const { return query_; }

private:
    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    std::wstring query_;
    VIBParameters parameters_;
    std::vector<VQueryRow> rows_;
    double minX_;
    double maxX_;
    double minY_;
    double maxY_;
};
