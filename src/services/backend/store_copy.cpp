#include "services/backend/store_copy.h"

#include <libpq-fe.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <memory>

#include "services/backend/postgres_storage.h"
#include "services/backend/sqlite_storage.h"

namespace brakmoor::backend {
namespace {

struct Table {
  const char* name;
  const char* columns;
  const char* sqliteOrder;
  const char* postgresOrder;  // text keys compare byte by byte, as SQLite's do
  bool identity;  // its `id` column numbers new rows: the numbering goes on after the copied ones
};

// Parents before the rows that name them.
constexpr Table kTables[] = {
    {"players", "id, player_id, display_name, created_at, display_name_key", "id", "id", true},
    {"identities", "provider, subject, player", "provider, subject", "provider COLLATE \"C\", subject COLLATE \"C\"", false},
    {"statistics", "player, name, value, updated_at", "player, name", "player, name COLLATE \"C\"", false},
    {"events", "id, player, function, argument, created_at", "id", "id", true},
    {"friends", "id, player, friend, created_at", "id", "id", true},
    {"used_credentials", "nonce, expires_at", "nonce", "nonce COLLATE \"C\"", false},
};

// Rows into a count and a digest: each value as its length and bytes (or a mark for NULL),
// so that no two different tables of values give the same stream.
class Digest {
 public:
  Digest() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) { EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr); }
  void Value(const char* data, std::size_t size, bool null) {
    const std::string head = null ? std::string("N;") : std::to_string(size) + ":";
    EVP_DigestUpdate(ctx_.get(), head.data(), head.size());
    if (!null) EVP_DigestUpdate(ctx_.get(), data, size);
  }
  void EndRow() {
    EVP_DigestUpdate(ctx_.get(), "\n", 1);
    ++rows_;
  }
  std::int64_t rows() const { return rows_; }
  std::string Hex() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx_.get(), out, &n);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) hex.append(1, kDigits[out[i] >> 4]).append(1, kDigits[out[i] & 0xF]);
    return hex;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
  std::int64_t rows_ = 0;
};

// One value in COPY's text form.
void AppendCopyValue(std::string& line, const char* data, std::size_t size, bool null) {
  if (null) {
    line += "\\N";
    return;
  }
  for (std::size_t i = 0; i < size; ++i) {
    switch (data[i]) {
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      default: line += data[i];
    }
  }
}

struct Connection {
  PGconn* c = nullptr;
  ~Connection() { PQfinish(c); }
};

bool Exec(PGconn* c, const std::string& sql, std::string* error) {
  PGresult* r = PQexec(c, sql.c_str());
  const auto status = PQresultStatus(r);
  const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok && error) *error = PQresultErrorMessage(r);
  PQclear(r);
  return ok;
}

// The table as PostgreSQL now holds it (inside the copy's transaction).
std::optional<TableCopy> ReadBack(PGconn* c, const Table& t, std::string* error) {
  PGresult* r = PQexec(c, (std::string("SELECT ") + t.columns + " FROM " + t.name + " ORDER BY " + t.postgresOrder).c_str());
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    if (error) *error = std::string(t.name) + ": " + PQresultErrorMessage(r);
    PQclear(r);
    return std::nullopt;
  }
  Digest d;
  for (int row = 0; row < PQntuples(r); ++row) {
    for (int col = 0; col < PQnfields(r); ++col)
      d.Value(PQgetvalue(r, row, col), static_cast<std::size_t>(PQgetlength(r, row, col)), PQgetisnull(r, row, col));
    d.EndRow();
  }
  PQclear(r);
  return TableCopy{t.name, d.rows(), d.Hex()};
}

// Reads the SQLite table, digesting it and, when `into` is given, sending it to PostgreSQL's COPY.
std::optional<TableCopy> ReadSource(sqlite3* db, const Table& t, PGconn* into, std::string* error) {
  sqlite3_stmt* s = nullptr;
  const std::string sql = std::string("SELECT ") + t.columns + " FROM " + t.name + " ORDER BY " + t.sqliteOrder;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    if (error) *error = std::string(t.name) + ": " + sqlite3_errmsg(db);
    return std::nullopt;
  }
  auto fail = [&](std::string why) -> std::optional<TableCopy> {
    sqlite3_finalize(s);
    if (error) *error = std::string(t.name) + ": " + why;
    return std::nullopt;
  };
  if (into) {
    PGresult* r = PQexec(into, (std::string("COPY ") + t.name + " (" + t.columns + ") FROM STDIN").c_str());
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    const std::string why = PQresultErrorMessage(r);
    PQclear(r);
    if (!started) return fail(why);
  }
  Digest d;
  std::string line;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    line.clear();
    for (int col = 0; col < sqlite3_column_count(s); ++col) {
      const bool null = sqlite3_column_type(s, col) == SQLITE_NULL;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, col));
      d.Value(text, size, null);
      if (col > 0) line += '\t';
      AppendCopyValue(line, text, size, null);
    }
    d.EndRow();
    line += '\n';
    if (into && PQputCopyData(into, line.data(), static_cast<int>(line.size())) != 1)
      return fail(PQerrorMessage(into));
  }
  if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
  sqlite3_finalize(s);
  if (into) {
    if (PQputCopyEnd(into, nullptr) != 1) return fail(PQerrorMessage(into));
    PGresult* r = PQgetResult(into);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string why = PQresultErrorMessage(r);
    PQclear(r);
    while ((r = PQgetResult(into))) PQclear(r);
    if (!ok) {
      if (error) *error = std::string(t.name) + ": " + why;
      return std::nullopt;
    }
  }
  return TableCopy{t.name, d.rows(), d.Hex()};
}

}  // namespace

std::optional<CopyResult> CopyToPostgres(const std::filesystem::path& source, const std::string& target,
                                         std::string* error) {
  auto fail = [&](std::string why) -> std::optional<CopyResult> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  StorageOptions so;
  so.path = source;
  so.readOnly = true;
  auto from = SqliteStorage::Open(so, error);
  if (!from) return std::nullopt;
  {
    StorageOptions to;
    to.databaseUrl = target;
    if (!PostgresStorage::Open(to, error)) return std::nullopt;  // makes or migrates the schema
  }
  const std::string shown = RedactedUrl(target);
  Connection pg;
  const char* keys[] = {"dbname", nullptr};
  const char* values[] = {target.c_str(), nullptr};
  pg.c = PQconnectdbParams(keys, values, 1);
  if (!pg.c || PQstatus(pg.c) != CONNECTION_OK)
    return fail("cannot connect to " + shown + ": " + (pg.c ? PQerrorMessage(pg.c) : "out of memory"));
  std::string why;
  // The source is read in one snapshot; the target is locked against other writers meanwhile.
  sqlite3* db = from->handle();
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));
  struct EndRead {
    sqlite3* db;
    ~EndRead() { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }
  } endRead{db};
  if (!Exec(pg.c, "SET synchronous_commit = on", &why) || !Exec(pg.c, "BEGIN", &why)) return fail(shown + ": " + why);
  std::string lock = "LOCK TABLE ";
  for (const auto& t : kTables) lock += std::string(&t == kTables ? "" : ", ") + t.name;
  if (!Exec(pg.c, lock + " IN EXCLUSIVE MODE", &why)) return fail(shown + ": " + why);

  CopyResult result;
  bool empty = true;
  for (const auto& t : kTables) {
    auto there = ReadBack(pg.c, t, &why);
    if (!there) return fail(why);
    empty = empty && there->rows == 0;
  }
  if (!empty) {
    // Already copied (a second run) when every table holds the source's rows; else refused.
    for (const auto& t : kTables) {
      auto there = ReadBack(pg.c, t, &why);
      auto here = ReadSource(db, t, nullptr, &why);
      if (!there || !here) return fail(why);
      if (there->rows != here->rows || there->checksum != here->checksum)
        return fail(shown + " already holds other data (its table " + t.name + " has " + std::to_string(there->rows) +
                    " rows, the source's " + std::to_string(here->rows) + ", or other values): nothing was copied");
      result.tables.push_back(*here);
    }
    Exec(pg.c, "ROLLBACK", nullptr);
    result.alreadyCopied = true;
    return result;
  }
  for (const auto& t : kTables) {
    auto sent = ReadSource(db, t, pg.c, &why);
    if (!sent) return fail("copying " + why + ": nothing was copied");
    auto there = ReadBack(pg.c, t, &why);
    if (!there) return fail(why);
    if (there->rows != sent->rows || there->checksum != sent->checksum)
      return fail(std::string("table ") + t.name + " reads back " + std::to_string(there->rows) + " rows of the " +
                  std::to_string(sent->rows) + " sent, or other values: nothing was copied");
    if (t.identity &&
        !Exec(pg.c,
              std::string("SELECT setval(pg_get_serial_sequence('") + t.name + "', 'id'), coalesce(max(id), 0) + 1, false) FROM " +
                  t.name,
              &why))
      return fail(why);
    result.tables.push_back(*sent);
  }
  if (!Exec(pg.c, "COMMIT", &why)) return fail("the copy could not be committed: " + why);
  return result;
}

}  // namespace brakmoor::backend
