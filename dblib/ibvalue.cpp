/*
 * Converts between the client library's descriptor buffers and typed values. A VIBValue copies one
 * column's raw bytes with its type, scale, subtype, declared length, null indicator and a shared
 * name, and its getters decode those bytes by the type with its low nullable bit cleared.
 * VIBDataHandlerParameter collects fetched rows into one flat deque of values, records where each
 * row ends, and reads text BLOBs whole into text values. VIBParameters gathers values in order.
 * BindParameters matches them to the statement's described inputs, fills caller-owned buffers and
 * indicators, and writes BLOB values first through WriteBlob.
 */
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <iomanip>
#include <sstream>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/textformat.h"
#include "dblib/dbtext.h"
#include "dblib/ibclient.h"
#include "dblib/ibvalue.h"

using dblib_detail::FromConnectionText;
using dblib_detail::ToConnectionText;

namespace {

constexpr short kWin1251 = 52;

std::string NameOf(const char* name, short length)
{
    // Clamps the client's name length to 0..32 bytes and stops at the first NUL inside it, so a
    // length of 40 reads at most 32 bytes.
    if (length < 0)
        length = 0;
    if (length > 32)
        length = 32;
    return std::string(name, strnlen(name, static_cast<size_t>(length)));
}

std::wstring LowerCase(std::wstring text)
{
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

[[noreturn]] void ThrowUnsupported(const std::wstring& details = L"")
{
    V_THROW(L"Тип данных не поддерживается.", details);
}

[[noreturn]] void ThrowVarying()
{
    V_THROW(L"Все поля SQL_VARYING должны быть преобразованы в SQL_TEXT.", L"");
}

template <typename T>
T ReadAs(const std::string& data)
{
    T value{};
    // A buffer shorter than T yields a zero value rather than a partial read; memcpy also avoids
    // unaligned access to the stored bytes.
    if (data.size() >= sizeof(T))
        std::memcpy(&value, data.data(), sizeof(T));
    return value;
}

int64_t PowerOfTen(int exponent)
{
    int64_t p = 1;
    // Stops at 10^18, the largest power of ten an int64_t holds: exponent 2 gives 100, and
    // exponent 25 still gives 10^18.
    for (int i = 0; i < exponent && i < 18; ++i)
        p *= 10;
    return p;
}

// Fixed notation with six decimals under the locale, then trailing zeros and
// a trailing decimal point removed.
std::wstring FormatFloating(double value, const std::locale& locale)
{
    std::wostringstream stream;
    stream.imbue(locale);
    stream << std::fixed << value;
    std::wstring text = stream.str();
    const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(locale).decimal_point();
    // Only text that contains the decimal point is stripped. So 2.5 becomes "2.500000" and then
    // "2.5", and 3.0 becomes "3". A text without the point, such as an infinity, is left as it is.
    if (text.find(point) != std::wstring::npos) {
        while (!text.empty() && text.back() == L'0')
            text.pop_back();
        if (!text.empty() && text.back() == point)
            text.pop_back();
    }
    return text;
}

// An integer with a negative scale written exactly with |scale| decimals.
std::wstring FormatScaled(int64_t value, short scale, const std::locale& locale)
{
    std::wostringstream stream;
    stream.imbue(locale);
    if (scale == 0) {
        stream << value;
        return stream.str();
    }
    if (scale > 0) {
        // Positive scales do not occur in Firebird columns; write the value.
        stream << std::fixed << std::setprecision(0) << static_cast<double>(value) * std::pow(10.0, scale);
        return stream.str();
    }
    const int decimals = -scale;
    const int64_t divisor = PowerOfTen(decimals);
    const bool negative = value < 0;
    // Work on the magnitude without overflowing at the lowest value.
    const uint64_t magnitude = negative ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
    const uint64_t whole = magnitude / static_cast<uint64_t>(divisor);
    const uint64_t fraction = magnitude % static_cast<uint64_t>(divisor);
    const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(locale).decimal_point();
    if (negative)
        stream << L'-';
    // setw applies only to the fraction, which is zero-padded. For example, 12345 with scale -2
    // gives whole 123 and fraction 45, written "123.45". -5 with scale -2 gives magnitude 5, whole
    // 0 and fraction 5, written "-0.05".
    stream << whole << point << std::setw(decimals) << std::setfill(L'0') << fraction;
    return stream.str();
}

std::wstring FormatTime(const std::tm& time, const wchar_t* pattern, const std::locale& locale)
{
    std::wostringstream stream;
    stream.imbue(locale);
    // %x and %X come from the imbued locale, so dates and times follow its conventions.
    stream << std::put_time(&time, pattern);
    return stream.str();
}

}  // namespace

// ---------------------------------------------------------------------------
// VIBValue

int GetSqlTypeSize(short type, const char* text)
{
    // Gives the byte size of a fixed-size type. SQL_TEXT has no fixed size, so the length of the
    // NUL-terminated text is measured instead, with 0 for a null pointer. SQL_VARYING, arrays,
    // SQL_D_FLOAT and unknown codes throw.
    switch (type) {
    case SQL_TEXT:
        return text ? static_cast<int>(std::strlen(text)) : 0;
    case SQL_DOUBLE:
    case SQL_TIMESTAMP:
    case SQL_BLOB:
    case SQL_BLOB + 1:
    case SQL_QUAD:
    case SQL_INT64:
        return 8;
    case SQL_FLOAT:
    case SQL_LONG:
    case SQL_TYPE_TIME:
    case SQL_TYPE_DATE:
        return 4;
    case SQL_SHORT:
        return 2;
    case SQL_VARYING:
        ThrowVarying();
    case SQL_D_FLOAT:
        ThrowUnsupported(L"SQL_D_FLOAT");
    case SQL_ARRAY:
        ThrowUnsupported(L"SQL_ARRAY");
    default:
        ThrowUnsupported();
    }
}

VIBValue::VIBValue(short type, const void* data, int length)
{
    type_ = type;
    // A non-positive length asks GetSqlTypeSize, which for text takes the C string length of data.
    if (length <= 0)
        length = GetSqlTypeSize(type, static_cast<const char*>(data));
    length_ = length;
    const short base = type & ~1;
    if (base == SQL_TEXT) {
        // Text gets two zero bytes beyond its length, so its buffer always ends in NUL.
        data_.assign(static_cast<size_t>(length) + 2, '\0');
        if (data && length > 0)
            std::memcpy(data_.data(), data, static_cast<size_t>(length));
    } else if (base == SQL_TIMESTAMP) {
        // For a timestamp, data points to a std::tm, which is encoded here. The buffer is never
        // smaller than an ISC_TIMESTAMP, whatever length was passed.
        data_.assign(std::max<size_t>(static_cast<size_t>(length), sizeof(ISC_TIMESTAMP)), '\0');
        if (data) {
            std::tm time = *static_cast<const std::tm*>(data);
            isc_encode_timestamp(&time, reinterpret_cast<ISC_TIMESTAMP*>(data_.data()));
        }
    } else {
        data_.assign(static_cast<size_t>(length), '\0');
        if (data && length > 0)
            std::memcpy(data_.data(), data, static_cast<size_t>(length));
    }
    // A value built this way is never NULL: IsNull needs an indicator of -1.
    nullIndicator_ = 0;
}

namespace {

std::wstring AliasName(const XSQLVAR& var) { return FromConnectionText(NameOf(var.aliasname, var.aliasname_length)); }

}  // namespace

// The alias name becomes a shared string. The constructor taking a Name lets all rows of a result
// share one string per column.
VIBValue::VIBValue(const VIBColumn& column) : VIBValue(column, std::make_shared<const std::wstring>(AliasName(column.var)))
{
}

VIBValue::VIBValue(const VIBColumn& column, Name name)
    : type_(column.var.sqltype),
      scale_(column.var.sqlscale),
      subtype_(column.var.sqlsubtype),
      length_(column.var.sqllen),
      name_(std::move(name))
{
    const short base = type_ & ~1;
    // A negative sqllen counts as 0; text again gets two trailing zero bytes.
    const size_t length = column.var.sqllen > 0 ? static_cast<size_t>(column.var.sqllen) : 0;
    data_.assign(base == SQL_TEXT ? length + 2 : length, '\0');
    if (column.var.sqldata && length > 0)
        std::memcpy(data_.data(), column.var.sqldata, length);
    // Without an indicator pointer the value counts as not NULL.
    nullIndicator_ = column.var.sqlind ? *column.var.sqlind : 0;
}

VIBValue VIBValue::MakeNull(short type)
{
    VIBValue value;
    // NULL needs both the nullable bit in the type and an indicator of -1; the data stays empty.
    value.type_ = static_cast<short>(type | 1);
    value.nullIndicator_ = -1;
    return value;
}

bool VIBValue::IsNull() const { return (type_ & 1) != 0 && nullIndicator_ == -1; }

std::wstring VIBValue::GetName() const { return name_ ? *name_ : std::wstring(); }

std::string VIBValue::GetText() const
{
    if (data_.empty())
        return std::string();
    // Reads at most the declared length, cuts the text at the first NUL and drops trailing
    // whitespace: length 4 with the bytes "ab  " gives "ab".
    const size_t length = std::min(data_.size(), static_cast<size_t>(std::max(length_, 0)));
    std::string text(data_.data(), length);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

int64_t VIBValue::GetInteger() const
{
    // NULL reads as 0, not as an error.
    if (IsNull())
        return 0;
    switch (type_ & ~1) {
    case SQL_TEXT:
        // boost::lexical_cast parses the whole text and throws when it is not an integer.
        return boost::lexical_cast<int64_t>(GetText());
    case SQL_DOUBLE: {
        const double v = ReadAs<double>(data_);
        // The negated test also rejects NaN. The 9.2e18 bound keeps the cast within int64_t, and
        // the fraction is cut toward zero.
        if (!(std::fabs(v) < 9.2e18))
            ThrowUnsupported(FormatText(L"[%d]", {type_}));
        return static_cast<int64_t>(v);
    }
    case SQL_FLOAT: {
        const float v = ReadAs<float>(data_);
        if (!(std::fabs(v) < 9.2e18f))
            ThrowUnsupported(FormatText(L"[%d]", {type_}));
        return static_cast<int64_t>(v);
    }
    // Integer types return the stored number without applying the scale: 123.45 stored as 12345
    // with scale -2 returns 12345.
    case SQL_LONG:
        return ReadAs<int32_t>(data_);
    case SQL_SHORT:
        return ReadAs<int16_t>(data_);
    case SQL_INT64:
        return ReadAs<int64_t>(data_);
    default:
        ThrowUnsupported(FormatText(L"[%d]", {type_}));
    }
}

double VIBValue::GetDouble() const
{
    if (IsNull())
        return 0.0;
    // Example: 12345 with scale -2 is divided by 100 and gives 123.45. Floating types ignore the
    // scale, and text and other types throw.
    const double divisor = scale_ < 0 ? static_cast<double>(PowerOfTen(-scale_)) : 1.0;
    switch (type_ & ~1) {
    case SQL_DOUBLE:
        return ReadAs<double>(data_);
    case SQL_FLOAT:
        return ReadAs<float>(data_);
    case SQL_LONG:
        return ReadAs<int32_t>(data_) / divisor;
    case SQL_SHORT:
        return ReadAs<int16_t>(data_) / divisor;
    case SQL_INT64:
        return static_cast<double>(ReadAs<int64_t>(data_)) / divisor;
    default:
        ThrowUnsupported();
    }
}

std::wstring VIBValue::GetString(const std::locale& locale) const
{
    if (IsNull())
        return std::wstring();
    // Integers are written exactly with their scale, floating values with at most six decimals,
    // dates and times in the locale's formats, and a BLOB only as its id.
    switch (type_ & ~1) {
    case SQL_VARYING:
        ThrowVarying();
    case SQL_TEXT:
        return FromConnectionText(GetText());
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FormatFloating(ReadAs<double>(data_), locale);
    case SQL_FLOAT:
        return FormatFloating(ReadAs<float>(data_), locale);
    case SQL_LONG:
        return FormatScaled(ReadAs<int32_t>(data_), scale_, locale);
    case SQL_SHORT:
        return FormatScaled(ReadAs<int16_t>(data_), scale_, locale);
    case SQL_INT64:
        return FormatScaled(ReadAs<int64_t>(data_), scale_, locale);
    case SQL_TIMESTAMP:
        return FormatTime(GetDateTime(), L"%x %X", locale);
    case SQL_TYPE_TIME:
        return FormatTime(GetDateTime(), L"%X", locale);
    case SQL_TYPE_DATE:
        return FormatTime(GetDateTime(), L"%x", locale);
    case SQL_BLOB:
        return FormatText(L"BLOB(id=%1%)", {ReadAs<int64_t>(data_)});
    case SQL_ARRAY:
        return L"SQL_ARRAY";
    case SQL_QUAD:
        return L"SQL_QUAD";
    default:
        ThrowUnsupported();
    }
}

std::tm VIBValue::GetDateTime() const
{
    std::tm time{};
    // NULL gives a value-initialized std::tm; only timestamp, time and date types are decoded, and
    // the rest throw.
    if (IsNull())
        return time;
    switch (type_ & ~1) {
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP stamp = ReadAs<ISC_TIMESTAMP>(data_);
        isc_decode_timestamp(&stamp, &time);
        return time;
    }
    case SQL_TYPE_TIME: {
        const ISC_TIME value = ReadAs<ISC_TIME>(data_);
        isc_decode_sql_time(&value, &time);
        return time;
    }
    case SQL_TYPE_DATE: {
        const ISC_DATE value = ReadAs<ISC_DATE>(data_);
        isc_decode_sql_date(&value, &time);
        return time;
    }
    default:
        ThrowUnsupported();
    }
}

// ---------------------------------------------------------------------------
// Result handlers

VIBDataHandler::~VIBDataHandler() = default;
// The base handler ignores both calls, so a derived handler overrides only what it needs.
void VIBDataHandler::OnDescribe(const VIBDescriptor&) {}
void VIBDataHandler::OnFetch(const VIBDescriptor&, VIBTransaction&) {}

void VIBDataHandlerParameter::DescribeColumns(const VIBDescriptor& described)
{
    const XSQLDA* descriptor = described.sqlda;
    names_.clear();
    lowerNames_.clear();
    columnCount_ = descriptor->sqld;
    // Each alias becomes one shared name used by every value of its column. Its lowercase form
    // sits at the same index for lookups that ignore case.
    for (short i = 0; i < descriptor->sqld; ++i) {
        auto name = std::make_shared<const std::wstring>(AliasName(descriptor->sqlvar[i]));
        lowerNames_.push_back(LowerCase(*name));
        names_.push_back(std::move(name));
    }
}

void VIBDataHandlerParameter::OnDescribe(const VIBDescriptor& described)
{
    // A new description starts a new result, so the rows of an earlier statement are dropped here.
    values_.clear();
    rowEnds_.clear();
    DescribeColumns(described);
}

void VIBDataHandlerParameter::OnFetch(const VIBDescriptor& fetched, VIBTransaction& transaction)
{
    const XSQLDA* descriptor = fetched.sqlda;
    // A row without its description first (a handler fed by hand) names
    // its columns now.
    if (names_.size() != static_cast<size_t>(std::max<short>(descriptor->sqld, 0)))
        DescribeColumns(fetched);
    // A row that fails half-way (a BLOB unreadable) leaves none of its
    // fields behind.
    const size_t rowStart = values_.size();
    try {
        AppendRow(fetched, transaction);
    } catch (...) {
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(rowStart), values_.end());
        throw;
    }
    // rowEnds_ holds the end offset of each row in values_, so three rows of four columns give 4,
    // 8 and 12. It grows only after a whole row was appended.
    rowEnds_.push_back(values_.size());
}

void VIBDataHandlerParameter::AppendRow(const VIBDescriptor& fetched, VIBTransaction& transaction)
{
    const XSQLDA* descriptor = fetched.sqlda;
    isc_db_handle* database = fetched.database;
    std::deque<VIBValue>& row = values_;
    for (short i = 0; i < descriptor->sqld; ++i) {
        const XSQLVAR& var = descriptor->sqlvar[i];
        const VIBValue::Name& name = names_[static_cast<size_t>(i)];
        // Everything but a text BLOB is copied as it stands; a binary BLOB keeps only its id.
        if ((var.sqltype & ~1) != SQL_BLOB || var.sqlsubtype != isc_blob_text) {
            row.push_back(VIBValue(VIBColumn{var}, name));
            continue;
        }
        // A text BLOB is read whole into a text value that keeps the
        // column's name; a NULL BLOB stays NULL.
        if ((var.sqltype & 1) && var.sqlind && *var.sqlind == -1) {
            VIBValue value = VIBValue::MakeNull(SQL_TEXT);
            value.name_ = name;
            row.push_back(std::move(value));
            continue;
        }
        ISC_STATUS_ARRAY status{};
        isc_blob_handle blob = 0;
        // The client call takes a pointer to a transaction handle, so it gets a local copy.
        isc_tr_handle trHandle = transaction.GetHandle();
        ISC_QUAD id{};
        std::memcpy(&id, var.sqldata, sizeof(id));
        isc_open_blob2(status, database, &trHandle, &blob, &id, 0, nullptr);
        if (status[0] == 1 && status[1])
            V_THROW(L"Не удалось получить результаты запроса.", StringToWString(GetStatusText(status)));
        std::string text;
        std::vector<char> segment(32767);
        ISC_STATUS result = 0;
        for (;;) {
            unsigned short got = 0;
            result = isc_get_segment(status, &blob, &got, static_cast<unsigned short>(segment.size()), segment.data());
            // 0 means a full segment and isc_segment a partial one; both are appended and reading
            // goes on. isc_segstr_eof ends a normal read, and any other result is an error.
            if (result != 0 && result != isc_segment)
                break;
            text.append(segment.data(), got);
        }
        // The error text is taken before closing, and the close uses its own status vector, so the
        // close cannot replace the read's error. The BLOB is closed on failure too.
        const std::string error = result == isc_segstr_eof ? std::string() : GetStatusText(status);
        ISC_STATUS_ARRAY closeStatus{};
        isc_close_blob(closeStatus, &blob);
        if (!error.empty())
            V_THROW(L"Не удалось получить результаты запроса.", StringToWString(error));
        VIBValue value(SQL_TEXT, text.data(), static_cast<int>(text.size()));
        value.name_ = name;
        row.push_back(std::move(value));
    }
}

const VIBValue& VIBDataHandlerParameter::GetField(uint64_t row, uint64_t column) const
{
    return Row(row).at(column);
}

VIBDataHandlerParameter::VRow VIBDataHandlerParameter::Row(uint64_t row) const
{
    if (row >= rowEnds_.size())
        throw std::out_of_range("VIBDataHandlerParameter: no such row");
    // Example: with rowEnds_ 3, 6, row 1 starts at offset 3 and holds 3 values. A row past the
    // last one throws std::out_of_range.
    const size_t begin = row == 0 ? 0 : rowEnds_[static_cast<size_t>(row) - 1];
    return VRow{values_.begin() + static_cast<std::ptrdiff_t>(begin), rowEnds_[static_cast<size_t>(row)] - begin};
}

int64_t VIBDataHandlerParameter::FindColumn(const std::wstring& lowerName) const
{
    // A linear search over the lowercase names. With duplicate names the first column wins, and an
    // unknown name gives -1.
    for (size_t i = 0; i < lowerNames_.size(); ++i)
        if (lowerNames_[i] == lowerName)
            return static_cast<int64_t>(i);
    return -1;
}

const VIBValue& VIBDataHandlerParameter::GetFieldByName(uint64_t row, const std::wstring& name) const
{
    const VRow values = Row(row);
    // The name is lowercased, so the lookup ignores case. An unknown name throws rather than
    // returning a default.
    const int64_t column = FindColumn(LowerCase(name));
    if (column < 0 || static_cast<size_t>(column) >= values.size())
        V_THROW(L"Не удалось получить значение поля.", name);
    return values[static_cast<size_t>(column)];
}

bool VIBDataHandlerParameter::HasField(const std::wstring& name) const { return FindColumn(LowerCase(name)) >= 0; }

// ---------------------------------------------------------------------------
// Parameters

VIBParameters& VIBParameters::AddNull()
{
    // Each Add call appends one value. The value at position i is bound to the statement's i-th
    // input, and returning *this lets calls chain.
    values_.emplace_back(Null{});
    return *this;
}
VIBParameters& VIBParameters::AddInteger(int64_t value)
{
    values_.emplace_back(value);
    return *this;
}
VIBParameters& VIBParameters::AddDouble(double value)
{
    values_.emplace_back(value);
    return *this;
}
VIBParameters& VIBParameters::AddString(const std::wstring& value)
{
    values_.emplace_back(value);
    return *this;
}
VIBParameters& VIBParameters::AddDate(const std::tm& value)
{
    values_.emplace_back(Date{value});
    return *this;
}
VIBParameters& VIBParameters::AddTimestamp(const std::tm& value)
{
    values_.emplace_back(Timestamp{value});
    return *this;
}
VIBParameters& VIBParameters::AddBlob(const std::string& bytes)
{
    values_.emplace_back(Blob{bytes});
    return *this;
}

// Creates a BLOB in the transaction and writes the bytes into it; the returned id is what a BLOB
// parameter carries. Client failures throw with the connection's error text.
GDS_QUAD_t VIBDatabase::WriteBlob(VIBTransaction& transaction, const std::string& bytes)
{
    ISC_QUAD id{};
    isc_blob_handle blob = 0;
    isc_tr_handle trHandle = transaction.handle_;
    isc_create_blob2(status_, &handle_, &trHandle, &blob, &id, 0, nullptr);
    if (Failed())
        V_THROW(L"Не удалось выполнить запрос.", GetErrorTextW());
    for (size_t offset = 0; offset < bytes.size();) {
        // A segment holds at most 32767 bytes, because its length travels as unsigned short: 70000
        // bytes go as 32767, 32767 and 4466. Empty input writes no segment and still returns an
        // id.
        const size_t chunk = std::min<size_t>(bytes.size() - offset, 32767);
        isc_put_segment(status_, &blob, static_cast<unsigned short>(chunk), bytes.data() + offset);
        if (Failed()) {
            // The cancel uses its own status vector, so status_ keeps the write error that
            // GetErrorTextW reports.
            ISC_STATUS_ARRAY cancel{};
            isc_cancel_blob(cancel, &blob);
            V_THROW(L"Не удалось выполнить запрос.", GetErrorTextW());
        }
        offset += chunk;
    }
    isc_close_blob(status_, &blob);
    if (Failed())
        V_THROW(L"Не удалось выполнить запрос.", GetErrorTextW());
    return id;
}

void VIBDatabase::BindParameters(VIBHandle* statement, VIBTransaction& transaction,
                                 const VIBParameters& parameters, VIBSqlda& sqlda,
                                 std::vector<std::vector<char>>& buffers, std::vector<short>& indicators)
{
    XSQLDA* input = sqlda.get();
    // The described inputs give the parameter count and, for NULLs, the input's type and length.
    isc_dsql_describe_bind(status_, statement, SQLDA_VERSION1, input);
    if (Failed())
        V_THROW(L"Не удалось выполнить запрос.", GetErrorTextW());
    const size_t count = parameters.Size();
    // The counts must match exactly: 2 markers with 3 values throws with both numbers.
    if (static_cast<size_t>(input->sqld) != count)
        V_THROW(L"Не удалось выполнить запрос.",
                FormatText(L"Параметров в запросе: %1%, передано значений: %2%", {input->sqld, count}));
    // sqldata and sqlind point into the caller's buffers and indicators, so these must stay alive
    // and unresized until the statement has run. Both are sized once here, so no later growth
    // moves an earlier element.
    buffers.assign(count, {});
    indicators.assign(count, 0);
    // Text parameters get the subtype kWin1251 only on a generation-3 server, and 0 on any other.
    const short textCharset = generation_ == 3 ? kWin1251 : 0;
    for (size_t i = 0; i < count; ++i) {
        XSQLVAR& var = input->sqlvar[i];
        const short described = var.sqltype & ~1;
        std::vector<char>& buffer = buffers[i];
        auto setBytes = [&](short type, const void* data, size_t size) {
            // A value replaces the described type with its own nullable type and scale 0. An empty
            // value still gets a one-byte buffer, so sqldata is never null.
            var.sqltype = static_cast<short>(type | 1);
            var.sqlscale = 0;
            var.sqllen = static_cast<short>(size);
            buffer.assign(size ? size : 1, 0);
            if (size)
                std::memcpy(buffer.data(), data, size);
        };
        auto setBlob = [&](const std::string& bytes) {
            const ISC_QUAD id = WriteBlob(transaction, bytes);
            setBytes(SQL_BLOB, &id, sizeof(id));
        };
        const auto& value = parameters.Values()[i];
        if (std::holds_alternative<VIBParameters::Null>(value)) {
            var.sqltype = static_cast<short>(var.sqltype | 1);
            // NULL keeps the described type and length, with a zeroed buffer two bytes longer than
            // sqllen; the indicator -1 marks it.
            buffer.assign(static_cast<size_t>(std::max<short>(var.sqllen, 0)) + 2, 0);
            indicators[i] = -1;
        } else if (const auto* integer = std::get_if<int64_t>(&value)) {
            setBytes(SQL_INT64, integer, sizeof(*integer));
        } else if (const auto* real = std::get_if<double>(&value)) {
            setBytes(SQL_DOUBLE, real, sizeof(*real));
        } else if (const auto* text = std::get_if<std::wstring>(&value)) {
            const std::string bytes = ToConnectionText(*text);
            // Text for a BLOB input is written as a BLOB first, and its id becomes the parameter.
            if (described == SQL_BLOB) {
                setBlob(bytes);
            } else {
                // sqllen is a short, so text longer than 32767 bytes after conversion throws.
                if (bytes.size() > 32767)
                    V_THROW(L"Не удалось выполнить запрос.", L"Слишком длинный текст параметра.");
                setBytes(SQL_TEXT, bytes.data(), bytes.size());
                var.sqlsubtype = textCharset;
            }
        } else if (const auto* date = std::get_if<VIBParameters::Date>(&value)) {
            ISC_DATE encoded = 0;
            std::tm time = date->value;
            isc_encode_sql_date(&time, &encoded);
            setBytes(SQL_TYPE_DATE, &encoded, sizeof(encoded));
        } else if (const auto* stamp = std::get_if<VIBParameters::Timestamp>(&value)) {
            ISC_TIMESTAMP encoded{};
            std::tm time = stamp->value;
            isc_encode_timestamp(&time, &encoded);
            setBytes(SQL_TIMESTAMP, &encoded, sizeof(encoded));
        } else if (const auto* blob = std::get_if<VIBParameters::Blob>(&value)) {
            setBlob(blob->bytes);
        }
        // Every parameter, NULL or not, points at its own buffer and indicator; the indicator
        // stays 0 for non-NULL values.
        var.sqldata = buffer.data();
        var.sqlind = &indicators[i];
    }
}
