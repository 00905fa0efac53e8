// The customer look-up's full-text search: CONTAINS over eighteen fields of
// 100 000 account rows, through the SQL session and the DBF virtual table,
// with the term in the text and bound as a value through the dictionary
// session; the look-up's whole full-text path without windows; and a join
// of those rows.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/access/server_connect.h"
#include "framework/access/table_open.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/lookup/pkund_auskunft.h"
#include "platform/sql/sql_session.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

namespace {

namespace fs = std::filesystem;
using plat::Value;
using plat::table::FieldDescriptor;

constexpr int kRows = 100000;

constexpr const char* kStatement =
    "SELECT KONTO FROM PKUND WHERE CONTAINS( UPPER( KURZ ) + UPPER( NAME1 ) + ' ' + "
    "UPPER( NAME2 ) + ' ' + UPPER( NAME3 ) + ' ' + UPPER( NAME4 ) + ' ' + UPPER( STR ) + ' ' + "
    "UPPER( PLZ ) + ' ' + UPPER( ORT ) + ' ' + UPPER( KFZ ) + ' ' + UPPER( KART ) + ' ' + "
    "UPPER( USTID ) + ' ' + UPPER( TELEFON ) + ' ' + UPPER( FAX ) + ' ' + UPPER( EMAIL ) + ' ' + "
    "UPPER( HOMEPAGE ) + ' ' + UPPER( APARTNER ) + ' ' + UPPER( INFO ), '*MEIER*' )ORDER BY KONTO";

void Check(const plat::Status& s, const char* what) {
  if (!s.ok()) {
    std::fprintf(stderr, "%s: %s\n", what, s.ToString().c_str());
    std::abort();
  }
}

class Fixture {
 public:
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "benchsql.XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    // Drive F: is the data root, C: the workstation with its temp folder.
    dir_ = root_ / "F" / "ALLGEM" / "DATEN";
    fs::create_directories(dir_);
    fs::create_directories(root_ / "C" / "TEMP");
    const fs::path table = dir_ / "PKUND.DBF";
    const std::vector<FieldDescriptor> fields = {
        {"KONTO", 'C', 7, 0},     {"KURZ", 'C', 10, 0},     {"NAME1", 'C', 40, 0},
        {"NAME2", 'C', 40, 0},    {"NAME3", 'C', 40, 0},    {"NAME4", 'C', 40, 0},
        {"STR", 'C', 40, 0},      {"PLZ", 'C', 10, 0},      {"ORT", 'C', 40, 0},
        {"KFZ", 'C', 3, 0},       {"KART", 'C', 3, 0},      {"USTID", 'C', 20, 0},
        {"TELEFON", 'C', 25, 0},  {"FAX", 'C', 25, 0},      {"EMAIL", 'C', 60, 0},
        {"HOMEPAGE", 'C', 60, 0}, {"APARTNER", 'C', 40, 0}, {"INFO", 'C', 60, 0}};
    Check(plat::table::WorkArea::Create(table, fields, plat::table::TableEngine::kDbfNtx),
          "create");
    plat::table::OpenOptions options;
    options.path = table;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    Check(area.status(), "open");
    const char* names[] = {"Schulze", "Müller", "Schmidt", "Becker", "Wagner", "Hoffmann"};
    for (int i = 0; i < kRows; ++i) {
      Check((*area)->AppendBlank(), "append");
      char konto[8];
      std::snprintf(konto, sizeof konto, "%07d", 1000000 + i);
      // One account in a thousand is a Meier somewhere in its name lines.
      const std::string name = i % 1000 == 0 ? "Meierhof GmbH" : names[i % 6];
      const Value values[] = {konto,
                              name.substr(0, 6),
                              name + " & Partner",
                              "Vertrieb",
                              "z. Hd. Frau Kunde",
                              "",
                              "Hauptstraße 1",
                              "12345",
                              "Ötigheim",
                              "RA",
                              "K01",
                              "DE123456789",
                              "07222 123456",
                              "07222 123457",
                              "info@example.com",
                              "www.example.com",
                              "Herr Ansprechpartner",
                              "Stammkunde"};
      for (int f = 0; f < 18; ++f) Check((*area)->Put(f + 1, values[f]), "put");
    }
    plat::table::IndexCreateOptions index;
    index.file = dir_ / "PKUNDK1.NTX";
    index.key_expression = "KONTO";
    Check((*area)->CreateIndex(index).status(), "index");
    Check((*area)->Close(), "close");
    plat::sql::SessionOptions session_options;
    session_options.table_folders = {dir_};
    auto session = plat::sql::Session::Open(session_options);
    Check(session.status(), "session");
    session_ = std::move(*session);
  }
  ~Fixture() {
    session_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  const fs::path& root() const { return root_; }

  plat::sql::Session& session() { return *session_; }

 private:
  fs::path root_;
  fs::path dir_;
  std::unique_ptr<plat::sql::Session> session_;
};

void BM_ContainsOverAccounts(benchmark::State& state) {
  static Fixture fixture;
  size_t hits = 0;
  for (auto _ : state) {
    auto result = fixture.session().Execute(kStatement);
    Check(result.status(), "execute");
    hits = (*result)->rows.size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_ContainsOverAccounts)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program's side of the look-up: the main dictionary session over the
// fixture's data root, and PKUND open in this thread.
const Fixture& ConnectTheLookup() {
  static Fixture fixture;
  static bool connected = false;
  if (connected) return fixture;
  connected = true;
  setenv("JUV_DRIVE_F", (fixture.root() / "F").c_str(), 1);
  setenv("JUV_DRIVE_C", (fixture.root() / "C").c_str(), 1);
  juv::PublicVars().Tonvera = "F:";
  juv::oMainWindow().JUV_Local_Temp = R"(C:\TEMP\)";
  juv::oMainWindow().cADS_DataDict_Server = R"(F:\ALLGEM\DATEN\)";
  juv::SetMainSessionSet(juv::Connect_To_Server());
  if (!juv::JUV_USE("PKUND", "PKUND", {"PKUNDK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)")) {
    std::abort();
  }
  return fixture;
}

// The same search with the term bound as a value, through the dictionary
// session the look-up uses.
void BM_ContainsBound(benchmark::State& state) {
  ConnectTheLookup();
  const std::string term = *juv::CustomerFullTextTerm("meier");
  const std::string statement = juv::CustomerFullTextStatement(term, true);
  size_t hits = 0;
  for (auto _ : state) {
    std::optional<std::vector<juv::SqlRow>> rows;
    (void)juv::WithMainDictionary(
        [&](juv::DictionarySession& session) { rows = session.Query(statement, {term}); });
    if (!rows) std::abort();
    hits = rows->size();
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_ContainsBound)->Unit(benchmark::kMillisecond)->Iterations(5);

// The customer look-up's choice 6 without windows: the term checked, the
// statement run with it bound, the hits copied into the result table with
// their names from PKUND, the table reopened read-only.
void BM_CustomerFullText(benchmark::State& state) {
  ConnectTheLookup();
  int copied = 0;
  for (auto _ : state) {
    const std::optional<std::string> term = juv::CustomerFullTextTerm("meier");
    std::optional<std::vector<juv::SqlRow>> rows;
    (void)juv::WithMainDictionary([&](juv::DictionarySession& session) {
      rows = session.Query(juv::CustomerFullTextStatement(*term, true), {*term});
    });
    if (!rows) std::abort();
    const std::optional<int> n =
        juv::FillCustomerResultTable(*rows, juv::kPkundDefaultMaxHits);
    if (!n) std::abort();
    copied = *n;
    (void)plat::table::CurrentTableContext().Close(juv::oMainWindow().cSQL_Sort_Kundenstamm);
  }
  state.counters["copied"] = copied;
}
BENCHMARK(BM_CustomerFullText)->Unit(benchmark::kMillisecond)->Iterations(5);

// A join of the accounts with themselves on the account number: the inner
// side is looked up, not scanned once per outer row.
void BM_JoinAccounts(benchmark::State& state) {
  static Fixture fixture;
  size_t rows = 0;
  for (auto _ : state) {
    auto result = fixture.session().Execute(
        "SELECT A.KONTO, B.KURZ FROM PKUND A LEFT JOIN PKUND B ON B.KONTO = A.KONTO");
    Check(result.status(), "execute");
    rows = (*result)->rows.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_JoinAccounts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
