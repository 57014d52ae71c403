#pragma once

// The rows the report templates of the tests and the benchmark query.

class VIBDatabase;

namespace testing_support {

// Creates and fills, in a connected database:
//   report_rows (id, name, amount, stamp, picture, mime_type, note) with the
//   rows id = 1 ... rowCount: name "Строка <id>", amount id + 0.25, stamp
//   2024-03-05 07:08:09 plus id seconds, picture the bytes "PIC-<id>",
//   mime_type "image/png", note "n<id>" for odd ids and NULL for even ones.
void CreateReportTables(VIBDatabase& db, int rowCount);

}  // namespace testing_support
