#pragma once

// The Firebird client API for dblib's own sources and tests. The public
// headers of dblib keep <ibase.h> out; this one completes the types they
// name.

#include <ibase.h>

#include <type_traits>
#include <vector>

#include "dblib/ibdatabase.h"

static_assert(std::is_same_v<VIBHandle, FB_API_HANDLE>);
static_assert(std::is_same_v<VIBStatus, ISC_STATUS>);
static_assert(kVIBStatusLength == ISC_STATUS_LENGTH);
static_assert(std::is_same_v<ISC_QUAD, GDS_QUAD_t>);

// A fetched column.
struct VIBColumn {
    const XSQLVAR& var;
};

// The result descriptor of a statement, with the database it runs on.
struct VIBDescriptor {
    const XSQLDA* sqlda;
    isc_db_handle* database;
};

// An output or input descriptor with room for n columns, zeroed.
class VIBSqlda {
public:
    explicit VIBSqlda(short n) { Resize(n); }
    void Resize(short n)
    {
        if (n < 1)
            n = 1;
        buffer_.assign(XSQLDA_LENGTH(n), 0);
        get()->version = SQLDA_VERSION1;
        get()->sqln = n;
    }
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(buffer_.data()); }

private:
    std::vector<char> buffer_;
};
