#include "util/jobs/quistar_ffm/stock_exchange.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/base/left_out.h"
#include "framework/base/unattended_responder.h"
#include "framework/util/file_faults.h"
#include "framework/util/file_ops.h"
#include "platform/base/runtime_error.h"
#include "platform/net/testing/ftps_test_server.h"
#include "platform/os/file_ops.h"
#include "platform/os/holder_lock.h"
#include "platform/os/path_map.h"
#include "platform/os/process.h"
#include "platform/table/work_area.h"
#include "util/batch/testing/file_mutations.h"
#include "util/jobs/quistar_ffm/quistar_test_fixture.h"
#include "util/jobs/quistar_ffm/stock_exchange_file.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
using plat::net::testing::FtpsServerOptions;
using plat::net::testing::FtpsTestServer;
using plat::net::testing::TestCertificates;

constexpr char kUser[] = "zivo";
constexpr char kPassword[] = "Pw-7xQ!geheim";
constexpr char kFileName[] = "qw_bestand_an_qs.txt";
constexpr char kLocal[] = "F/TEMP/qw_bestand_an_qs.txt";
constexpr char kErrorLog[] = "F/ALLGEM/PROT/_JUV_Error_Log.TXT";
constexpr char kProtocol[] = "C/Temp/ImportBestand_Zivo.txt";

// What Vienna sends for the Frankfurt fixture below.
const std::string kExchange =
    "Lagerbestand Zivo\t16.12.2026\r\n"
    "ED100     \t1248\r\n"
    "ED150     \t12\r\n"  // no such edition; the soft seek stops on ED200
    "ED200     \t7\r\n"   // equal to the stored stock
    "ED300     \t-5\r\n";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(StockFileTest, WriterLinesAndReaderRefusals) {
  EXPECT_EQ(StockFileLine("ED100     ", 1200 + 47.6), "ED100     \t1248");
  EXPECT_EQ(StockFileLine("ED300     ", -10 + 5), "ED300     \t-5");
  EXPECT_EQ(StockFileLine("X", 0.5), "X\t1");  // half away from zero
  EXPECT_EQ(StockFileHeader("16.12.2026"), "Lagerbestand Zivo\t16.12.2026");

  struct Case {
    const char* name;
    std::string bytes;
    const char* message;  // "" when accepted
    int line;
  };
  const std::string head = "Lagerbestand Zivo\t16.12.2026\r\n";
  const auto many_lines = [&](int n) {
    std::string bytes = head;
    for (int i = 0; i < n; ++i) bytes += "E\t1\r\n";
    return bytes;
  };
  const Case kCases[] = {
      {"valid", kExchange, "", 0},
      {"title only, no date", "Lagerbestand Zivo\r\n", "", 0},
      {"empty", "", "FALSCHE Datei vom FTP-Server kopiert???", 1},
      {"other title", "Lagerbestand Wien\t16.12.2026\r\nA\t1\r\n",
       "FALSCHE Datei vom FTP-Server kopiert???", 1},
      {"other file without line end", "PK\x03\x04", "FALSCHE Datei vom FTP-Server kopiert???", 1},
      {"last line cut", head + "ED100     \t12",
       "Datei unvollständig: letzte Zeile ohne Zeilenende", 2},
      {"stock with a letter", head + "ED100\t12a4\r\n", "Bestand fehlerhaft", 2},
      {"no TAB", head + "ED100\t1\r\nED200     \r\n", "Bestand fehlerhaft", 3},
      {"three fields", head + "ED100\t1\t2\r\n", "Bestand fehlerhaft", 2},
      {"empty stock", head + "ED100\t\r\n", "Bestand fehlerhaft", 2},
      {"lone minus", head + "ED100\t-\r\n", "Bestand fehlerhaft", 2},
      {"blank in stock", head + "ED100\t 12\r\n", "Bestand fehlerhaft", 2},
      {"too wide for BEST_ZIVO", head + "ED100\t12345678901\r\n", "Bestand fehlerhaft", 2},
      {"widest negative", head + "ED100\t-123456789\r\n", "", 0},
      {"empty line", head + "\r\n", "Bestand fehlerhaft", 2},
      {"bare LF inside", head + "ED100\t1\nED200\t2\r\n", "Bestand fehlerhaft", 2},
      {"as many lines as allowed", many_lines(kMaxStockFileLines), "", 0},
      {"one line more", many_lines(kMaxStockFileLines + 1),
       "Quelldatei hat zu viele Zeilen (mehr als 500000)!", kMaxStockFileLines + 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const StockFileCheck check = ParseStockFile(c.bytes, 10);
    EXPECT_EQ(check.ok, std::string(c.message).empty());
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.line, c.line);
  }
  const StockFileCheck check = ParseStockFile(kExchange, 10);
  EXPECT_EQ(check.data_lines, 4);
  EXPECT_EQ(check.date_text, "16.12.2026");
  std::vector<std::string> lines;
  ForEachStockLine(kExchange, 10, [&](const StockFileLineData& line) {
    lines.push_back(std::to_string(line.line) + "|" + std::string(line.edition) + "|" +
                    std::to_string(line.stock));
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"2|ED100     |1248", "3|ED150     |12",
                                             "4|ED200     |7", "5|ED300     |-5"}));
}

TEST(StockExchangeResponderTest, RepeatedQuestionGetsItsCancelKey) {
  std::vector<std::string> logged;
  UnattendedResponder responder([&](std::string_view m) { logged.emplace_back(m); });
  const MeldungArgs retry{.lines = {"Fehler beim Löschen der Datei:", "X"},
                          .buttons = {{10, "~Ja"}, {27, "Ignorieren"}}};
  EXPECT_EQ(responder.Meldung(retry), 10);
  EXPECT_EQ(responder.Meldung(retry), 27);
  const MeldungArgs other{.lines = {"Frage"}, .buttons = {{13, "~Ja"}, {14, "~Nein"}}};
  EXPECT_EQ(responder.Meldung(other), 13);
  EXPECT_EQ(responder.Meldung(other), 14);  // no 27: the last button
  const MeldungArgs note{.lines = {"Hinweis"}};
  EXPECT_EQ(responder.Meldung(note), 0);
  EXPECT_EQ(responder.Meldung(note), 0);  // no question: nothing to cancel
  // A question that comes back after another box (one per table of a
  // batch) is no retry loop.
  EXPECT_EQ(responder.Meldung(other), 13);
  EXPECT_EQ(logged.size(), 7u);
}

class StockExchangeTest : public QuistarJobTest {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/juvxcert.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    certificates_folder_ = new fs::path(pattern);
    certificates_ = new TestCertificates(*certificates_folder_);
  }
  static void TearDownTestSuite() {
    delete certificates_;
    std::error_code ec;
    fs::remove_all(*certificates_folder_, ec);
    delete certificates_folder_;
  }

  void SetUp() override {
    QuistarJobTest::SetUp();
    ASSERT_TRUE(certificates_->ok());
    fs::create_directories(root_ / "F" / "TEMP");
    fs::create_directories(root_ / "F" / "ALLGEM" / "PROT");
    fs::create_directories(root_ / "ftp");
    fs::create_directories(root_ / "config" / "tonvera");
    SetEnv("XDG_CONFIG_HOME", (root_ / "config").string());
    WriteSecrets(std::string(kStockExchangeAccount) + "=" + kUser + ":" + kPassword + "\n");
    MakeTable("VARTIK");
    MakeTable("STEXTE");
  }

  void TearDown() override {
    server_.reset();
    plat::ClearSecretsToRedactForTest();
    QuistarJobTest::TearDown();
  }

  void WriteSecrets(const std::string& text) {
    const fs::path file = root_ / "config" / "tonvera" / "secrets.ini";
    Put("config/tonvera/secrets.ini", text);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  }

  void StartServer(FtpsServerOptions options = {}, const std::string& certificate = "server.pem") {
    options.user = kUser;
    options.password = kPassword;
    options.home = (root_ / "ftp").string();
    options.certificate = certificates_->Path(certificate);
    server_ = std::make_unique<FtpsTestServer>(options);
    ASSERT_TRUE(server_->ok()) << server_->error();
  }

  StockExchangeSettings Settings() const {
    return {.cXChangeQS_Directory = R"(F:\TEMP\)",
            .cXChangeQS_FileName = kFileName,
            .cXChangeQS_Server = server_ ? server_->address() : "127.0.0.1:1",
            .cXChangeQS_CAFile = certificates_->Path("ca.pem")};
  }

  // Frankfurt: three articles with editions ED100, ED200, ED300.
  void FrankfurtArticles() {
    ASSERT_TRUE(Use("VARTIK"));
    Add("VARTIK", {{"ARTIKELNR", "A1"}, {"EDITION", "ED100"}});
    Add("VARTIK", {{"ARTIKELNR", "A2"}, {"EDITION", "ED200"}});
    Add("VARTIK", {{"ARTIKELNR", "A3"}, {"EDITION", "ED300"}});
    SetStock(2, 7);
    SetStock(3, 1);
    Close("VARTIK");
  }
  void SetStock(int recno, double stock) {
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("VARTIK");
    ASSERT_TRUE(area->Goto(recno).ok());
    ASSERT_TRUE(area->Put("BEST_ZIVO", plat::Value(stock)).ok());
    ASSERT_TRUE(area->Commit().ok());
  }

  // Vienna: two articles to export and one without a Frankfurt number.
  void ViennaArticles() {
    ASSERT_TRUE(Use("VARTIK"));
    const auto add = [&](const std::string& nr, const std::string& ffm, double b1, double b2) {
      plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("VARTIK");
      ASSERT_TRUE(area->AppendBlank().ok());
      ASSERT_TRUE(area->Put("ARTIKELNR", plat::Value(nr)).ok());
      ASSERT_TRUE(area->Put("ARTNR_FFM", plat::Value(ffm)).ok());
      ASSERT_TRUE(area->Put("BESTAND_1", plat::Value(b1)).ok());
      ASSERT_TRUE(area->Put("BESTAND_2", plat::Value(b2)).ok());
      ASSERT_TRUE(area->Commit().ok());
    };
    add("V3", "ED300", -10, 5);
    add("V1", "ED100", 1200, 47.6);
    add("V2", "", 50, 0);
    Close("VARTIK");
  }

  std::vector<std::string> Stocks() {
    if (!Use("VARTIK", "SHARED")) return {"<not open>"};
    std::vector<std::string> rows;
    for (const std::string& row : QuistarJobTest::Rows("VARTIK", {"ARTIKELNR", "BEST_ZIVO"})) {
      rows.push_back(xb_trim(row.substr(2, 10)) + "|" + row.substr(row.rfind('|') + 1));
    }
    Close("VARTIK");
    return rows;
  }

  std::string Stexte() {
    if (!Use("STEXTE", "SHARED")) return "<not open>";
    std::string all;
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("STEXTE");
    for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip()) {
      std::string row;
      for (const char* f : {"ART", "KZ", "BEZ", "BEZ2"}) {
        row += (row.empty() ? "" : "|") + xb_trim(area->Get(f)->AsString());
      }
      all += row + "\n";
    }
    Close("STEXTE");
    return all;
  }
  static std::string xb_trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // No file below the sandbox but the secrets file holds the password.
  void ExpectPasswordNowhere() {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root_)) {
      if (!e.is_regular_file() || e.path().filename() == "secrets.ini") continue;
      EXPECT_FALSE(Contains(Get(fs::relative(e.path(), root_).string()), kPassword)) << e.path();
    }
    for (const auto& shown : responder_.shown()) {
      for (const std::string& line : shown.lines) EXPECT_FALSE(Contains(line, kPassword));
    }
  }

  static fs::path* certificates_folder_;
  static TestCertificates* certificates_;
  std::unique_ptr<FtpsTestServer> server_;
};

fs::path* StockExchangeTest::certificates_folder_ = nullptr;
TestCertificates* StockExchangeTest::certificates_ = nullptr;

TEST_F(StockExchangeTest, ExportSendsEveryArticleWithAFrankfurtNumber) {
  ViennaArticles();
  StartServer();
  Put("ftp/qw_bestand_an_qs.txt", "alter Stand\r\n");
  EXPECT_TRUE(QW_ExportBestand(Settings()));
  EXPECT_EQ(Get("ftp/qw_bestand_an_qs.txt"),
            "Lagerbestand Zivo\t16.12.2026\r\n"
            "ED100     \t1248\r\n"
            "ED300     \t-5\r\n");
  EXPECT_FALSE(Exists("ftp/qw_bestand_an_qs.txt.part"));
  EXPECT_EQ(Get(kLocal), Get("ftp/qw_bestand_an_qs.txt"));  // the local copy stays
  EXPECT_FALSE(Exists("F/TEMP/qw_bestand_an_qs.txt.neu"));
  EXPECT_EQ(FirstLines(), std::vector<std::string>{});
  EXPECT_FALSE(Exists(kErrorLog));
  ExpectPasswordNowhere();
}

TEST_F(StockExchangeTest, ImportStoresChangedStocksAndReportsTheRest) {
  FrankfurtArticles();
  StartServer();
  Put("ftp/qw_bestand_an_qs.txt", kExchange);
  // Another program holds the lock of A3.
  plat::table::OpenOptions options;
  options.path = root_ / "F" / "ABTVERT" / "DATEN" / "VARTIK.DBF";
  options.mode = plat::table::ShareMode::kShared;
  auto other = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->LockRecord(3).ok());

  EXPECT_FALSE(QS_ImportBestand(Settings()));  // the refused lock: not all done
  EXPECT_EQ(Stocks(), (std::vector<std::string>{"A1|1248.00", "A2|7.00", "A3|1.00"}));
  EXPECT_EQ(Get(kProtocol),
            "Aktualierung Bestände Zivo vom: 16.12.2026\r\n"
            "Artikel: A1         Edition: ED100      Bestand:         1.248 aktualisiert.\r\n"
            "Artikel:            Edition: ED150      Bestand:            12 Update gescheitert / "
            "Editionsnummer unbekannt!\r\n"
            "Artikel: A3         Edition: ED300      Bestand:            -5 Update "
            "gescheitert!\r\n");
  const std::string log = Get(kErrorLog);
  EXPECT_TRUE(Contains(log,
                       "QS_ImportBestand: ungültige Editionsnummer im Wiener Artikelstamm: "
                       "ED150     "))
      << log;
  EXPECT_TRUE(Contains(log, "QS_ImportBestand: Update Bestand gescheitert Artikel: A3"));
  EXPECT_EQ(Stexte(), "PAR|VWI|Vertrieb: Import Zivo-Bestand|16.12.2026\n");
  EXPECT_FALSE(Exists(kLocal));
  EXPECT_EQ(FirstLines(), std::vector<std::string>{});

  // Again without the lock: only A3 changes, and the date record is reused.
  (void)(*other)->Unlock();
  other->reset();
  Put("ftp/qw_bestand_an_qs.txt",
      "Lagerbestand Zivo\t17.12.2026\r\nED100     \t1248\r\nED300     \t-5\r\n");
  EXPECT_TRUE(QS_ImportBestand(Settings()));
  EXPECT_EQ(Stocks(), (std::vector<std::string>{"A1|1248.00", "A2|7.00", "A3|-5.00"}));
  EXPECT_EQ(Get(kProtocol),
            "Aktualierung Bestände Zivo vom: 17.12.2026\r\n"
            "Artikel: A3         Edition: ED300      Bestand:            -5 aktualisiert.\r\n");
  EXPECT_EQ(Stexte(), "PAR|VWI|Vertrieb: Import Zivo-Bestand|17.12.2026\n");
  ExpectPasswordNowhere();
}

// A record another workstation holds for a moment does not fail an
// unattended import: it waits for the record within its bound.
TEST_F(StockExchangeTest, UnattendedImportWaitsForARecordHeldForAMoment) {
  FrankfurtArticles();
  StartServer();
  Put("ftp/qw_bestand_an_qs.txt", kExchange);
  std::promise<void> locked;
  std::thread holder([&] {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ABTVERT" / "DATEN" / "VARTIK.DBF";
    options.mode = plat::table::ShareMode::kShared;
    auto other = plat::table::WorkArea::Open(options);
    const bool held = other.ok() && (*other)->LockRecord(3).ok();
    locked.set_value();
    if (!held) return;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    (void)(*other)->Unlock();
  });
  locked.get_future().wait();
  const bool done = QS_ImportBestand(Settings());
  holder.join();
  EXPECT_TRUE(done) << Get(kErrorLog);
  EXPECT_EQ(Stocks(), (std::vector<std::string>{"A1|1248.00", "A2|7.00", "A3|-5.00"}));
  EXPECT_FALSE(Contains(Get(kErrorLog), "Update Bestand gescheitert")) << Get(kErrorLog);
}

// While another run of the root holds the exchange, a run waits for it
// within its bound and then gives up, naming the holder, with nothing
// fetched, sent or written; a holder that ends within the bound lets it run.
TEST_F(StockExchangeTest, SecondExchangeOfTheRootWaitsThenNamesTheHolder) {
  FrankfurtArticles();
  StartServer();
  const std::string older = "Lagerbestand Zivo\t01.12.2026\r\nED100     \t999\r\n";
  const std::string lock_file = std::string(R"(F:\ALLGEM\PROT\)") + kStockExchangeLockFile;
  const std::string holder =
      "Arbeitsplatz WS7, Benutzer anna, Prozess 4711, QS_ImportBestand seit 16.12.2026 06:30:00";
  struct Case {
    const char* job;
    bool show;
  };
  const Case kCases[] = {{"QW_ExportBestand", false},
                         {"QS_ImportBestand", false},
                         {"QW_ExportBestand", true},
                         {"QS_ImportBestand", true}};
  const std::string vartik = TableBytes("VARTIK");
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.job) + (c.show ? " from the menu" : " unattended"));
    Put(std::string("ftp/") + kFileName, older);
    fs::remove(root_ / kErrorLog);
    plat::os::OsResult<plat::os::HolderLockAttempt> other =
        plat::os::HolderLock::TryTake(lock_file, holder);
    ASSERT_TRUE(other.ok() && other->lock) << other.status().message();
    StockExchangeSettings settings = Settings();
    settings.lock_wait_seconds = 1;
    const std::optional<plat::Value> flag =
        c.show ? std::optional<plat::Value>(plat::Value(true)) : std::nullopt;
    if (c.show) responder_.AnswerKey(13);
    const bool done = std::string(c.job) == "QW_ExportBestand" ? QW_ExportBestand(settings, flag)
                                                               : QS_ImportBestand(settings, flag);
    EXPECT_FALSE(done);
    const std::string reason = "Bestandsaustausch läuft bereits auf diesem Datenbestand (" +
                               holder + "), nach 1 s Warten nicht gestartet";
    EXPECT_TRUE(Contains(Get(kErrorLog),
                         std::string(c.job) + ": Bestandsaustausch nicht gestartet! " + reason))
        << Get(kErrorLog);
    if (c.show) {
      EXPECT_EQ(LastMeldung(), (std::vector<std::string>{
                                   std::string(c.job) + ": Bestandsaustausch nicht gestartet!",
                                   reason}));
    }
    EXPECT_EQ(Get(std::string("ftp/") + kFileName), older);
    EXPECT_FALSE(Exists(kLocal));
    EXPECT_FALSE(Exists(kProtocol));
    EXPECT_EQ(TableBytes("VARTIK"), vartik);
  }

  // The holder ends while the run waits: the run goes on as usual.
  plat::os::OsResult<plat::os::HolderLockAttempt> other =
      plat::os::HolderLock::TryTake(lock_file, holder);
  ASSERT_TRUE(other.ok() && other->lock);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    other->lock.reset();
  });
  Put(std::string("ftp/") + kFileName, kExchange);
  StockExchangeSettings settings = Settings();
  settings.lock_wait_seconds = 30;
  const bool done = QS_ImportBestand(settings);
  release.join();
  EXPECT_TRUE(done) << Get(kErrorLog);
  EXPECT_EQ(Stocks(), (std::vector<std::string>{"A1|1248.00", "A2|7.00", "A3|-5.00"}));
}

TEST_F(StockExchangeTest, ImportDateThatCannotBeRecordedFailsTheRun) {
  FrankfurtArticles();
  ASSERT_TRUE(Use("STEXTE"));
  Add("STEXTE", {{"ART", "PAR"},
                 {"KZ", "VWI"},
                 {"BEZ", "Vertrieb: Import Zivo-Bestand"},
                 {"BEZ2", "01.12.2026"}});
  Close("STEXTE");
  StartServer();
  Put(std::string("ftp/") + kFileName, kExchange);
  plat::table::OpenOptions options;
  options.path = root_ / "F" / "ALLGEM" / "DATEN" / "STEXTE.DBF";
  options.mode = plat::table::ShareMode::kShared;
  auto other = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->LockRecord(1).ok());

  EXPECT_FALSE(QS_ImportBestand(Settings()));
  EXPECT_TRUE(Contains(Get(kErrorLog), "QS_ImportBestand: Importdatum nicht gespeichert!"));
  other->reset();
  EXPECT_EQ(Stexte(), "PAR|VWI|Vertrieb: Import Zivo-Bestand|01.12.2026\n");
  EXPECT_EQ(Stocks()[0], "A1|1248.00");  // the stocks were written all the same
}

// An edition longer than the field, or a blank one, names no Frankfurt
// article, even when an article's edition is its first characters or blank:
// that article's stock stays.
TEST_F(StockExchangeTest, EditionThatNamesNoArticleIsUnknown) {
  struct Case {
    const char* stored;  // the article's EDITION
    const char* sent;    // field 1 of the exchange line
  };
  const Case cases[] = {{"ED1234567890123", "ED1234567890123X"}, {"", "          "}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("sent '") + c.sent + "'");
    TearDown();
    SetUp();
    ASSERT_TRUE(Use("VARTIK"));
    Add("VARTIK", {{"ARTIKELNR", "A1"}, {"EDITION", c.stored}});
    SetStock(1, 3);
    Close("VARTIK");
    StartServer();
    Put(std::string("ftp/") + kFileName,
        std::string("Lagerbestand Zivo\t16.12.2026\r\n") + c.sent + "\t99\r\n");
    ForgetLeftOut();
    EXPECT_TRUE(QS_ImportBestand(Settings()));
    EXPECT_EQ(LeftOutSoFar().count, 1);  // the stock no article takes
    EXPECT_EQ(Stocks(), (std::vector<std::string>{"A1|3.00"}));
    EXPECT_EQ(Get(kProtocol), std::string("Aktualierung Bestände Zivo vom: 16.12.2026\r\n"
                                          "Artikel:            Edition: ") +
                                  c.sent +
                                  " Bestand:            99 Update gescheitert / "
                                  "Editionsnummer unbekannt!\r\n");
    EXPECT_TRUE(
        Contains(Get(kErrorLog), std::string("QS_ImportBestand: ungültige Editionsnummer im Wiener "
                                             "Artikelstamm: ") +
                                     c.sent));
  }
}

// The protocol's stock column is as wide as BEST_ZIVO: ten digits, or nine
// and a minus, with their thousands marks.
TEST_F(StockExchangeTest, ProtocolShowsEveryStockTheFieldHolds) {
  FrankfurtArticles();
  StartServer();
  Put(std::string("ftp/") + kFileName,
      "Lagerbestand Zivo\t16.12.2026\r\n"
      "ED100     \t10000000\r\n"
      "ED200     \t9999999999\r\n"
      "ED300     \t-999999999\r\n");
  EXPECT_TRUE(QS_ImportBestand(Settings()));
  EXPECT_EQ(Get(kProtocol),
            "Aktualierung Bestände Zivo vom: 16.12.2026\r\n"
            "Artikel: A1         Edition: ED100      Bestand:    10.000.000 aktualisiert.\r\n"
            "Artikel: A2         Edition: ED200      Bestand: 9.999.999.999 aktualisiert.\r\n"
            "Artikel: A3         Edition: ED300      Bestand:  -999.999.999 aktualisiert.\r\n");
  EXPECT_EQ(Stocks(), (std::vector<std::string>{"A1|10000000.00", "A2|9999999999.00",
                                                "A3|-999999999.00"}));
}

// A Frankfurt number holding a TAB or a line break would add a field or a
// line that Frankfurt takes for the stock of another edition.
TEST_F(StockExchangeTest, ExportLeavesOutNumbersThatWouldBreakTheirLine) {
  ASSERT_TRUE(Use("VARTIK"));
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("VARTIK");
  const std::pair<const char*, std::string> kArticles[] = {
      {"V1", "ED100"},         {"V2", "ED1\tED2"},  {"V3", "ED1\r\nED2"},
      {"V4", "ED3\n9"},        {"V5", "ED4\r"},      {"V6", "ED300"},
  };
  for (const auto& [nr, ffm] : kArticles) {
    ASSERT_TRUE(area->AppendBlank().ok());
    ASSERT_TRUE(area->Put("ARTIKELNR", plat::Value(std::string(nr))).ok());
    ASSERT_TRUE(area->Put("ARTNR_FFM", plat::Value(ffm)).ok());
    ASSERT_TRUE(area->Put("BESTAND_1", plat::Value(4.0)).ok());
    ASSERT_TRUE(area->Commit().ok());
  }
  Close("VARTIK");
  StartServer();
  ForgetLeftOut();
  EXPECT_TRUE(QW_ExportBestand(Settings()));
  EXPECT_EQ(Get(std::string("ftp/") + kFileName),
            "Lagerbestand Zivo\t16.12.2026\r\n"
            "ED100     \t4\r\n"
            "ED300     \t4\r\n");
  // Each one noted as left out, so that the run does not end as a clean one.
  const LeftOutNote left_out = LeftOutSoFar();
  EXPECT_EQ(left_out.count, 4);
  std::vector<std::string> reasons = left_out.reasons;
  std::sort(reasons.begin(), reasons.end());
  const std::string reason =
      "QW_ExportBestand: ARTNR_FFM mit Tabulator oder Zeilenumbruch, Artikel ausgelassen: ";
  EXPECT_EQ(reasons,
            (std::vector<std::string>{reason + "V2", reason + "V3", reason + "V4", reason + "V5"}));
  const std::string log = Get(kErrorLog);
  for (const char* nr : {"V2", "V3", "V4", "V5"}) {
    EXPECT_TRUE(Contains(log,
                         std::string("QW_ExportBestand: ARTNR_FFM mit Tabulator oder "
                                     "Zeilenumbruch, Artikel ausgelassen: ") +
                             nr + "\r\n"))
        << log;
  }
  EXPECT_FALSE(Contains(log, "V1"));
  EXPECT_FALSE(Contains(log, "V6"));
}

// Numbers that sort below nineteen blanks and "1" in the ninth order (a
// leading TAB or other control character, a single character below "1")
// are still visited: written, or named and counted when they cannot stand
// in a line. Only an article without a number is no article of the file.
TEST_F(StockExchangeTest, ExportVisitsNumbersThatSortBeforeTheFirstNumber) {
  ASSERT_TRUE(Use("VARTIK"));
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("VARTIK");
  const std::pair<const char*, std::string> kArticles[] = {
      {"V1", "ED100"}, {"V2", "\tED200"}, {"V3", "0"},
      {"V4", "\x01" "ED4"}, {"V5", "ED300"}, {"V6", ""},
  };
  for (const auto& [nr, ffm] : kArticles) {
    ASSERT_TRUE(area->AppendBlank().ok());
    ASSERT_TRUE(area->Put("ARTIKELNR", plat::Value(std::string(nr))).ok());
    ASSERT_TRUE(area->Put("ARTNR_FFM", plat::Value(ffm)).ok());
    ASSERT_TRUE(area->Put("BESTAND_1", plat::Value(4.0)).ok());
    ASSERT_TRUE(area->Commit().ok());
  }
  Close("VARTIK");
  StartServer();
  ForgetLeftOut();
  EXPECT_TRUE(QW_ExportBestand(Settings()));
  // In the order's byte order of PADL(TRIM(ARTNR_FFM),20).
  EXPECT_EQ(Get(std::string("ftp/") + kFileName),
            "Lagerbestand Zivo\t16.12.2026\r\n"
            "\x01" "ED4      \t4\r\n"
            "0         \t4\r\n"
            "ED100     \t4\r\n"
            "ED300     \t4\r\n");
  const LeftOutNote left_out = LeftOutSoFar();
  EXPECT_EQ(left_out.count, 1);
  EXPECT_EQ(left_out.reasons,
            std::vector<std::string>{"QW_ExportBestand: ARTNR_FFM mit Tabulator oder "
                                     "Zeilenumbruch, Artikel ausgelassen: V2"});
  const std::string log = Get(kErrorLog);
  EXPECT_TRUE(Contains(log, "Artikel ausgelassen: V2\r\n")) << log;
  EXPECT_FALSE(Contains(log, "V6")) << log;
}

// A local file larger than any exchange file is refused before it is read.
TEST_F(StockExchangeTest, ImportRefusesAFileAboveItsBound) {
  FrankfurtArticles();
  const StockTransfer previous =
      SetStockTransfer([](bool, const std::string& local, const std::string&) {
        const fs::path host = plat::os::HostPath(local);
        {
          std::ofstream out(host, std::ios::binary);
          out << kExchange;
        }
        fs::resize_file(host, kMaxStockFileBytes + 1);
        return plat::net::FtpsResult{};
      });
  const std::string vartik = TableBytes("VARTIK");
  EXPECT_FALSE(QS_ImportBestand(Settings()));
  SetStockTransfer(previous);
  EXPECT_TRUE(Contains(Get(kErrorLog),
                       "QS_ImportBestand: Quelldatei ist zu groß (mehr als 16 MB)! Datei: "
                       "F:\\TEMP\\qw_bestand_an_qs.txt"))
      << Get(kErrorLog);
  EXPECT_EQ(TableBytes("VARTIK"), vartik);
  EXPECT_FALSE(Exists(kProtocol));
}

TEST_F(StockExchangeTest, MenuRunsShowTheirMessages) {
  std::vector<std::string> opened;
  plat::os::DesktopOpener previous = plat::os::SetDesktopOpener([&](const std::string& target) {
    opened.push_back(target);
    return plat::os::OsStatus::Ok();
  });
  ViennaArticles();
  StartServer();
  for (int i = 0; i < 4; ++i) responder_.AnswerKey(13);
  EXPECT_TRUE(QW_ExportBestand(Settings(), plat::Value(true)));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Exportdatei erfolgreich aufgebaut:",
                                                     R"(F:\TEMP\qw_bestand_an_qs.txt)"}));
  (void)plat::table::CurrentTableContext().CloseAll();
  fs::remove(root_ / "F" / "ABTVERT" / "DATEN" / "VARTIK.DBF");
  MakeTable("VARTIK");
  FrankfurtArticles();
  Put("ftp/qw_bestand_an_qs.txt", kExchange);
  EXPECT_TRUE(QS_ImportBestand(Settings(), plat::Value(true)));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{
                               "Bestandsdatei erfolgreich importiert, aber mit Fehlern!:",
                               "Anzahl Sätze aktualisiert:       2", "Anzahl Fehler:       1",
                               "Im Anschluss wird das Protokoll geöffnet."}));
  // A failed transfer from the menu.
  server_.reset();
  EXPECT_FALSE(QS_ImportBestand(Settings(), plat::Value(true)));
  ASSERT_FALSE(LastMeldung().empty());
  EXPECT_EQ(LastMeldung()[0], "Fehler beim kopieren der Bestandsdatei vom FTP-Server!");
  EXPECT_FALSE(QW_ExportBestand(Settings(), plat::Value(true)));
  EXPECT_EQ(LastMeldung()[0], "Fehler beim kopieren der Bestandsdatei per FTPS!");
  EXPECT_EQ(opened, std::vector<std::string>{(root_ / kProtocol).string()});
  plat::os::SetDesktopOpener(std::move(previous));
  ExpectPasswordNowhere();
}

TEST_F(StockExchangeTest, TextTravelsInCodePage1252BetweenOemTables) {
  SetCharsetSettings({.lCharset_ANSI = false, .cAnsiWaehrung = plat::text::kOem858Euro});
  ASSERT_TRUE(Use("VARTIK"));
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("VARTIK");
  ASSERT_TRUE(area->AppendBlank().ok());
  ASSERT_TRUE(area->Put("ARTNR_FFM", plat::Value(std::string("\x84"
                                                             "D1")))
                  .ok());  // "äD1" in the OEM code page
  ASSERT_TRUE(area->Put("BESTAND_1", plat::Value(3.0)).ok());
  ASSERT_TRUE(area->Commit().ok());
  Close("VARTIK");
  StartServer();
  EXPECT_TRUE(QW_ExportBestand(Settings()));
  EXPECT_EQ(Get(std::string("ftp/") + kFileName),
            "Lagerbestand Zivo\t16.12.2026\r\n\xE4"
            "D1       \t3\r\n");

  // Frankfurt keeps OEM text as well.
  fs::remove(root_ / "F" / "ABTVERT" / "DATEN" / "VARTIK.DBF");
  MakeTable("VARTIK");
  ASSERT_TRUE(Use("VARTIK"));
  Add("VARTIK", {{"ARTIKELNR", "A1"},
                 {"EDITION", std::string("\x84"
                                         "D1")}});
  Close("VARTIK");
  EXPECT_TRUE(QS_ImportBestand(Settings()));
  EXPECT_EQ(Stocks(), std::vector<std::string>{"A1|3.00"});
}

TEST_F(StockExchangeTest, FailedImportsChangeNothing) {
  struct Case {
    const char* name;
    bool server = true;
    FtpsServerOptions options{};
    const char* certificate = "server.pem";
    const char* remote = nullptr;  // what the server holds; nullptr: kExchange
    std::string secrets = std::string(kStockExchangeAccount) + "=" + kUser + ":" + kPassword;
    bool system_store = false;
    const char* log;
  };
  const std::string big = [] {
    std::string b = "Lagerbestand Zivo\t16.12.2026\r\n";
    for (int i = 0; i < 100000; ++i) b += "ED" + std::to_string(100000 + i) + "  \t3\r\n";
    return b;
  }();
  const Case kCases[] = {
      {.name = "no server",
       .server = false,
       .log = "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: 127.0.0.1:1: "},
      {.name = "wrong password",
       .secrets = std::string(kStockExchangeAccount) + "=" + kUser + ":falsch",
       .log = "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: "},
      {.name = "system store",
       .system_store = true,
       .log = "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: "},
      {.name = "certificate for localhost",
       .certificate = "localhost.pem",
       .log = "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: "},
      {.name = "plain FTP",
       .options = {.plain = true},
       .log = "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: "},
      {.name = "remote file missing",
       .remote = "",
       .log = "QS_ImportBestand: Keine Datei vom FTP-Server kopiert!: "},
      {.name = "cut after 64 KB",
       .options = {.cut_after_bytes = 64 * 1024},
       .remote = "big",
       .log = "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: "},
      // The server names no size and ends the data connection cleanly after
      // the head line: a whole file to look at.
      {.name = "size refused, cut at a line end, the listing has the size",
       .options = {.no_size = true, .short_file = true},
       .log = "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: 127.0.0.1:"},
      {.name = "size refused, cut at a line end, the listing's size named",
       .options = {.no_size = true, .short_file = true},
       .log = ": unvollständig übertragen (30 von 91 Bytes)"},
      {.name = "size refused, cut at a line end, LIST has the size",
       .options = {.no_size = true, .short_file = true, .no_mlsd = true},
       .log = "unvollständig übertragen ("},
      {.name = "size refused, cut at a line end, no listing",
       .options = {.no_size = true, .short_file = true, .no_listing = true},
       .log = "Server nennt die Dateigröße nicht"},
      {.name = "no account",
       .secrets = "ANDERES=x",
       .log = "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: cXChangeQS_Account fehlt"},
      {.name = "stock 12a4",
       .remote = "Lagerbestand Zivo\t16.12.2026\r\nED100     \t12a4\r\n",
       .log =
           "QS_ImportBestand: Bestand fehlerhaft Datei: F:\\TEMP\\qw_bestand_an_qs.txt Zeile: 2"},
      {.name = "line without TAB",
       .remote = "Lagerbestand Zivo\t16.12.2026\r\nED100     \t1\r\nED200\r\n",
       .log =
           "QS_ImportBestand: Bestand fehlerhaft Datei: F:\\TEMP\\qw_bestand_an_qs.txt Zeile: 3"},
      {.name = "last CR LF missing",
       .remote = "Lagerbestand Zivo\t16.12.2026\r\nED100     \t1",
       .log = "QS_ImportBestand: Datei unvollständig: letzte Zeile ohne Zeilenende Datei: "
              "F:\\TEMP\\qw_bestand_an_qs.txt Zeile: 2"},
  };
  FrankfurtArticles();
  const std::string older = "Lagerbestand Zivo\t01.12.2026\r\nED100     \t999\r\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteSecrets(c.secrets + "\n");
    const std::string remote = c.remote == nullptr              ? kExchange
                               : std::string(c.remote) == "big" ? big
                                                                : c.remote;
    fs::remove(root_ / "ftp" / kFileName);
    if (!remote.empty()) Put(std::string("ftp/") + kFileName, remote);
    const bool parse_failure = std::string(c.log).find("Datei: ") != std::string::npos;
    // An older exchange file is never read; the refused ones stay in place.
    if (!parse_failure) Put(kLocal, older);
    server_.reset();
    if (c.server) StartServer(c.options, c.certificate);
    StockExchangeSettings settings = Settings();
    if (c.system_store) settings.cXChangeQS_CAFile.clear();
    const std::string vartik = TableBytes("VARTIK");
    const std::string stexte = TableBytes("STEXTE");
    fs::remove(root_ / kErrorLog);

    EXPECT_FALSE(QS_ImportBestand(settings));
    const std::string log = Get(kErrorLog);
    EXPECT_TRUE(Contains(log, c.log)) << log;
    EXPECT_EQ(TableBytes("VARTIK"), vartik);
    EXPECT_EQ(TableBytes("STEXTE"), stexte);
    EXPECT_EQ(FirstLines(), std::vector<std::string>{});
    EXPECT_FALSE(Exists(kProtocol));
    EXPECT_EQ(Get(kLocal), parse_failure ? remote : older);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_ / "F" / "TEMP")) {
      names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{kFileName});  // no temporary file left
    ExpectPasswordNowhere();
    fs::remove(root_ / kLocal);
  }
}

TEST_F(StockExchangeTest, FailedExportsLeaveTheServersFile) {
  ViennaArticles();
  struct Case {
    const char* name;
    FtpsServerOptions options;
    const char* says;  // after the address in the log
  };
  const Case kCases[] = {
      {"cut after 64 KB", {.cut_after_bytes = 64 * 1024}, ""},
      {"rename refused",
       {.refuse_rename = true},
       "Umbenennen der hochgeladenen Datei qw_bestand_an_qs.txt.part in qw_bestand_an_qs.txt "
       "vom Server abgelehnt (550)"},
  };
  // Enough articles that the cut falls inside the file.
  ASSERT_TRUE(Use("VARTIK"));
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("VARTIK");
  for (int i = 0; i < 8000; ++i) {
    ASSERT_TRUE(area->AppendBlank().ok());
    ASSERT_TRUE(area->Put("ARTNR_FFM", plat::Value("F" + std::to_string(100000 + i))).ok());
    ASSERT_TRUE(area->Put("BESTAND_1", plat::Value(double(i))).ok());
  }
  ASSERT_TRUE(area->Commit().ok());
  Close("VARTIK");
  const std::string older = "Lagerbestand Zivo\t01.12.2026\r\nED100     \t999\r\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Put(std::string("ftp/") + kFileName, older);
    server_.reset();
    StartServer(c.options);
    fs::remove(root_ / kErrorLog);
    EXPECT_FALSE(QW_ExportBestand(Settings()));
    EXPECT_TRUE(Contains(Get(kErrorLog), "QW_ExportBestand: Fehler beim Kopieren per FTPS!: " +
                                             server_->address() + ": " + c.says))
        << Get(kErrorLog);
    EXPECT_EQ(Get(std::string("ftp/") + kFileName), older);
    EXPECT_EQ(FirstLines(), std::vector<std::string>{});
    ExpectPasswordNowhere();
  }
}

// A download whose local file cannot be written names the file, the error
// number and its reason, in the box and in the error log, and stores nothing.
TEST_F(StockExchangeTest, DownloadThatCannotWriteItsFileNamesFileAndReason) {
  FrankfurtArticles();
  StartServer();
  Put(std::string("ftp/") + kFileName, kExchange);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* folder;
    std::vector<std::string> why;  // the box's lines after its first
  };
  const Case kCases[] = {
      {"a folder in its place",
       [&] { fs::create_directories(root_ / kLocal / "x"); },
       R"(F:\TEMP\)",
       {"Fehler beim Schreiben der Datei:", R"(F:\TEMP\qw_bestand_an_qs.txt)", "Fehler: 5",
        "Keine Zugriffsrechte!"}},
      {"its folder missing",
       [] {},
       R"(F:\FEHLT\)",
       {"Fehler beim Schreiben der Datei:", R"(F:\FEHLT\qw_bestand_an_qs.txt)", "Fehler: 3",
        "Ungültiges Verzeichnis!"}},
      {"a full disk",
       [] { plat::os::FailNthWriteForTest(1); },
       R"(F:\TEMP\)",
       {"Fehler beim Schreiben der Datei:", R"(F:\TEMP\qw_bestand_an_qs.txt)", "Fehler: 112",
        "Der Datenträger ist voll!"}},
  };
  const std::string vartik = TableBytes("VARTIK");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(root_ / kErrorLog);
    StockExchangeSettings settings = Settings();
    settings.cXChangeQS_Directory = c.folder;
    c.arrange();
    responder_.AnswerKey(13);
    EXPECT_FALSE(QS_ImportBestand(settings, plat::Value(true)));
    plat::os::FailNthWriteForTest(0);
    std::vector<std::string> box = {"Fehler beim kopieren der Bestandsdatei vom FTP-Server!"};
    box.insert(box.end(), c.why.begin(), c.why.end());
    EXPECT_EQ(LastMeldung(), box);
    std::string logged = "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!:";
    for (const std::string& line : c.why) logged += " " + line;
    EXPECT_TRUE(Contains(Get(kErrorLog), logged)) << Get(kErrorLog);
    EXPECT_EQ(TableBytes("VARTIK"), vartik);
    EXPECT_FALSE(Exists(kProtocol));
    fs::remove_all(root_ / kLocal);
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root_ / "F" / "TEMP")) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{});  // no temporary file left
}

// An exchange file that cannot be written is named, not its temporary
// ".neu", with the error number and its reason in the box and the error log;
// nothing is sent and nothing is left behind.
TEST_F(StockExchangeTest, ExportThatCannotWriteItsFileSendsNothing) {
  ViennaArticles();
  StartServer();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* folder;
    std::vector<std::string> why;  // the box's lines after its first
  };
  const Case kCases[] = {
      {"a folder in its place",
       [&] { fs::create_directories(root_ / kLocal / "x"); },
       R"(F:\TEMP\)",
       {"Fehler beim Schreiben der Datei:", R"(F:\TEMP\qw_bestand_an_qs.txt)", "Fehler: 5",
        "Keine Zugriffsrechte!"}},
      {"its folder missing",
       [] {},
       R"(F:\FEHLT\)",
       {"Fehler beim Schreiben der Datei:", R"(F:\FEHLT\qw_bestand_an_qs.txt)", "Fehler: 3",
        "Ungültiges Verzeichnis!"}},
      {"a full disk",
       [] { plat::os::FailNthWriteForTest(1); },
       R"(F:\TEMP\)",
       {"Fehler beim Schreiben der Datei:", R"(F:\TEMP\qw_bestand_an_qs.txt)", "Fehler: 112",
        "Der Datenträger ist voll!"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(root_ / kErrorLog);
    StockExchangeSettings settings = Settings();
    settings.cXChangeQS_Directory = c.folder;
    c.arrange();
    responder_.AnswerKey(13);
    EXPECT_FALSE(QW_ExportBestand(settings, plat::Value(true)));
    plat::os::FailNthWriteForTest(0);
    std::vector<std::string> box = {"QW_ExportBestand: Fehler Aufbau Exportdatei!"};
    box.insert(box.end(), c.why.begin(), c.why.end());
    EXPECT_EQ(LastMeldung(), box);
    std::string logged = "QW_ExportBestand: Fehler Aufbau Exportdatei!\r\n";
    for (size_t i = 0; i < c.why.size(); ++i) logged += (i == 0 ? "" : " ") + c.why[i];
    EXPECT_TRUE(Contains(Get(kErrorLog), logged)) << Get(kErrorLog);
    for (const char* english : {"rename", "Is a directory", "No such", "No space", ".neu"}) {
      EXPECT_FALSE(Contains(Get(kErrorLog), english)) << Get(kErrorLog);
    }
    EXPECT_FALSE(Exists(std::string("ftp/") + kFileName));
    EXPECT_FALSE(Exists(std::string("ftp/") + kFileName + ".part"));
    EXPECT_FALSE(Exists(std::string(kLocal) + ".neu"));
    fs::remove_all(root_ / kLocal);
  }
}

// A protocol that cannot be made ends the menu run before any stock is
// written, and the busy light goes back to green.
TEST_F(StockExchangeTest, ProtocolThatCannotBeMadeEndsWithTheGreenLight) {
  FrankfurtArticles();
  StartServer();
  Put(std::string("ftp/") + kFileName, kExchange);
  const std::string vartik = TableBytes("VARTIK");
  FileFaultScope faults;
  faults.Fail(FileOp::kCreate, kImportProtocolPath, plat::os::kAccessDenied);
  responder_.AnswerKey(13);
  EXPECT_FALSE(QS_ImportBestand(Settings(), plat::Value(true)));
  EXPECT_EQ(LastMeldung().front(), "QS_ImportBestand: Fehler Aufbau Protokolldatei!");
  EXPECT_EQ(TableBytes("VARTIK"), vartik);
  std::optional<int> light;
  for (const auto& shown : responder_.shown()) {
    if (shown.kind == BoxKind::kBusyLight) light = shown.key;
  }
  EXPECT_EQ(light, 0);
}

// Whoever may write the exchange folder or the workstation's temp folder
// can plant a link at the export file or the import protocol: a link to a
// file is deleted like the old file, a dangling one refuses the file, and
// the link's target is never written.
TEST_F(StockExchangeTest, PlantedLinksAreNeverWrittenThrough) {
  const struct {
    const char* what;
    std::string path;  // system path
    std::string host;  // below the root
  } kFiles[] = {
      {"export file", R"(F:\TEMP\qw_bestand_an_qs.txt.neu)", std::string(kLocal) + ".neu"},
      {"import protocol", kImportProtocolPath, kProtocol}};
  const std::string precious = "years of business data\n";
  for (const auto& f : kFiles) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(f.what) + (dangling ? ", dangling link" : ", link to a file"));
      const fs::path victim = root_ / (dangling ? "not_there.txt" : "victim.txt");
      if (!dangling) Put("victim.txt", precious);
      const fs::path link = root_ / f.host;
      fs::create_directories(link.parent_path());
      fs::remove(link);
      fs::create_symlink(victim, link);

      StockExchangeProtocol protocol;
      std::string error;
      const bool made = protocol.Protokoll("CREATE", f.path, error, false);
      EXPECT_EQ(made, !dangling);
      if (made) {
        (void)protocol.Protokoll("WRITE", "ED100     \t1248", error, false);
        EXPECT_TRUE(protocol.Protokoll("CLOSE", "", error, false)) << error;
        EXPECT_FALSE(fs::is_symlink(link));
      } else {
        EXPECT_EQ(error, "Fehler bei Anlage der Zieldatei: " + f.path);
      }
      if (dangling) {
        EXPECT_FALSE(fs::exists(victim));
      } else {
        EXPECT_EQ(Get("victim.txt"), precious);
      }
    }
  }
}

TEST_F(StockExchangeTest, UnattendedDeleteThatKeepsFailingGivesUp) {
  // The retry question of JUV_FILEDELETE defaults to "~Ja": the unattended
  // responder's second answer ends the loop.
  UnattendedResponder unattended([](std::string_view) {});
  ResponderScope scope(unattended);
  Put(kLocal, "x");
  FileFaultScope faults;
  faults.Fail(FileOp::kDelete, R"(F:\TEMP\qw_bestand_an_qs.txt)", plat::os::kAccessDenied);
  EXPECT_FALSE(JUV_FILEDELETE(R"(F:\TEMP\qw_bestand_an_qs.txt)", true));
}

TEST_F(StockExchangeTest, SeededMutationsAreAppliedWholeOrRefused) {
  FrankfurtArticles();
  StartServer();
  const std::string valid =
      "Lagerbestand Zivo\t16.12.2026\r\n"
      "ED100     \t1248\r\n"
      "ED200     \t17\r\n"
      "ED300     \t-5\r\n"
      "ED100     \t3\r\n";
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  std::mt19937 rng(seed);
  for (int i = 0; i < 500; ++i) {
    const std::string bytes = MutateFile(valid, rng);
    SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(i));
    Put(std::string("ftp/") + kFileName, bytes);
    const std::string vartik = TableBytes("VARTIK");
    const std::string stexte = TableBytes("STEXTE");
    const std::vector<std::string> before = Stocks();
    fs::remove(root_ / kErrorLog);
    if (QS_ImportBestand(Settings())) {
      // The stock of each edition's last line, read independently.
      std::map<std::string, std::string> last;
      for (const std::string& line : SplitKeepingEnds(bytes.substr(bytes.find("\r\n") + 2))) {
        const size_t tab = line.find('\t');
        const std::string edition = xb_trim(line.substr(0, tab));
        last[edition] = line.substr(tab + 1, line.size() - tab - 3);
      }
      const std::vector<std::string> after = Stocks();
      for (size_t r = 0; r < after.size(); ++r) {
        const std::string edition = "ED" + std::to_string(100 * (r + 1));
        const std::string stock = after[r].substr(after[r].find('|') + 1);
        if (last.count(edition) != 0) {
          EXPECT_EQ(std::stod(stock), std::stod(last[edition])) << bytes;
        } else {
          EXPECT_EQ(after[r], before[r]) << bytes;
        }
      }
    } else {
      EXPECT_EQ(TableBytes("VARTIK"), vartik) << bytes;
      EXPECT_EQ(TableBytes("STEXTE"), stexte) << bytes;
      const std::string log = Get(kErrorLog);
      EXPECT_TRUE(Contains(log, "Datei: F:\\TEMP\\qw_bestand_an_qs.txt Zeile: ")) << log;
    }
    fs::remove(root_ / kLocal);
  }
}

}  // namespace
}  // namespace juv
