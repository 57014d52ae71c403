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
// rolled back by VIBTransactionGuard. A few functions catch instead, log the
// failure at level error and go on, and say so where they are declared:
// VIBDatabase::CommitOrRollback (a failed commit is logged and the
// transaction rolled back; only a failed rollback throws),
// VIBDatabase::RollbackAfterFailure (never throws), and HasRouteSection of
// dbfunc.h (any failure gives false). For those, false or no exception does
// not prove that the database answered: the log says when it did not. The
// client's own types (<ibase.h>) stay in dblib/ibclient.h, for dblib's
// sources and tests.
//
// One header per part: ibdatabase.h (connection, transactions, statements),
// ibvalue.h (result values, row receivers, bound parameters), ibblob.h,
// ibservice.h (service manager), ibscript.h (SQL scripts).

#include "dblib/ibblob.h"
#include "dblib/ibdatabase.h"
#include "dblib/ibscript.h"
#include "dblib/ibservice.h"
#include "dblib/ibvalue.h"
