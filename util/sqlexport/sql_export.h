#pragma once
// The SQL export run without its window: the whole database as one MySQL
// script (header, one block per table, foreign keys, timestamp moves,
// dropped columns, schema supplement) and the export's error log.
//
// The run reads every table through the alias equal to its registry name
// (a second table of that name in another folder through `aliases`, and into
// a table of its own name in the script), which the export window keeps open
// SHARED; it locks nothing and changes no table. Each table is walked by
// record number, whatever its orders: a record whose key another program
// moves meanwhile goes out once, as it was when read, and the duplicate
// check compares the keys as read. Script and log are written beside their final names and renamed
// over them at the end, readable by their owner only (the script carries
// the card-number fields as stored): an interrupted run leaves the old
// files as they were.
//
// The rows go in under a strict SQL mode, so that a value the server would
// cut or zero stops the load instead: no column is shorter than its field,
// a date field that holds no date is NULL (and a line in the log), and a
// column widens before the first value that needs more characters than it
// holds (a memo beyond a text column, a text the conversion spells out
// beyond its field: a vertical tab becomes "[0B]").
//
// Text in the script is valid UTF-8: field text goes through the code-page
// box (OEM to 1252 or back) and then JUV_CONVERT_TO_UTF8; the literals are
// escaped for MySQL (backslash, quote, NUL as \0, Ctrl-Z as \Z, line breaks
// as \r and \n), identifiers taken from the tables are back-quoted with
// doubled back-quotes. The database name is checked before any file is
// touched: it goes into a path and into the script.
//
// One run at a time per workstation writes the script and the log: a run
// holds kSqlExportLockFile in the script's folder (platform/os/holder_lock.h)
// from before it touches a file to its end; a second run is refused at
// once, names the holder (workstation, user, process, database, since when)
// and leaves the first run's files alone.
//
// Thread safety: UI thread; one SqlExport per export window.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/sqlexport/sql_catalogue.h"
#include "util/sqlexport/sql_dump_file.h"

namespace plat::table {
class WorkArea;
}

namespace juv::sqlexport {

inline constexpr char kSqlExportLockFile[] = "__SQL_Export.LCK";

// The window's progress display as the run sees it.
struct ExportHooks {
  // Value static n (1 to 6) shows `text`.
  std::function<void(int n, const std::string& text)> set_static{};
  // ShowStatics("DATEI").
  std::function<void()> show_datei{};
  // ShowStatics("INIT").
  std::function<void()> show_init{};
  // JUV_CHECK_FOR_ESC.
  std::function<bool()> esc_pressed{};
};

// One key clause of a table: its text (with "<JUV_KeyName>") and columns.
struct KeyClause {
  std::string text;
  std::vector<std::string> columns;  // lower case, as in the clause
  bool unique = false;
};

// Key clauses of a table and the "Fehler #n Key-Auflösung: " texts of the
// parts that were dropped.
struct ResolvedKeys {
  std::vector<KeyClause> clauses;
  std::vector<std::string> errors;
};

// The column of a number field holds every value the field's bytes can
// write: up to nine digits an int, up to eighteen a bigint, else a decimal
// with room for as many whole digits as the field is wide (no sign, no
// point) and the field's decimals, as far as the server's decimal goes.
struct NumberColumn {
  enum Type { kInt, kBigint, kDecimal };
  Type type = kInt;
  int precision = 0;     // decimal only
  int scale = 0;         // decimals the column keeps
  int whole_digits = 0;  // digits before the point that every value may have
};
inline constexpr int kMaxDecimalPrecision = 65;
inline constexpr int kMaxDecimalScale = 30;
NumberColumn NumberColumnOf(const FieldRow& field);

// Column type text of a field row, with its leading blank; a logical field
// the catalogue does not list is a tinyint like the listed ones.
std::string getSQL_FieldType(const FieldRow& field);

// Rewrites the first "<table>.CONCAT(a, b)" of a statement into
// "concat(<table>.a,<table>.b)"; unchanged when there is none, no blank in
// front of the table name or no closing parenthesis.
std::string Concat_Korrektur(std::string_view line);

// Resolves the key expressions of indexes 1 to n of table `cDatei` (the
// first expression is index 1; empty ones give no clause). Every field an
// expression reads, as the table layer compiles it, is a column of its
// key, in the order named. An expression the table layer refuses is split
// at "+": a part names a column once upper, str, dtos, substr, left, right,
// trim and descend are taken off and a field of `fields` remains. A memo
// field or a part that names none is dropped with an error text.
ResolvedKeys ResolveKeys(std::string_view cDatei, const std::vector<std::string>& expressions,
                         const std::vector<FieldRow>& fields, std::string_view unique_ignore);

// A written value folded as a latin1_german2_ci column compares it: upper
// case, ä/ö/ü/ß as ae/oe/ue/ss, accents off, trailing blanks off.
std::string FoldGerman2(std::string_view cp1252);

// Database name rule: 1 to 64 characters of a-z, 0-9 and "_".
bool IsValidDatabaseName(std::string_view name);

// A card number in KK_NR that is neither blank nor the cipher marker.
bool IsClearCardNumber(std::string_view kk_nr);

class SqlExport {
 public:
  SqlExport();

  // Input of the window.
  std::string cDatenbank;  // as Check_Input leaves it (trimmed when used)
  bool lToAnsi = false;    // "-> ANSI ": field text from OEM to 1252
  bool lToOem = false;     // "-> OEM  ": field text from 1252 to OEM
  bool lAlleTabellenUebertragen = true;

  // Members of the run.
  int nAktuell_Index = 0;
  std::string cAktuell_Datei;
  std::string cZielPfad = R"(C:\Tonvera\_SQL_Export_\)";
  std::string cZielDateiName = R"(C:\Tonvera\_SQL_Export_\<JUV_DBNAME>.SQL)";
  std::string cErrLogName = R"(C:\A-NEU\__SQL_Export.LOG)";
  std::vector<std::string> aSQL_Header;
  std::vector<std::string> aSQL_Footer;
  std::vector<TableChange> aSQL_FooterChanges;  // written where the dump holds what they name
  std::vector<std::string> aSQL_FooterEnd;
  std::vector<std::string> aTable_Head_Header;
  std::vector<std::string> aTable_Head_Footer;
  Catalogue catalogue;
  std::vector<std::pair<std::string, int>> aVt_NEGATIV_AuftragsArten;
  std::string cTab_UNIQUE_ignore = kTabUniqueIgnore;
  bool Create_Nullsatz = false;
  std::string cStart;
  std::string cEnde;
  long nErrors = 0;
  int nConverted = 0;  // tables Convert_File wrote whole in the last run
  // Tables the table layer cannot read, and why, by alias: named and left out.
  std::map<std::string, std::string> unreadable_tables;
  // The alias of each registry position whose table is not open under its
  // own name: a later table of a name another folder holds as well.
  std::map<int, std::string> aliases;
  ExportHooks hooks;

  // Appends the supplement to aSQL_Footer, its changes of exported tables
  // to aSQL_FooterChanges and its closing lines to aSQL_FooterEnd;
  // `definer` goes into its three CREATE DEFINER lines (checked:
  // CURRENT_USER or `user`@`host`).
  void SQL_Footer_Ergaenzen(const std::string& definer = "CURRENT_USER");

  // {SQL name, id column}; sets Create_Nullsatz.
  std::pair<std::string, std::string> GetSQL_TableName(std::string_view cDatei);
  // Key clauses of the open table `cDatei`; dropped parts are shown in the
  // plain message box.
  ResolvedKeys GetSQL_Keys(std::string_view cDatei, plat::table::WorkArea& area,
                           const std::vector<FieldRow>& fields);
  std::vector<std::string> Get_TableKommentare(std::string_view cDatei) const;
  std::vector<FieldRow> FieldSubst(std::string_view cDatei, std::vector<FieldRow> fields) const;
  std::vector<FieldRow> Get_ZusatzFelder(std::string_view cDatei) const;
  // {name, value, length, decimals} of the extra columns for the current
  // record of `area` (the table `cDatei`).
  std::vector<std::pair<FieldRow, double>> Get_Values_ZusatzFelder(std::string_view cDatei,
                                                                   plat::table::WorkArea& area);
  void ReadVtAuftragsArten();

  // The whole run, the action of "Start". False when it was refused before
  // any file was touched (database name, clear card numbers).
  bool Convert_to_SQL();

  // One table into the open script; false when the table could not be read
  // to its end (the rows before are written, the log names the table).
  bool Convert_File(const std::string& cDatei, int nIndex);
  // The statements after the tables. Each is written only where the dump
  // holds every table, column and key it names; one left out is a line
  // "IGNORIERT" in the log and an error of the run.
  void CreateForeignKeys();
  void ConvertZeitstempel();
  void DeleteObsoleteColumns();
  // Writes `change` when the dump holds what it names and takes its
  // effects into the dump's tables; else logs it as `what`, named `name`
  // (its first line when empty). True when written.
  bool WriteTableChange(const TableChange& change, std::string_view what,
                        std::string_view name = {});

  // "CREATE", "WRITE" (a line, written with CR LF) or "CLOSE".
  void Protokoll(std::string_view mode, std::string_view line = {});
  void WriteErrorLog(std::string_view mode, std::string_view line = {});

  // The alias of the table at registry position `nIndex`, named `cDatei`.
  std::string AliasOf(const std::string& cDatei, int nIndex) const;

  // The database name as the run uses it.
  std::string DatabaseName() const;
  // The script's file name for the database name.
  std::string DumpFileName() const;

 private:
  void SetStatic(int n, const std::string& text) const;
  // Counts of clear card numbers per table (SKUND, VKUND) that are open.
  std::vector<std::pair<std::string, long>> ClearCardNumbers() const;

  // The tables the script creates, by SQL name, as the statements so far
  // leave them: columns and keys in lower case.
  struct DumpedTable {
    std::set<std::string> columns;
    std::set<std::string> keys;
    std::set<std::string> beyond_stamp;  // date columns a timestamp cannot hold
  };
  std::map<std::string, DumpedTable> dumped_;
  // Upper case: the SQL names of every registered table and of the tables
  // the script's own statements make; a second table of one name takes none.
  std::set<std::string> reserved_names_;
  std::set<std::string> ReservedTableNames() const;

  std::optional<DumpFile> dump_;
  std::optional<DumpFile> log_;
};

}  // namespace juv::sqlexport
