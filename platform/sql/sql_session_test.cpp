#include "platform/sql/sql_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sql/sql_test_tables.h"

namespace plat::sql {
namespace {

namespace fs = std::filesystem;
using table::FieldDescriptor;

// A value as a test compares it: texts as they are, numbers with up to two
// decimals, dates as YYYYMMDD, logicals T/F.
std::string Show(const Value& v) {
  if (v.IsChar()) return v.AsString();
  if (v.IsDate()) return "D:" + v.AsDate().Dtos();
  if (v.IsLogical()) return v.AsLogical() ? "T" : "F";
  if (v.IsNumeric()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v.AsNumber());
    return buffer;
  }
  return "NIL";
}

std::vector<std::vector<std::string>> Rows(const ResultSet& r) {
  std::vector<std::vector<std::string>> out;
  for (const std::vector<Value>& row : r.rows) {
    std::vector<std::string>& shown = out.emplace_back();
    for (const Value& v : row) shown.push_back(Show(v));
  }
  return out;
}

class SqlSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path daten = dir_.path() / "ALLGEM" / "DATEN";
    MakeTable(
        daten / "PKUND.DBF", CustomerFields(),
        {
            {{"1000001", "MEIER", "Hans Meier", "Bäckerei", "K01", 1234.5, 3,
              Date::FromYmd(1970, 5, 1), true, "Stammkunde"}},
            {{"1000002", "MÜLLER", "Müller GmbH", "Ötztal", "K02", 99.99, 0, Date(), false,
              Value()}},
            {{"1000003", "SCHULZE", "Erika Schulze", "Meierhof", "K01", 0.0, 12,
              Date::FromYmd(1985, 12, 24), true, Value()}},
            {{"1000004", "ALT", "Meier Alt", "", "K01", 0.0, 0, Date(), false, Value()}, true},
            {{"1000005", "O'BRIEN", "Sean O'Brien", "AND Partner", "K03", 10.0, 1, Date(), true,
              Value()}},
        });
    // The participation table lies in another department's folder, in lower case.
    MakeTable(dir_.path() / "ABTRECHT" / "DATEN" / "rbet01.dbf",
              {{"WERKNR", 'C', 6, 0},
               {"ART", 'C', 2, 0},
               {"BETNR", 'N', 5, 0},
               {"ZENR", 'C', 7, 0},
               {"EINART", 'C', 3, 0}},
              {
                  {{"W00001", "AA", 1, "1000001", "VGM"}},
                  {{"W00002", "AB", 2, "1000001", "XYZ"}},
                  {{"W00003", "AA", 3, "1000003", "VGM"}},
                  {{"W00000", "AC", 4, "1000001", "VGM"}},
              });
    SessionOptions options;
    options.table_folders = {daten, dir_.path() / "ABTRECHT" / "DATEN"};
    Result<std::unique_ptr<Session>> session = Session::Open(options);
    ASSERT_TRUE(session.ok()) << session.status().ToString();
    session_ = std::move(*session);
  }

  ResultSet Run(const std::string& sql, size_t max_rows = 0) {
    Result<std::optional<ResultSet>> r = session_->Execute(sql, max_rows);
    EXPECT_TRUE(r.ok()) << sql << ": " << r.status().ToString();
    if (!r.ok() || !r->has_value()) return {};
    return std::move(**r);
  }

  SqlTempDir dir_;
  std::unique_ptr<Session> session_;
};

struct RowsCase {
  const char* sql;
  std::vector<std::vector<std::string>> rows;
};

TEST_F(SqlSessionTest, StatementShapesGiveTheirRows) {
  const RowsCase cases[] = {
      // The customer look-up's full-text search, glued "' )ORDER BY" included;
      // the deleted record 1000004 ("Meier Alt") is left out.
      {"SELECT KONTO FROM PKUND WHERE CONTAINS( UPPER( KURZ ) + UPPER( NAME1 ) + ' ' + "
       "UPPER( NAME2 ), '*MEIER*' )ORDER BY KONTO",
       {{"1000001"}, {"1000003"}}},
      // The criteria window's statement with TOP and DISTINCT.
      {"SELECT TOP 50 DISTINCT A.KART FROM PKUND A WHERE CONTAINS ( UPPER ( A.NAME1 + ' ' + "
       "A.NAME2 ), '*MEIER*' ) AND CONTAINS ( UPPER ( A.KART ), '*K01*' ) ORDER BY A.KART",
       {{"K01"}}},
      {"SELECT TOP 2 KONTO FROM PKUND ORDER BY KONTO DESC", {{"1000005"}, {"1000003"}}},
      {"SELECT DISTINCT A.KART FROM PKUND A ORDER BY A.KART", {{"K01"}, {"K02"}, {"K03"}}},
      // Text "+" keeps the fields' widths; order by code page 1252 bytes (E < Ü).
      {"SELECT DISTINCT A.KURZ + A.KONTO FROM PKUND A ORDER BY A.KURZ +KONTO",
       {{"MEIER     1000001"},
        {"MÜLLER    1000002"},
        {"O'BRIEN   1000005"},
        {"SCHULZE   1000003"}}},
      {"SELECT KONTO AS NR FROM PKUND WHERE KART = 'K02' ORDER BY NR", {{"1000002"}}},
      // A character field compares without its trailing blanks.
      {"SELECT KONTO FROM PKUND WHERE KURZ = 'MEIER'", {{"1000001"}}},
      {"SELECT WERKNR, ART, BETNR, ZENR, EINART FROM RBET01 WHERE ZENR = '1000001' "
       "AND EINART = 'VGM' ORDER BY WERKNR",
       {{"W00000", "AC", "4.00", "1000001", "VGM"}, {"W00001", "AA", "1.00", "1000001", "VGM"}}},
      // A row without partner gets blanks of the column's width.
      {"SELECT A.KONTO, B.WERKNR FROM PKUND A LEFT JOIN RBET01 B ON B.ZENR = A.KONTO "
       "WHERE A.KART <> 'K03' ORDER BY A.KONTO, B.WERKNR",
       {{"1000001", "W00000"},
        {"1000001", "W00001"},
        {"1000001", "W00002"},
        {"1000002", "      "},
        {"1000003", "W00003"}}},
      {"SELECT KONTO FROM PKUND WHERE CONTAINS( UPPER( NAME1 + ' ' + NAME2 ), "
       "'*MEIER* AND NOT *HOF*' )",
       {{"1000001"}}},
      {"SELECT KONTO FROM PKUND WHERE CONTAINS( NAME1, 'GMBH OR *SCHULZ*' ) ORDER BY KONTO",
       {{"1000002"}, {"1000003"}}},
      // An operator word in double quotes is searched as a word.
      {"SELECT KONTO FROM PKUND WHERE CONTAINS( UPPER( NAME2 ), '*\"AND\" PARTNER*' )",
       {{"1000005"}}},
      // UPPER knows the letters of code page 1252.
      {"SELECT KONTO FROM PKUND WHERE UPPER( NAME2 ) = 'ÖTZTAL'", {{"1000002"}}},
      {"SELECT KONTO FROM PKUND WHERE CONTAINS( UPPER( NAME2 ), '*BÄCK*' )", {{"1000001"}}},
      {"SELECT KONTO FROM PKUND WHERE NAME1 = 'Sean O''Brien'", {{"1000005"}}},
      {"SELECT COUNT(*) FROM PKUND", {{"4.00"}}},
      {"SELECT UMSATZ + ANZAHL FROM PKUND WHERE KONTO = '1000001'", {{"1237.50"}}},
      {"SELECT KONTO FROM PKUND WHERE GEBDAT > '1980-01-01'", {{"1000003"}}},
      {"SELECT KONTO FROM PKUND WHERE CONTAINS( UPPER( NAME1 ), '*NIEMAND*' )", {}},
      // Equalities served by look-ups: numbers, dates, texts with blanks, joins both ways.
      {"SELECT B.WERKNR FROM RBET01 B WHERE B.BETNR = 3", {{"W00003"}}},
      {"SELECT KONTO FROM PKUND WHERE ANZAHL = '12'", {{"1000003"}}},
      {"SELECT KONTO FROM PKUND WHERE GEBDAT = '1985-12-24'", {{"1000003"}}},
      {"SELECT KONTO FROM PKUND WHERE KURZ = 'MEIER   '", {{"1000001"}}},
      {"SELECT KONTO FROM PKUND WHERE KONTO = '1000004'", {}},  // deleted
      {"SELECT B.WERKNR, A.KURZ FROM RBET01 B LEFT JOIN PKUND A ON A.KONTO = B.ZENR "
       "ORDER BY B.WERKNR",
       {{"W00000", "MEIER     "},
        {"W00001", "MEIER     "},
        {"W00002", "MEIER     "},
        {"W00003", "SCHULZE   "}}},
      {"SELECT DISTINCT A.KONTO FROM PKUND A, RBET01 B WHERE B.ZENR = A.KONTO AND "
       "B.BETNR < A.ANZAHL ORDER BY A.KONTO",
       {{"1000001"}, {"1000003"}}},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Rows(Run(c.sql)), c.rows);
  }
}

TEST_F(SqlSessionTest, ColumnsCarryTheFieldTypes) {
  const ResultSet r =
      Run("SELECT KONTO, NAME1, UMSATZ, ANZAHL, GEBDAT, AKTIV, INFO, KURZ + KONTO, COUNT(*), "
          "UMSATZ * 2 FROM PKUND WHERE KONTO = '1000001'");
  struct Expected {
    const char* name;
    int type;
    int length;
    int decimals;
    const char* value;
  };
  const Expected expected[] = {
      {"KONTO", kTypeCharacter, 7, 0, "1000001"},
      {"NAME1", kTypeCharacter, 20, 0, "Hans Meier          "},
      {"UMSATZ", kTypeNumeric, 10, 2, "1234.50"},
      {"ANZAHL", kTypeNumeric, 5, 0, "3.00"},
      {"GEBDAT", kTypeDate, 8, 0, "D:19700501"},
      {"AKTIV", kTypeLogical, 1, 0, "T"},
      {"INFO", kTypeMemo, 10, 0, "Stammkunde"},
      {"EXPR", kTypeCharacter, 17, 0, "MEIER     1000001"},
      {"EXPR_1", kTypeInteger, 4, 0, "1.00"},
      {"EXPR_2", kTypeDouble, 8, 0, "2469.00"},
  };
  ASSERT_EQ(r.columns.size(), std::size(expected));
  ASSERT_EQ(r.rows.size(), 1u);
  for (size_t i = 0; i < r.columns.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(r.columns[i].name, expected[i].name);
    EXPECT_EQ(r.columns[i].type, expected[i].type);
    EXPECT_EQ(r.columns[i].length, expected[i].length);
    EXPECT_EQ(r.columns[i].decimals, expected[i].decimals);
    EXPECT_EQ(Show(r.rows[0][i]), expected[i].value);
  }
}

// The memo file the table's version byte names, found whatever its case:
// a stale FPT beside the DBT is not read, nor is a FoxPro table's stale
// DBT, and a memo file named in other case than its table is found.
TEST_F(SqlSessionTest, MemosComeFromTheTablesOwnMemoFileWhateverItsCase) {
  const fs::path daten = dir_.path() / "ALLGEM" / "DATEN";
  std::string stale_fpt(512, '\0');
  stale_fpt[7] = 64;
  stale_fpt[3] = 100;
  stale_fpt.resize(6400, 'x');
  std::ofstream(daten / "PKUND.FPT", std::ios::binary) << stale_fpt;
  fs::rename(daten / "PKUND.dbt", daten / "pkund.DBT");
  MakeTable(daten / "FOXTAB.DBF", {{"NR", 'C', 3, 0}, {"TEXT", 'M', 4, 0}},
            {{{"001", "aus dem FPT"}}}, table::TableEngine::kFoxCdx);
  fs::rename(daten / "FOXTAB.fpt", daten / "FoxTab.Fpt");
  std::string stale_dbt(512, '\0');
  for (int block = 1; block < 40; ++block) stale_dbt += std::string(511, 'y') + '\x1A';
  std::ofstream(daten / "FOXTAB.DBT", std::ios::binary) << stale_dbt;
  SessionOptions options;
  options.table_folders = {daten};
  Result<std::unique_ptr<Session>> session = Session::Open(options);
  ASSERT_TRUE(session.ok()) << session.status().ToString();
  session_ = std::move(*session);
  EXPECT_EQ(Rows(Run("SELECT INFO FROM PKUND WHERE KONTO = '1000001'")),
            (std::vector<std::vector<std::string>>{{"Stammkunde"}}));
  EXPECT_EQ(Rows(Run("SELECT TEXT FROM FOXTAB")),
            (std::vector<std::vector<std::string>>{{"aus dem FPT"}}));
}

TEST_F(SqlSessionTest, EmptyDateAndEmptyResultKeepTheirTypes) {
  const ResultSet r = Run("SELECT GEBDAT FROM PKUND WHERE KONTO = '1000002'");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_TRUE(r.rows[0][0].IsDate());
  EXPECT_TRUE(r.rows[0][0].AsDate().empty());
  const ResultSet none = Run("SELECT KONTO, UMSATZ FROM PKUND WHERE KONTO = 'X'");
  EXPECT_TRUE(none.rows.empty());
  ASSERT_EQ(none.columns.size(), 2u);
  EXPECT_EQ(none.columns[1].type, kTypeNumeric);
}

TEST_F(SqlSessionTest, MaxRowsStopsTheCopy) {
  EXPECT_EQ(Run("SELECT KONTO FROM PKUND", 2).rows.size(), 2u);
  EXPECT_EQ(Run("SELECT KONTO FROM PKUND", 0).rows.size(), 4u);
}

TEST_F(SqlSessionTest, SeesRecordsAppendedAfterTheFirstStatement) {
  EXPECT_EQ(Run("SELECT WERKNR FROM RBET01").rows.size(), 4u);
  table::OpenOptions options;
  options.path = dir_.path() / "ABTRECHT" / "DATEN" / "rbet01.dbf";
  Result<std::unique_ptr<table::WorkArea>> area = table::WorkArea::Open(options);
  ASSERT_TRUE(area.ok());
  ASSERT_TRUE((*area)->AppendBlank().ok());
  ASSERT_TRUE((*area)->Put("WERKNR", Value("W00009")).ok());
  ASSERT_TRUE((*area)->Close().ok());
  EXPECT_EQ(Run("SELECT WERKNR FROM RBET01").rows.size(), 5u);
}

TEST_F(SqlSessionTest, TableRebuiltWithOtherFieldsIsDeclaredAnew) {
  EXPECT_EQ(Run("SELECT WERKNR FROM RBET01").rows.size(), 4u);
  MakeTable(dir_.path() / "ABTRECHT" / "DATEN" / "rbet01.dbf",
            {{"NEU", 'C', 3, 0}, {"WERKNR", 'C', 8, 0}}, {{{"abc", "W1234567"}}});
  const ResultSet r = Run("SELECT WERKNR FROM RBET01");
  ASSERT_EQ(r.columns.size(), 1u);
  EXPECT_EQ(r.columns[0].length, 8);
  EXPECT_EQ(Rows(r), std::vector<std::vector<std::string>>{{"W1234567"}});
  MakeTable(dir_.path() / "ABTRECHT" / "DATEN" / "rbet01.dbf", {{"NEU2", 'C', 2, 0}}, {{{"xy"}}});
  EXPECT_EQ(Rows(Run("SELECT NEU2 FROM RBET01")), std::vector<std::vector<std::string>>{{"xy"}});
}

TEST_F(SqlSessionTest, FoxProTableWithMemoAndIndex) {
  const fs::path file = dir_.path() / "ALLGEM" / "DATEN" / "VARTIK.DBF";
  MakeTable(file, {{"ARTNR", 'C', 6, 0}, {"PREIS", 'N', 8, 2}, {"TEXT", 'M', 10, 0}},
            {{{"A1", 9.5, "Erster Text"}}, {{"A2", 1.25, Value()}}, {{"A3", 2.0, "Dritter"}}},
            table::TableEngine::kFoxCdx);
  table::OpenOptions options;
  options.path = file;
  options.mode = table::ShareMode::kExclusive;
  options.engine = table::TableEngine::kFoxCdx;
  {
    Result<std::unique_ptr<table::WorkArea>> area = table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    table::IndexCreateOptions index;
    index.tag = "ARTNR";
    index.key_expression = "ARTNR";
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  EXPECT_EQ(Rows(Run("SELECT ARTNR, PREIS, TEXT FROM VARTIK WHERE PREIS > 1.5 ORDER BY ARTNR")),
            (std::vector<std::vector<std::string>>{{"A1    ", "9.50", "Erster Text"},
                                                   {"A3    ", "2.00", "Dritter"}}));
}

TEST_F(SqlSessionTest, EqualityOnATimestampFieldFindsItsRecord) {
  MakeTable(dir_.path() / "ALLGEM" / "DATEN" / "VZEIT.DBF",
            {{"NR", 'C', 2, 0}, {"ZEIT", 'T', 8, 0}},
            {{{"A1", Date::FromYmd(2024, 3, 15)}}, {{"A2", Date::FromYmd(2024, 3, 16)}}},
            table::TableEngine::kFoxCdx);
  // The look-up of an equality must give what a scan gives.
  EXPECT_EQ(Rows(Run("SELECT NR FROM VZEIT WHERE ZEIT = '20240316 00:00:00'")),
            std::vector<std::vector<std::string>>{{"A2"}});
  EXPECT_EQ(Rows(Run("SELECT NR FROM VZEIT WHERE ZEIT || '' = '20240316 00:00:00'")),
            std::vector<std::vector<std::string>>{{"A2"}});
}

TEST_F(SqlSessionTest, NoStatementKeepsATableFromAnExclusiveOpen) {
  EXPECT_EQ(Run("SELECT KONTO FROM PKUND").rows.size(), 4u);
  table::OpenOptions options;
  options.path = dir_.path() / "ALLGEM" / "DATEN" / "PKUND.DBF";
  options.mode = table::ShareMode::kExclusive;
  Result<std::unique_ptr<table::WorkArea>> area = table::WorkArea::Open(options);
  EXPECT_TRUE(area.ok()) << area.status().ToString();
}

struct RefusedCase {
  const char* sql;
  int code;
};

TEST_F(SqlSessionTest, RefusesWhatItDoesNotServe) {
  const RefusedCase cases[] = {
      {"DELETE FROM PKUND", kErrorSql},
      {"UPDATE PKUND SET KURZ = 'X'", kErrorSql},
      {"SELECT * FROM PKUND; DELETE FROM PKUND", kErrorSql},
      {"SELECT * FROM PKUND WHERE KONTO = ?", kErrorSql},
      {"SELECT KONTO FROM NOTABLE", kErrorTableNotFound},
      {"SELECT * FROM pragma_table_info('PKUND')", kErrorSql},
      {"SELECT load_extension('x')", kErrorSql},
      {"SELECT * FROM PKUND WHERE KONTO IN (SELECT TOP 1 ZENR FROM RBET01)", kErrorSql},
      {"SELECT KONTO FROM PKUND WHERE CONTAINS( NAME1, 'AND' )", kErrorSql},
      {"EXECUTE PROCEDURE sp_mgGetConnectedUsers()", kErrorSql},  // no registry
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.sql);
    Result<std::optional<ResultSet>> r = session_->Execute(c.sql);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(session_->last_error().code, c.code);
    EXPECT_FALSE(session_->last_error().text.empty());
  }
  // The session goes on after a refusal.
  EXPECT_EQ(Run("SELECT KONTO FROM PKUND").rows.size(), 4u);
}

TEST_F(SqlSessionTest, FailureWhileReadingRowsNamesItsStep) {
  Result<std::optional<ResultSet>> r =
      session_->Execute("SELECT KONTO FROM PKUND WHERE CONTAINS( NAME1, KURZ || ' OR' )");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(session_->last_error().step, ErrorStep::kFirstRow);
}

TEST_F(SqlSessionTest, FieldNamesWithQuotesStayOneColumnEach) {
  // A name another program wrote: unquoted it would declare three columns.
  MakeTable(dir_.path() / "ALLGEM" / "DATEN" / "FREMD.DBF",
            {{"A", 'C', 3, 0}, {"X\",Y,\"Z", 'C', 4, 0}, {"B", 'N', 3, 0}},
            {{{"abc", "wxyz", 7}}});
  const ResultSet all = Run("SELECT * FROM FREMD");
  ASSERT_EQ(all.columns.size(), 3u);
  EXPECT_EQ(all.columns[1].name, "X\",Y,\"Z");
  EXPECT_EQ(Rows(all), (std::vector<std::vector<std::string>>{{"abc", "wxyz", "7.00"}}));
  EXPECT_EQ(Rows(Run("SELECT \"X\"\",Y,\"\"Z\" FROM FREMD WHERE \"X\"\",Y,\"\"Z\" = 'wxyz'")),
            (std::vector<std::vector<std::string>>{{"wxyz"}}));
}

}  // namespace
}  // namespace plat::sql
