#pragma once

// Values of statements: one field of a result row, the receivers of result
// rows, and the input values bound to a statement.

#include <cstdint>
#include <ctime>
#include <deque>
#include <locale>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

class VIBDatabase;
class VIBTransaction;
// A fetched column and a statement's result descriptor as the client gives
// them; complete in dblib/ibclient.h.
struct VIBColumn;
struct VIBDescriptor;

// One field of one result row, with its own copy of the value. The column's
// name is shared by every field of the column (one copy per result, not per
// row).
class VIBValue {
public:
    // A value of the given SQL type built from data: for SQL_TEXT a text of
    // length bytes, for SQL_TIMESTAMP a std::tm; a length that is not
    // positive is taken from GetSqlTypeSize. The value is not NULL.
    VIBValue(short type, const void* data, int length);
    // A copy of a fetched column.
    explicit VIBValue(const VIBColumn& column);
    // A NULL value of the given type (the nullable mark is added).
    static VIBValue MakeNull(short type);

    VIBValue(const VIBValue&) = default;
    VIBValue(VIBValue&&) noexcept = default;
    VIBValue& operator=(const VIBValue&) = default;
    VIBValue& operator=(VIBValue&&) noexcept = default;
    ~VIBValue() = default;

    int64_t GetInteger() const;
    double GetDouble() const;
    std::wstring GetString(const std::locale& locale = std::locale::classic()) const;
    std::tm GetDateTime() const;
    bool IsNull() const;
    // The type code as stored, nullable mark included.
    uint16_t GetType() const { return static_cast<uint16_t>(type_); }
    short GetScale() const { return scale_; }
    short GetSubtype() const { return subtype_; }
    // The alias name by which the program knows the column.
    std::wstring GetName() const;
    // The value's bytes (for SQL_TEXT the text without padding removal).
    const std::string& GetData() const { return data_; }

private:
    friend class VIBDataHandlerParameter;
    using Name = std::shared_ptr<const std::wstring>;
    VIBValue() = default;
    VIBValue(const VIBColumn& column, Name name);
    std::string GetText() const;

    short type_ = 0;
    short scale_ = 0;
    short subtype_ = 0;
    int32_t length_ = 0;
    // A string for its short-string buffer: numbers, dates and short texts
    // stay inside the value, so a result of many rows costs no allocation
    // per field.
    std::string data_;
    short nullIndicator_ = 0;
    // The alias name, as GetName gives it; null for a value built from data.
    Name name_;
};

// Data size of an SQL type for a value built without a length.
int GetSqlTypeSize(short type, const char* text);

// Receiver of the rows of a statement with result columns.
class VIBDataHandler {
public:
    virtual ~VIBDataHandler();
    // Once, after the statement was executed, when it has result columns.
    virtual void OnDescribe(const VIBDescriptor& descriptor);
    // For every fetched row, with the descriptor's buffers holding the row.
    virtual void OnFetch(const VIBDescriptor& descriptor, VIBTransaction& transaction);

    VIBDatabase* GetDatabase() const { return database_; }
    VIBTransaction* GetTransaction() const { return transaction_; }

private:
    friend class VIBDatabase;
    VIBDatabase* database_ = nullptr;
    VIBTransaction* transaction_ = nullptr;
};

// Keeps the whole result as rows of values.
class VIBDataHandlerParameter : public VIBDataHandler {
public:
    VIBDataHandlerParameter() = default;

    void OnDescribe(const VIBDescriptor& descriptor) override;
    void OnFetch(const VIBDescriptor& descriptor, VIBTransaction& transaction) override;

    uint64_t GetRowCount() const { return rowEnds_.size(); }
    int64_t GetColumnCount() const { return columnCount_; }
    // Throws std::out_of_range for an index outside the result.
    const VIBValue& GetField(uint64_t row, uint64_t column) const;
    // The row's first value whose alias name equals the name, letter case
    // ignored; VSimpleException when there is none.
    const VIBValue& GetFieldByName(uint64_t row, const std::wstring& name) const;
    bool HasField(const std::wstring& name) const;

private:
    // The fields of one row.
    struct VRow {
        std::deque<VIBValue>::const_iterator values;
        size_t count;
        size_t size() const { return count; }
        const VIBValue& operator[](size_t column) const { return values[static_cast<std::ptrdiff_t>(column)]; }
        const VIBValue& at(size_t column) const
        {
            if (column >= count)
                throw std::out_of_range("VIBDataHandlerParameter: no such column");
            return (*this)[column];
        }
    };
    // Throws std::out_of_range for a row outside the result.
    VRow Row(uint64_t row) const;
    // The fetched row's fields appended to values_.
    void AppendRow(const VIBDescriptor& fetched, VIBTransaction& transaction);
    // The names of the descriptor's columns, made once per result.
    void DescribeColumns(const VIBDescriptor& descriptor);
    // The column whose alias name, in lower case, equals lowerName; -1 when
    // none does.
    int64_t FindColumn(const std::wstring& lowerName) const;

    int64_t columnCount_ = 0;
    // The fields of every row one after another, and where each row ends:
    // no allocation per row or field, and blocks the heap reuses rather
    // than one large array mapped afresh for every result.
    std::deque<VIBValue> values_;
    std::deque<size_t> rowEnds_;
    // Per column: the alias name every field of the column shares, and the
    // same in lower case for the look-ups by name.
    std::vector<VIBValue::Name> names_;
    std::vector<std::wstring> lowerNames_;
};

// Input values of a statement, bound in order to its "?" markers.
class VIBParameters {
public:
    VIBParameters& AddNull();
    VIBParameters& AddInteger(int64_t value);
    VIBParameters& AddDouble(double value);
    // A text, sent in the connection's character set; to a BLOB column it is
    // written as the BLOB's contents.
    VIBParameters& AddString(const std::wstring& value);
    VIBParameters& AddDate(const std::tm& value);
    VIBParameters& AddTimestamp(const std::tm& value);
    // Bytes written as the contents of a BLOB parameter.
    VIBParameters& AddBlob(const std::string& bytes);

    size_t Size() const { return values_.size(); }
    bool Empty() const { return values_.empty(); }

    struct Null {};
    struct Date {
        std::tm value;
    };
    struct Timestamp {
        std::tm value;
    };
    struct Blob {
        std::string bytes;
    };
    using Value = std::variant<Null, int64_t, double, std::wstring, Date, Timestamp, Blob>;
    const std::vector<Value>& Values() const { return values_; }

private:
    std::vector<Value> values_;
};

