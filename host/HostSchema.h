#pragma once

// The host application's database: every table the control library and the
// archiver read or write, with the host's column types, widths, defaults
// and look-up indexes.

#include <string>
#include <vector>

#include "dbaccess/dao.h"

namespace host {

// The definition of one host table, ready for TableDefs().Append.
std::vector<dao::TableDef> HostTables(dao::Database& db);

// Creates an empty host database at `path` (error 3204 when a file is
// there already).
void CreateHostDatabase(const std::string& path);

}  // namespace host
