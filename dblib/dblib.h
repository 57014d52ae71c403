#pragma once

// Access to the program's Firebird databases through the client library:
// connection and transactions, statements and their result values, BLOBs,
// SQL scripts, and the service manager (server version, backup, validation).
//
// Texts cross the client in the connection's character set (WIN1251): wide
// texts are converted to CP1251 explicitly; a narrow SQL text may be given in
// the process code page (UTF-8) or already in CP1251, and is sent as CP1251.
// Values that come from outside are bound as parameters (VIBParameters),
// never pasted into the SQL text.
//
// Errors: a failure of the client throws (VException or std::runtime_error
// with the client's status text); a transaction a failure leaves open is
// rolled back by VIBTransactionGuard. The client's own types (<ibase.h>)
// stay in dblib/ibclient.h, for dblib's sources and tests.
//
// One header per part: ibdatabase.h (connection, transactions, statements),
// ibvalue.h (result values, row receivers, bound parameters), ibblob.h,
// ibservice.h (service manager), ibscript.h (SQL scripts).

#include "dblib/ibblob.h"
#include "dblib/ibdatabase.h"
#include "dblib/ibscript.h"
#include "dblib/ibservice.h"
#include "dblib/ibvalue.h"
