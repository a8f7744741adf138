#pragma once
// Copies a SQLite backend database into a PostgreSQL one, every row of every table, in one
// transaction that commits only once each table's row count and checksum read back from
// PostgreSQL equal the source's. Safe to run again: a database that already holds exactly
// the source's rows is left as it is, and one that holds anything else is refused.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brakmoor::backend {

struct TableCopy {
  std::string table;
  std::int64_t rows = 0;
  std::string checksum;  // SHA-256 of the table's rows in key order, hex
};

struct CopyResult {
  std::vector<TableCopy> tables;
  bool alreadyCopied = false;  // the target held the source's rows already: nothing was written
};

// `source` is the SQLite file (opened read-only; it must be of the latest schema), `target`
// a PostgreSQL connection string (its schema is made or migrated first).
std::optional<CopyResult> CopyToPostgres(const std::filesystem::path& source, const std::string& target,
                                         std::string* error);

}  // namespace brakmoor::backend
