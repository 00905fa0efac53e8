#include "platform/sql/dbf_vtab.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/sql/text_bridge.h"
#include "platform/table/dbf_file.h"
#include "platform/table/record_view.h"
#include "platform/table/table_engine.h"
#include "platform/text/cp1252.h"

namespace plat::sql {

namespace {

using table::FieldDescriptor;

struct DbfVtab {
  sqlite3_vtab base{};
  std::filesystem::path path;
  table::TableEngine engine = table::TableEngine::kDbfNtx;
  std::vector<FieldDescriptor> fields;
};

// A scan reads the records in blocks straight from the DBF: one read for
// many records instead of one per record.
struct DbfCursor {
  sqlite3_vtab_cursor base{};
  std::unique_ptr<table::DbfFile> dbf;
  std::unique_ptr<table::MemoFile> memo;
  uint32_t count = 0;  // records when the scan started
  uint32_t recno = 0;  // the current record; past count at the end
  std::string block;   // records block_first .. block_first + block_records - 1
  uint32_t block_first = 0;
  uint32_t block_records = 0;
  std::string record;  // the current record's bytes
  // Equality look-ups (a join's inner table): the record numbers of each
  // key of one column, built by one scan at the first look-up.
  int index_column = -1;
  std::unordered_map<std::string, std::vector<uint32_t>> index;
  bool indexed = false;  // the scan walks `matches`
  const std::vector<uint32_t>* matches = nullptr;
  size_t match_pos = 0;
};

constexpr uint32_t kBlockRecords = 256;
// Tables up to this many records get an in-memory look-up map (some MB).
constexpr uint32_t kMaxLookupRecords = 200000;

char* ErrorText(const Status& s) {
  return sqlite3_mprintf("%s", text::Cp1252ToUtf8(s.message()).c_str());
}

int Fail(sqlite3_vtab* vtab, const Status& s) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = ErrorText(s);
  return SQLITE_ERROR;
}

// FoxPro tables carry FPT memos and CDX indexes; the version byte tells.
table::TableEngine EngineOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const int version = in.get();
  const bool fox = version == table::kDbfVersionVisualFox || version == 0x31 || version == 0x32 ||
                   version == table::kDbfVersionFoxMemo;
  return fox ? table::TableEngine::kFoxCdx : table::TableEngine::kDbfNtx;
}

// An SQL identifier in double quotes, a quote inside doubled.
std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

int Connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out,
            char** error) {
  const auto* locator = static_cast<const TableLocator*>(aux);
  if (argc < 3) return SQLITE_ERROR;
  Result<std::filesystem::path> path = (*locator)(argv[2]);
  if (!path.ok()) {
    *error = ErrorText(path.status());
    return SQLITE_ERROR;
  }
  auto vtab = std::make_unique<DbfVtab>();
  vtab->path = *path;
  vtab->engine = EngineOf(*path);
  Result<std::unique_ptr<table::DbfFile>> dbf =
      table::DbfFile::Open(vtab->path, table::ShareMode::kReadOnly);
  if (!dbf.ok()) {
    *error = ErrorText(dbf.status());
    return SQLITE_ERROR;
  }
  vtab->fields = (*dbf)->header().fields;
  // Column i is field i: Column() and BestIndex() go by position, so the
  // names only have to be quoted, whatever bytes a file puts into them.
  std::string schema = "CREATE TABLE x(";
  for (size_t i = 0; i < vtab->fields.size(); ++i) {
    if (i > 0) schema += ", ";
    schema += QuoteIdentifier(text::Cp1252ToUtf8(vtab->fields[i].name)) + " " +
              DeclaredType(vtab->fields[i]);
  }
  schema += ")";
  const int rc = sqlite3_declare_vtab(db, schema.c_str());
  if (rc != SQLITE_OK) {
    *error = sqlite3_mprintf("%s: %s", vtab->path.string().c_str(), sqlite3_errmsg(db));
    return rc;
  }
  *out = &vtab.release()->base;
  return SQLITE_OK;
}

// An equality on a field makes a look-up (idxNum = field + 1). SQLite still
// checks the condition on every row it gets, so the look-up may give more
// rows than match, never fewer.
int BestIndex(sqlite3_vtab* base, sqlite3_index_info* info) {
  const auto* vtab = reinterpret_cast<DbfVtab*>(base);
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0 ||
        static_cast<size_t>(c.iColumn) >= vtab->fields.size() ||
        vtab->fields[c.iColumn].type == 'M') {
      continue;
    }
    info->aConstraintUsage[i].argvIndex = 1;
    info->aConstraintUsage[i].omit = 0;
    info->idxNum = c.iColumn + 1;
    info->estimatedCost = 10;
    info->estimatedRows = 10;
    return SQLITE_OK;
  }
  info->idxNum = 0;
  info->estimatedCost = 1e6;
  info->estimatedRows = 1000000;
  return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* vtab) {
  delete reinterpret_cast<DbfVtab*>(vtab);
  return SQLITE_OK;
}

int OpenCursor(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  *out = &(new DbfCursor())->base;
  return SQLITE_OK;
}

int CloseCursor(sqlite3_vtab_cursor* cursor) {
  delete reinterpret_cast<DbfCursor*>(cursor);
  return SQLITE_OK;
}

Status OpenFiles(const DbfVtab& vtab, DbfCursor& c) {
  Result<std::unique_ptr<table::DbfFile>> dbf =
      table::DbfFile::Open(vtab.path, table::ShareMode::kReadOnly);
  if (!dbf.ok()) return dbf.status();
  const std::vector<FieldDescriptor>& now = (*dbf)->header().fields;
  const bool same = now.size() == vtab.fields.size() &&
                    std::equal(now.begin(), now.end(), vtab.fields.begin(),
                               [](const FieldDescriptor& a, const FieldDescriptor& b) {
                                 return a.name == b.name && a.type == b.type &&
                                        a.length == b.length && a.decimals == b.decimals &&
                                        a.offset == b.offset;
                               });
  if (!same) {
    return Status::Corruption(std::string(kStructureChanged) + ": " + vtab.path.string());
  }
  if ((*dbf)->header().has_memo()) {
    const table::TableMemo own =
        table::TableMemoOf(vtab.path, (*dbf)->header().version, table::MemoKindOf(vtab.engine));
    Result<std::unique_ptr<table::MemoFile>> memo =
        table::OpenMemo(own.path, own.kind, table::ShareMode::kReadOnly, (*dbf)->header().version,
                        table::FirstMemoOf(**dbf));
    if (!memo.ok()) return memo.status();
    c.memo = std::move(*memo);
  }
  c.dbf = std::move(*dbf);
  return Status::Ok();
}

// Moves to the next record that is not deleted, reading blocks as needed.
int Advance(DbfCursor* c) {
  const table::DbfHeader& h = c->dbf->header();
  while (++c->recno <= c->count) {
    if (c->recno < c->block_first || c->recno >= c->block_first + c->block_records) {
      const uint32_t n = std::min(kBlockRecords, c->count - c->recno + 1);
      c->block.resize(static_cast<size_t>(n) * h.record_length);
      const uint64_t offset =
          h.header_length + static_cast<uint64_t>(c->recno - 1) * h.record_length;
      Result<size_t> got = c->dbf->file().ReadSomeAt(offset, c->block.data(), c->block.size());
      if (!got.ok()) return Fail(c->base.pVtab, got.status());
      c->block_first = c->recno;
      c->block_records = static_cast<uint32_t>(*got / h.record_length);
      if (c->block_records == 0) {  // the file got shorter meanwhile
        c->recno = c->count + 1;
        break;
      }
    }
    const size_t at = static_cast<size_t>(c->recno - c->block_first) * h.record_length;
    if (c->block[at] == table::kRecordDeleted) continue;
    c->record.assign(c->block, at, h.record_length);
    return SQLITE_OK;
  }
  return SQLITE_OK;
}

Status StartScan(DbfCursor* c) {
  Result<uint32_t> count = c->dbf->RefreshCount();
  if (!count.ok()) return count.status();
  c->count = *count;
  c->recno = 0;
  c->block_first = 0;
  c->block_records = 0;
  return Status::Ok();
}

// The look-up key of a field value: texts without trailing blanks, numbers
// in one form, dates as YYYYMMDD.
std::string FieldKey(const Value& v) {
  char buffer[40];
  if (v.IsChar()) {
    const std::string& t = v.AsString();
    const size_t end = t.find_last_not_of(' ');
    return "C" + (end == std::string::npos ? std::string() : t.substr(0, end + 1));
  }
  if (v.IsNumeric()) {
    std::snprintf(buffer, sizeof buffer, "N%.17g", v.AsNumber());
    return buffer;
  }
  if (v.IsDate()) return "D" + (v.AsDate().empty() ? std::string() : v.AsDate().Dtos());
  if (v.IsLogical()) return v.AsLogical() ? "N1" : "N0";
  return "U";
}

constexpr const char* kNoKey = "X";  // matches no field

// The key a value compared with the field would have to equal, as SQLite
// converts it for the column's type.
std::string ConstraintKey(sqlite3_value* v, const FieldDescriptor& field) {
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL) return kNoKey;
  const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(v));
  const std::string_view text(raw ? raw : "", sqlite3_value_bytes(v));
  switch (field.type) {
    case 'D': {
      if (text.size() != 10 || text[4] != '-' || text[7] != '-') return kNoKey;
      return "D" + std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) +
             std::string(text.substr(8, 2));
    }
    case 'N':
    case 'F':
    case 'L':
    case 'I':
    case 'B':
    case 'Y': {
      double n = 0;
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        n = sqlite3_value_double(v);
      } else {
        const std::string t(text);
        char* end = nullptr;
        n = std::strtod(t.c_str(), &end);
        while (end && *end == ' ') ++end;
        if (t.empty() || end == t.c_str() || *end != '\0') return kNoKey;
      }
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "N%.17g", n);
      return buffer;
    }
    default: {  // character fields and what the table layer reads as text: timestamps, ...
      std::string t;
      AppendUtf8AsCp1252(t, text);
      const size_t end = t.find_last_not_of(' ');
      return "C" + (end == std::string::npos ? std::string() : t.substr(0, end + 1));
    }
  }
}

Status BuildIndex(DbfCursor* c, int column) {
  c->index.clear();
  c->index_column = -1;
  Status s = StartScan(c);
  if (!s.ok()) return s;
  for (;;) {
    if (Advance(c) != SQLITE_OK) return Status::IoError("scan failed");
    if (c->recno > c->count) break;
    const table::RecordView view(c->dbf->header(), c->record, c->memo.get(), c->recno);
    Result<Value> value = view.Get(column);
    if (!value.ok()) return value.status();
    c->index[FieldKey(*value)].push_back(c->recno);
  }
  c->index_column = column;
  return Status::Ok();
}

// Stands on the next matching record that is still there and not deleted.
int LoadMatch(DbfCursor* c) {
  const table::DbfHeader& h = c->dbf->header();
  for (; c->matches != nullptr && c->match_pos < c->matches->size(); ++c->match_pos) {
    c->recno = (*c->matches)[c->match_pos];
    c->record.resize(h.record_length);
    Result<size_t> got = c->dbf->file().ReadSomeAt(
        h.header_length + static_cast<uint64_t>(c->recno - 1) * h.record_length, c->record.data(),
        h.record_length);
    if (!got.ok()) return Fail(c->base.pVtab, got.status());
    if (*got == h.record_length && c->record[0] != table::kRecordDeleted) return SQLITE_OK;
  }
  return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* cursor, int idx_num, const char*, int argc, sqlite3_value** argv) {
  auto* c = reinterpret_cast<DbfCursor*>(cursor);
  const auto* vtab = reinterpret_cast<DbfVtab*>(cursor->pVtab);
  if (c->dbf == nullptr) {
    Status s = OpenFiles(*vtab, *c);
    if (!s.ok()) return Fail(cursor->pVtab, s);
  }
  c->indexed = idx_num > 0 && argc == 1;
  if (c->indexed && c->index_column != idx_num - 1) {
    // The look-up map holds every record's key: past a size it would cost
    // more memory than a plain scan costs time. SQLite checks the condition
    // on every row either way.
    Status s = StartScan(c);
    if (!s.ok()) return Fail(cursor->pVtab, s);
    if (c->count > kMaxLookupRecords) c->indexed = false;
  }
  if (!c->indexed) {
    Status s = StartScan(c);
    if (!s.ok()) return Fail(cursor->pVtab, s);
    return Advance(c);
  }
  const int column = idx_num - 1;
  if (c->index_column != column) {
    Status s = BuildIndex(c, column);
    if (!s.ok()) return Fail(cursor->pVtab, s);
  }
  auto it = c->index.find(ConstraintKey(argv[0], vtab->fields[column]));
  c->matches = it == c->index.end() ? nullptr : &it->second;
  c->match_pos = 0;
  return LoadMatch(c);
}

int Next(sqlite3_vtab_cursor* cursor) {
  auto* c = reinterpret_cast<DbfCursor*>(cursor);
  if (!c->indexed) return Advance(c);
  ++c->match_pos;
  return LoadMatch(c);
}

int Eof(sqlite3_vtab_cursor* cursor) {
  auto* c = reinterpret_cast<DbfCursor*>(cursor);
  if (c->dbf == nullptr) return 1;
  if (c->indexed) return c->matches == nullptr || c->match_pos >= c->matches->size();
  return c->recno > c->count;
}

void ResultText(sqlite3_context* ctx, std::string_view cp1252) {
  thread_local std::string utf8;
  utf8.clear();
  AppendCp1252AsUtf8(utf8, cp1252);
  sqlite3_result_text(ctx, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int i) {
  auto* c = reinterpret_cast<DbfCursor*>(cursor);
  const auto* vtab = reinterpret_cast<DbfVtab*>(cursor->pVtab);
  if (i < 0 || static_cast<size_t>(i) >= vtab->fields.size()) {
    sqlite3_result_null(ctx);
    return SQLITE_OK;
  }
  const table::RecordView view(c->dbf->header(), c->record, c->memo.get(), c->recno);
  Result<Value> value = view.Get(i);
  if (!value.ok()) return Fail(cursor->pVtab, value.status());
  const FieldDescriptor& field = vtab->fields[i];
  const Value& v = *value;
  if (v.IsNil()) {
    sqlite3_result_null(ctx);
  } else if (v.IsChar()) {
    ResultText(ctx, v.AsString());
  } else if (v.IsDate()) {
    const Date d = v.AsDate();
    if (d.empty()) {
      sqlite3_result_null(ctx);
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year(), d.month(), d.day());
      sqlite3_result_text(ctx, buffer, -1, SQLITE_TRANSIENT);
    }
  } else if (v.IsLogical()) {
    sqlite3_result_int(ctx, v.AsLogical() ? 1 : 0);
  } else if (v.IsNumeric()) {
    const double n = v.AsNumber();
    const bool whole =
        (field.type == 'I') || (field.decimals == 0 && field.type != 'B' && field.type != 'Y');
    if (whole && std::fabs(n) < 9e15 && n == std::floor(n)) {
      sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(n));
    } else {
      sqlite3_result_double(ctx, n);
    }
  } else {
    sqlite3_result_null(ctx);
  }
  return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
  *rowid = reinterpret_cast<DbfCursor*>(cursor)->recno;
  return SQLITE_OK;
}

sqlite3_module MakeModule() {
  sqlite3_module m{};
  m.iVersion = 1;
  m.xCreate = Connect;
  m.xConnect = Connect;
  m.xBestIndex = BestIndex;
  m.xDisconnect = Disconnect;
  m.xDestroy = Disconnect;
  m.xOpen = OpenCursor;
  m.xClose = CloseCursor;
  m.xFilter = Filter;
  m.xNext = Next;
  m.xEof = Eof;
  m.xColumn = Column;
  m.xRowid = Rowid;
  return m;
}

const sqlite3_module kModule = MakeModule();

}  // namespace

Status RegisterDbfModule(sqlite3* db, const TableLocator* locator) {
  const int rc =
      sqlite3_create_module_v2(db, "juvdbf", &kModule, const_cast<TableLocator*>(locator), nullptr);
  if (rc != SQLITE_OK) return Status::IoError(std::string("SQLite: ") + sqlite3_errstr(rc));
  return Status::Ok();
}

std::string DeclaredType(const FieldDescriptor& f) {
  switch (f.type) {
    case 'C':
      return "CHAR(" + std::to_string(f.length) + ") COLLATE XBASE";
    case 'N':
    case 'F':
      return "NUMERIC(" + std::to_string(f.length) + "," + std::to_string(f.decimals) + ")";
    case 'D':
      return "DATE TEXT";
    case 'L':
      return "LOGICAL INTEGER";
    case 'M':
      return "MEMO TEXT COLLATE XBASE";
    case 'I':
      return "INTEGER";
    case 'B':
    case 'Y':
      return "DOUBLE";
    case 'T':
      return "TIMESTAMP TEXT";
    default:
      return "TEXT";
  }
}

std::optional<ColumnType> TypeOfDeclared(std::string_view d) {
  auto two_numbers = [&](size_t open) {
    ColumnType t;
    int* target = &t.length;
    for (size_t i = open + 1; i < d.size() && d[i] != ')'; ++i) {
      if (d[i] == ',') {
        target = &t.decimals;
      } else if (d[i] >= '0' && d[i] <= '9') {
        *target = *target * 10 + (d[i] - '0');
      }
    }
    return t;
  };
  if (d.rfind("CHAR(", 0) == 0) {
    ColumnType t = two_numbers(4);
    t.code = kTypeCharacter;
    return t;
  }
  if (d.rfind("NUMERIC(", 0) == 0) {
    ColumnType t = two_numbers(7);
    t.code = kTypeNumeric;
    return t;
  }
  if (d == "DATE TEXT") return ColumnType{kTypeDate, 8, 0};
  if (d == "LOGICAL INTEGER") return ColumnType{kTypeLogical, 1, 0};
  if (d == "MEMO TEXT") return ColumnType{kTypeMemo, 10, 0};
  if (d == "INTEGER") return ColumnType{kTypeInteger, 4, 0};
  if (d == "DOUBLE") return ColumnType{kTypeDouble, 8, 0};
  if (d == "TIMESTAMP TEXT") return ColumnType{kTypeTimestamp, 8, 0};
  return std::nullopt;
}

}  // namespace plat::sql
