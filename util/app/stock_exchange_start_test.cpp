// The stock exchange as the program runs it unattended: JUV_UTIL started
// with "QW_ExportBestand" or "QS_ImportBestand", the settings from
// JUV_UTIL.QPI, the account from the secrets file, the FTPS test server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/base/left_out.h"
#include "platform/net/testing/ftps_test_server.h"
#include "platform/os/clock.h"
#include "platform/os/holder_lock.h"
#include "platform/os/process.h"
#include "platform/text/cp1252.h"
#include "platform/table/work_area.h"
#include "util/app/app_start.h"
#include "util/app/main_menu.h"
#include "util/app/start_test_fixture.h"
#include "util/batch/job_test_driver.h"
#include "util/jobs/quistar_ffm/stock_exchange_lock.h"
#include "util/tabletools/ddf_reader.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
using plat::net::testing::FtpsServerOptions;
using plat::net::testing::FtpsTestServer;
using plat::net::testing::TestCertificates;

constexpr char kPassword[] = "Zv-93!kennwort";
constexpr char kStockExchangeStartErrorLog[] = "root/ALLGEM/PROT/_JUV_Error_Log.TXT";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The boxes an unattended run logged, but the start's note that the test
// program has no master copy to update from.
std::vector<std::string> LoggedBoxes(const std::string& log) {
  std::vector<std::string> boxes;
  size_t at = 0;
  while (at < log.size()) {
    const size_t end = std::min(log.find("\r\n", at), log.size());
    const std::string line = log.substr(at, end - at);
    if (Contains(line, "MELDUNG") && !Contains(line, "Masterkopie")) boxes.push_back(line);
    at = end + 2;
  }
  return boxes;
}

class StockExchangeStartTest : public StartTest {
 protected:
  void SetUp() override {
    StartTest::SetUp();
    certificates_ = std::make_unique<TestCertificates>(root_ / "certs");
    ASSERT_TRUE(certificates_->ok());
    for (const char* folder :
         {"root/Temp", "root/ABTVERT/DATEN", "ftp", "config/tonvera", "C/Temp"}) {
      fs::create_directories(root_ / folder);
    }
    WriteWorkingConfiguration();
    WriteSecrets("cXChangeQS_Account=zivo:" + std::string(kPassword) + "\n");
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2026, 12, 16), .hour = 6, .minute = 30, .second = 0});
    FtpsServerOptions options;
    options.user = "zivo";
    options.password = kPassword;
    options.home = (root_ / "ftp").string();
    options.certificate = certificates_->Path("server.pem");
    server_ = std::make_unique<FtpsTestServer>(options);
    ASSERT_TRUE(server_->ok()) << server_->error();
    WriteHost("root/ALLGEM/INITS/JUV_UTIL.QPI",
              "cXChangeQS_Directory=%TONVERA%\\Temp\\\r\n"
              "cXChangeQS_FileName=qw_bestand_an_qs.txt\r\n"
              "cXChangeQS_Commandfile=C:\\Tonvera\\Progs_QW\\commandfile.cmd\r\n"
              "cXChangeQS_Server=" +
                  server_->address() +
                  "\r\n"
                  "cXChangeQS_CAFile=" +
                  certificates_->Path("ca.pem") +
                  "\r\n"
                  // Never read: the account lives in the secrets file only.
                  "cXChangeQS_Account=zivo:falsch\r\n");
    MakeTable("VARTIK", "root/ABTVERT/DATEN");
    MakeTable("STEXTE", "root/ALLGEM/DATEN");
  }

  void TearDown() override {
    server_.reset();
    plat::os::ClearTestClock();
    StartTest::TearDown();
  }

  void WriteSecrets(const std::string& text) {
    WriteHost("config/tonvera/secrets.ini", text);
    fs::permissions(root_ / "config/tonvera/secrets.ini",
                    fs::perms::owner_read | fs::perms::owner_write);
  }

  void MakeTable(const std::string& name, const std::string& folder) {
    dbcopy::DdfDescription d;
    ASSERT_TRUE(dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d));
    std::vector<plat::table::FieldDescriptor> fields;
    for (const dbcopy::DdfField& f : d.aFelder) {
      fields.push_back({f.name, f.type[0], f.length, f.decimals, 0});
    }
    const fs::path file = root_ / folder / (name + ".DBF");
    ASSERT_TRUE(
        plat::table::WorkArea::Create(file, fields, plat::table::TableEngine::kDbfNtx).ok());
    plat::table::OpenOptions options;
    options.path = file;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (const dbcopy::DdfKey& key : d.aKeys) {
      plat::table::IndexCreateOptions index;
      index.file = root_ / folder / (key.name + ".NTX");
      index.key_expression = key.expression;
      ASSERT_TRUE((*area)->CreateIndex(index).ok());
    }
    ASSERT_TRUE((*area)->Close().ok());
  }

  // Appends records of field values to VARTIK, with its indexes.
  void AddArticles(const std::vector<std::vector<std::pair<std::string, plat::Value>>>& rows) {
    plat::table::OpenOptions options;
    options.path = root_ / "root/ABTVERT/DATEN/VARTIK.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (int k = 1; k <= 9; ++k) {
      ASSERT_TRUE(
          (*area)
              ->OpenIndex(root_ / ("root/ABTVERT/DATEN/VARTIKK" + std::to_string(k) + ".NTX"))
              .ok());
    }
    for (const auto& row : rows) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      for (const auto& [field, value] : row) ASSERT_TRUE((*area)->Put(field, value).ok()) << field;
      ASSERT_TRUE((*area)->Commit().ok());
    }
    ASSERT_TRUE((*area)->Close().ok());
  }

  std::vector<std::string> Stocks() {
    plat::table::OpenOptions options;
    options.path = root_ / "root/ABTVERT/DATEN/VARTIK.DBF";
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    if (!area.ok()) return {"<not open>"};
    std::vector<std::string> rows;
    for (plat::Status s = (*area)->GoTop(); s.ok() && !(*area)->eof(); s = (*area)->Skip()) {
      rows.push_back(std::string((*area)->FieldBytes(1)) + "|" +
                     std::to_string(static_cast<long>((*area)->Get("BEST_ZIVO")->AsNumber())));
    }
    return rows;
  }

  // Runs the program unattended; what it wrote on standard error lands in
  // `output`.
  int Run(const std::string& job, std::string& output) {
    HeadlessLayer layer;
    ::testing::internal::CaptureStderr();
    const int status = StartJuvUtil(
        job, {.window = &layer, .responder = &responder_, .install_error_handler = false});
    output = ::testing::internal::GetCapturedStderr();
    return status;
  }

  void ExpectPasswordNowhere(const std::string& output) {
    EXPECT_FALSE(Contains(output, kPassword));
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root_)) {
      if (!e.is_regular_file() || e.path().filename() == "secrets.ini") continue;
      EXPECT_FALSE(Contains(ReadHost(fs::relative(e.path(), root_).string()), kPassword))
          << e.path();
    }
  }

  // Puts a server with `options` in place of the test's server (same account
  // and folder) and points the settings at it.
  void ReplaceServer(FtpsServerOptions options) {
    const std::string old_address = server_->address();
    options.user = "zivo";
    options.password = kPassword;
    options.home = (root_ / "ftp").string();
    options.certificate = certificates_->Path("server.pem");
    server_ = std::make_unique<FtpsTestServer>(options);
    ASSERT_TRUE(server_->ok()) << server_->error();
    std::string settings = ReadHost("root/ALLGEM/INITS/JUV_UTIL.QPI");
    settings.replace(settings.find(old_address), old_address.size(), server_->address());
    WriteHost("root/ALLGEM/INITS/JUV_UTIL.QPI", settings);
  }

  std::unique_ptr<TestCertificates> certificates_;
  std::unique_ptr<FtpsTestServer> server_;
};

TEST_F(StockExchangeStartTest, UnattendedExportSendsTheViennaStocks) {
  AddArticles({{{"ARTIKELNR", plat::Value("V1")},
                {"ARTNR_FFM", plat::Value("ED100")},
                {"BESTAND_1", plat::Value(1200.0)},
                {"BESTAND_2", plat::Value(47.6)}},
               {{"ARTIKELNR", plat::Value("V2")},
                {"ARTNR_FFM", plat::Value("ED300")},
                {"BESTAND_1", plat::Value(-5.0)}},
               {{"ARTIKELNR", plat::Value("V3")}, {"BESTAND_1", plat::Value(9.0)}}});
  std::string output;
  EXPECT_EQ(Run("QW_ExportBestand", output), 0) << output;
  EXPECT_EQ(ReadHost("ftp/qw_bestand_an_qs.txt"),
            "Lagerbestand Zivo\t16.12.2026\r\n"
            "ED100     \t1248\r\n"
            "ED300     \t-5\r\n");
  EXPECT_FALSE(fs::exists(root_ / "ftp/qw_bestand_an_qs.txt.part"));
  EXPECT_EQ(LoggedBoxes(ReadHost(kStockExchangeStartErrorLog)), std::vector<std::string>{});
  EXPECT_TRUE(responder_.MessageLines().empty());
  ExpectPasswordNowhere(output);
}

TEST_F(StockExchangeStartTest, UnattendedImportStoresTheStocksAndFailsOnARefusedLock) {
  AddArticles({{{"ARTIKELNR", plat::Value("A1")}, {"EDITION", plat::Value("ED100")}},
               {{"ARTIKELNR", plat::Value("A2")},
                {"EDITION", plat::Value("ED200")},
                {"BEST_ZIVO", plat::Value(7.0)}},
               {{"ARTIKELNR", plat::Value("A3")}, {"EDITION", plat::Value("ED300")}}});
  const std::string exchange =
      "Lagerbestand Zivo\t16.12.2026\r\n"
      "ED100     \t1248\r\n"
      "ED150     \t12\r\n"
      "ED200     \t7\r\n"
      "ED300     \t-5\r\n";
  WriteHost("ftp/qw_bestand_an_qs.txt", exchange);
  {
    // A second holder keeps the lock of A3.
    plat::table::OpenOptions options;
    options.path = root_ / "root/ABTVERT/DATEN/VARTIK.DBF";
    options.mode = plat::table::ShareMode::kShared;
    auto other = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE((*other)->LockRecord(3).ok());
    std::string output;
    EXPECT_EQ(Run("QS_ImportBestand", output), 1) << output;
    ExpectPasswordNowhere(output);
  }
  EXPECT_EQ(Stocks(),
            (std::vector<std::string>{"A1        |1248", "A2        |7", "A3        |0"}));
  EXPECT_EQ(ReadHost("C/Temp/ImportBestand_Zivo.txt"),
            "Aktualierung Bestände Zivo vom: 16.12.2026\r\n"
            "Artikel: A1         Edition: ED100      Bestand:         1.248 aktualisiert.\r\n"
            "Artikel:            Edition: ED150      Bestand:            12 Update gescheitert / "
            "Editionsnummer unbekannt!\r\n"
            "Artikel: A3         Edition: ED300      Bestand:            -5 Update "
            "gescheitert!\r\n");
  const std::string log = ReadHost(kStockExchangeStartErrorLog);
  EXPECT_TRUE(Contains(log, "ungültige Editionsnummer im Wiener Artikelstamm: ED150")) << log;
  EXPECT_TRUE(Contains(log, "QS_ImportBestand: Update Bestand gescheitert Artikel: A3")) << log;
  EXPECT_EQ(LoggedBoxes(log), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(root_ / "root/Temp/qw_bestand_an_qs.txt"));

  // Without the lock: everything applied but the stock of ED150, which no
  // article takes: left out, so not a clean end; a rerun changes nothing.
  WriteHost("ftp/qw_bestand_an_qs.txt", exchange);
  std::string output;
  EXPECT_EQ(Run("QS_ImportBestand", output), kLeftOutExitStatus) << output;
  EXPECT_EQ(Stocks(),
            (std::vector<std::string>{"A1        |1248", "A2        |7", "A3        |-5"}));
  WriteHost("ftp/qw_bestand_an_qs.txt", exchange);
  EXPECT_EQ(Run("QS_ImportBestand", output), kLeftOutExitStatus) << output;
  EXPECT_EQ(ReadHost("C/Temp/ImportBestand_Zivo.txt"),
            "Aktualierung Bestände Zivo vom: 16.12.2026\r\n"
            "Artikel:            Edition: ED150      Bestand:            12 Update gescheitert / "
            "Editionsnummer unbekannt!\r\n");
  const std::string stexte = ReadHost("root/ALLGEM/DATEN/STEXTE.DBF");
  EXPECT_TRUE(Contains(stexte, "PARVWIVertrieb: Import Zivo-Bestand")) << stexte;
  EXPECT_TRUE(Contains(stexte, "16.12.2026")) << stexte;
  ExpectPasswordNowhere(output);
}

// A run that went to its end but left stocks out ends neither as a success
// nor as a failure: its own status, the count and the first reasons on
// standard error and in the error log.
TEST_F(StockExchangeStartTest, UnattendedRunThatLeftStocksOutHasItsOwnStatus) {
  AddArticles({{{"ARTIKELNR", plat::Value("V1")},
                {"ARTNR_FFM", plat::Value("ED100")},
                {"EDITION", plat::Value("ED100")},
                {"BESTAND_1", plat::Value(3.0)}},
               {{"ARTIKELNR", plat::Value("V2")},
                {"ARTNR_FFM", plat::Value("ED1\tED2")},
                {"EDITION", plat::Value("ED200")}}});
  struct Case {
    const char* job;
    std::string exchange;  // on the server before the run
    const char* count;
    std::string reason;  // the first one, as logged
  };
  const Case cases[] = {
      {"QW_ExportBestand", "", "1",
       "QW_ExportBestand: ARTNR_FFM mit Tabulator oder Zeilenumbruch, Artikel ausgelassen: V2"},
      // Every edition unknown: nothing applied, although the file was read.
      {"QS_ImportBestand", "Lagerbestand Zivo\t16.12.2026\r\nED900     \t1\r\nED901     \t2\r\n",
       "2", "QS_ImportBestand: ungültige Editionsnummer im Wiener Artikelstamm: ED900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    fs::remove(root_ / kStockExchangeStartErrorLog);
    if (!c.exchange.empty()) WriteHost("ftp/qw_bestand_an_qs.txt", c.exchange);
    std::string output;
    EXPECT_EQ(Run(c.job, output), kLeftOutExitStatus) << output;
    const std::string summary =
        std::string("Programm beendet, Daten ausgelassen: ") + c.count + " (Status 5)";
    // Standard error is UTF-8: the reason's words up to its first umlaut.
    EXPECT_TRUE(Contains(output, summary + "\n  " + c.reason.substr(0, 20))) << output;
    const std::string log = ReadHost(kStockExchangeStartErrorLog);
    EXPECT_TRUE(Contains(log, summary)) << log;
    EXPECT_TRUE(Contains(log, "  " + c.reason)) << log;
    EXPECT_FALSE(Contains(log, "Programm mit Fehler beendet")) << log;
    ExpectPasswordNowhere(output);
  }
  EXPECT_EQ(Stocks(), (std::vector<std::string>{"V1        |0", "V2        |0"}));
}

// The same run from the menu under the job-test driver ends the same way:
// not failed, not clean, the reason named.
TEST_F(StockExchangeStartTest, JobTestOfAnExportThatLeftArticlesOutEndsAsUnattended) {
  AddArticles({{{"ARTIKELNR", plat::Value("V1")}, {"ARTNR_FFM", plat::Value("ED100")}},
               {{"ARTIKELNR", plat::Value("V2")}, {"ARTNR_FFM", plat::Value("ED1\rED2")}}});
  // Runs the menu function as the driver's program does, once the start is through.
  class MenuJobLayer : public HeadlessLayer {
   public:
    explicit MenuJobLayer(JobTestSession& session) : session_(session) {}
    void RunEventLoop() override {
      session_.SetStarting(false);
      (void)RunMenuAction({.function = "QW_ExportBestand", .argument = plat::Value(true)});
      NoteNormalEnd();
      APPQUIT();
    }

   private:
    JobTestSession& session_;
  };
  WriteHost("answers.txt", "expect \"Exportdatei erfolgreich aufgebaut:\"\n13\n");
  JobTestOptions options;
  options.root = (root_ / "root").string();
  options.work = root_.string();
  options.answers = (root_ / "answers.txt").string();
  options.protocol = (root_ / "protocol.txt").string();
  options.job = "QW_ExportBestand";
  const int status = RunJobTest(options, [](JobTestSession& session) {
    MenuJobLayer layer(session);
    session.SetStarting(true);  // the start's own boxes take their defaults
    (void)StartJuvUtil(std::nullopt, {.window = &layer,
                                      .responder = &session.responder(),
                                      .install_error_handler = false});
    return JobStart::kRan;
  });
  const std::string protocol = ReadHost("protocol.txt");
  EXPECT_EQ(status, kLeftOutExitStatus) << protocol;
  EXPECT_TRUE(Contains(protocol,
                       "\nLEFT OUT 1\nREASON QW_ExportBestand: ARTNR_FFM mit Tabulator oder "
                       "Zeilenumbruch, Artikel ausgelassen: V2\nEND 5 done-real\n"))
      << protocol;
  EXPECT_EQ(ReadHost("ftp/qw_bestand_an_qs.txt"),
            "Lagerbestand Zivo\t16.12.2026\r\nED100     \t0\r\n");
}

// The reason of a failed run is on standard error, not only in the error
// log, and neither the right nor the wrong password is.
TEST_F(StockExchangeStartTest, UnattendedFailureReasonIsOnStandardError) {
  WriteSecrets("cXChangeQS_Account=zivo:Falsch-77\n");
  WriteHost("ftp/qw_bestand_an_qs.txt", "Lagerbestand Zivo\t16.12.2026\r\n");
  for (const char* job : {"QS_ImportBestand", "QW_ExportBestand"}) {
    SCOPED_TRACE(job);
    std::string output;
    EXPECT_EQ(Run(job, output), 1) << output;
    const std::string reason = std::string(job) == "QS_ImportBestand"
                                   ? "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: " +
                                         server_->address() + ": "
                                   : "QW_ExportBestand: Fehler beim Kopieren per FTPS!: " +
                                         server_->address() + ": ";
    EXPECT_TRUE(Contains(output, reason)) << output;
    EXPECT_TRUE(Contains(ReadHost(kStockExchangeStartErrorLog), reason));
    EXPECT_FALSE(Contains(output, "Falsch-77")) << output;
    ExpectPasswordNowhere(output);
  }
}

TEST_F(StockExchangeStartTest, AccountLineInTheParameterFileIsNotRead) {
  WriteSecrets("ANDERES=x\n");
  WriteHost("ftp/qw_bestand_an_qs.txt", "Lagerbestand Zivo\t16.12.2026\r\n");
  std::string output;
  EXPECT_EQ(Run("QS_ImportBestand", output), 1) << output;
  const std::string log = ReadHost(kStockExchangeStartErrorLog);
  EXPECT_TRUE(Contains(log,
                       "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: "
                       "cXChangeQS_Account fehlt in der Geheimnisdatei"))
      << log;
  EXPECT_EQ(Run("QW_ExportBestand", output), 1) << output;
  EXPECT_TRUE(Contains(ReadHost(kStockExchangeStartErrorLog),
                       "QW_ExportBestand: Fehler beim Kopieren per FTPS!: "));
}

// What arrived is what came until the server ended the data connection: a
// download longer or shorter than the size the server announced is refused
// whole, nothing stored, the local file as it was, status 1.
TEST_F(StockExchangeStartTest, UnattendedImportRefusesADownloadThatDisagreesWithItsSize) {
  AddArticles({{{"ARTIKELNR", plat::Value("A1")}, {"EDITION", plat::Value("ED100")}},
               {{"ARTIKELNR", plat::Value("A2")}, {"EDITION", plat::Value("ED200")}},
               {{"ARTIKELNR", plat::Value("A3")}, {"EDITION", plat::Value("ED300")}}});
  const std::string three_lines =
      "Lagerbestand Zivo\t16.12.2026\r\n"
      "ED100     \t1248\r\n"
      "ED200     \t7\r\n";
  const std::string exchange = three_lines + "ED300     \t-5\r\n";
  const long whole = static_cast<long>(exchange.size());
  const long line_end = static_cast<long>(three_lines.size());
  struct Case {
    const char* name;
    FtpsServerOptions options;
    std::string says;
  };
  const Case kCases[] = {
      {"SIZE ends at the end of line 3, the server sends four lines",
       {.size_says = line_end},
       "Server hat mehr gesendet als angekündigt (" + std::to_string(whole) + " statt " +
           std::to_string(line_end) + " Bytes), Download nicht übernommen"},
      {"SIZE ends in the middle of line 3",
       {.size_says = line_end - 4},
       "Server hat mehr gesendet als angekündigt (" + std::to_string(whole) + " statt " +
           std::to_string(line_end - 4) + " Bytes)"},
      {"the data ends cleanly in the middle of line 3",
       {.short_at = line_end - 4},
       "unvollständig übertragen (" + std::to_string(line_end - 4) + " von " +
           std::to_string(whole) + " Bytes)"},
  };
  const std::string old_local = "Lagerbestand Zivo\t15.12.2026\r\nED100     \t1\r\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ReplaceServer(c.options);
    WriteHost("ftp/qw_bestand_an_qs.txt", exchange);
    WriteHost("root/Temp/qw_bestand_an_qs.txt", old_local);
    std::string output;
    EXPECT_EQ(Run("QS_ImportBestand", output), 1) << output;
    EXPECT_EQ(Stocks(), (std::vector<std::string>{"A1        |0", "A2        |0", "A3        |0"}));
    EXPECT_EQ(ReadHost("root/Temp/qw_bestand_an_qs.txt"), old_local);
    EXPECT_FALSE(fs::exists(root_ / "C/Temp/ImportBestand_Zivo.txt"));
    const std::string reason =
        "QS_ImportBestand: Fehler beim Kopieren vom FTP-Server!: " + server_->address() + ": " +
        c.says;
    // Standard error speaks UTF-8, the error log 1252.
    EXPECT_TRUE(Contains(output, plat::text::Cp1252ToUtf8(reason))) << output;
    EXPECT_TRUE(Contains(ReadHost(kStockExchangeStartErrorLog), reason))
        << ReadHost(kStockExchangeStartErrorLog);
    ExpectPasswordNowhere(output);
  }
}

// Two exchanges on one data root at once, as two workstations or a hand
// start beside the night's job make them: the program twice, each a process
// of its own. Each ends 0 with its own file, or 1 naming the run that holds
// the exchange; never 0 with another run's data.
TEST_F(StockExchangeStartTest, TwoExchangesOnOneRootAtOnceEachKeepTheirOwnFile) {
  AddArticles({{{"ARTIKELNR", plat::Value("A1")},
                {"ARTNR_FFM", plat::Value("ED100")},
                {"EDITION", plat::Value("ED100")},
                {"BESTAND_1", plat::Value(3.0)}},
               {{"ARTIKELNR", plat::Value("A2")},
                {"ARTNR_FFM", plat::Value("ED200")},
                {"EDITION", plat::Value("ED200")},
                {"BESTAND_1", plat::Value(4.0)}}});
  // What Frankfurt finds on the server before the runs, and what Vienna's
  // export of this root sends.
  const std::string waiting =
      "Lagerbestand Zivo\t15.12.2026\r\nED100     \t11\r\nED200     \t22\r\n";
  // The programs run on the real clock: the export's date is today's.
  const std::string exported_lines = "ED100     \t3\r\nED200     \t4\r\n";
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    SetHostEnv(name, std::nullopt);
  }
  struct Case {
    const char* first;
    const char* second;
  };
  const Case kCases[] = {{"QS_ImportBestand", "QW_ExportBestand"},
                         {"QW_ExportBestand", "QW_ExportBestand"},
                         {"QS_ImportBestand", "QS_ImportBestand"}};
  const std::string lock_file = (root_ / "root/ALLGEM/PROT").string() + "/" +
                                kStockExchangeLockFile;
  fs::create_directories(root_ / "root/ALLGEM/PROT");
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.first) + " with " + c.second);
    WriteHost("ftp/qw_bestand_an_qs.txt", waiting);
    fs::remove(root_ / "root/Temp/qw_bestand_an_qs.txt");
    {
      // Both are under way before either may begin: this test holds the
      // exchange until they wait for it, then lets them race for it.
      plat::os::OsResult<plat::os::HolderLockAttempt> held =
          plat::os::HolderLock::TryTake(lock_file, "Test");
      ASSERT_TRUE(held.ok() && held->lock) << held.status().message();
      std::vector<plat::os::ChildProcess> runs;
      const std::vector<std::string> jobs = {c.first, c.second};
      for (size_t i = 0; i < jobs.size(); ++i) {
        plat::os::OsResult<plat::os::ChildProcess> child = plat::os::ChildProcess::Start(
            {"/bin/sh", "-c", "exec \"$0\" \"$1\" 2>\"$2\"", JUV_UTIL_PROGRAM, jobs[i],
             Host("stderr" + std::to_string(i)).string()});
        ASSERT_TRUE(child.ok()) << child.status().message();
        runs.push_back(std::move(child).value());
      }
      std::this_thread::sleep_for(std::chrono::seconds(2));
      held->lock.reset();
      // A bound far above two working runs; however they end, they are
      // ended by their pids.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      for (plat::os::ChildProcess& run : runs) {
        while (run.Running() && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      }
      int ended_clean = 0;
      for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(jobs[i]);
        const bool ended = !runs[i].Running();
        const int status = runs[i].Stop();
        EXPECT_TRUE(ended) << "still running after 120 s";
        const std::string output = ReadHost("stderr" + std::to_string(i));
        if (status == 0) {
          ++ended_clean;
        } else {
          EXPECT_EQ(status, 1) << output;
          EXPECT_TRUE(Contains(output, "Bestandsaustausch nicht gestartet!")) << output;
        }
      }
      EXPECT_GE(ended_clean, 1);
    }
    const std::string on_server = ReadHost("ftp/qw_bestand_an_qs.txt");
    const bool any_export = std::string(c.second) == "QW_ExportBestand";
    const bool any_import = std::string(c.first) == "QS_ImportBestand";
    // An export sends this root's stocks, never a download of another run.
    if (any_export) {
      EXPECT_EQ(on_server.substr(0, 18), "Lagerbestand Zivo\t") << on_server;
      EXPECT_FALSE(Contains(on_server, "15.12.2026")) << on_server;
      EXPECT_EQ(on_server.substr(on_server.find("\r\n") + 2), exported_lines) << on_server;
    }
    EXPECT_FALSE(fs::exists(root_ / "ftp/qw_bestand_an_qs.txt.part"));
    if (any_import) {
      // The stocks of the one file the last import read, whole, and that
      // file's date in its protocol.
      const std::string protocol = ReadHost("C/Temp/ImportBestand_Zivo.txt");
      if (Contains(protocol, "vom: 15.12.2026")) {
        EXPECT_EQ(Stocks(), (std::vector<std::string>{"A1        |11", "A2        |22"}));
      } else {
        EXPECT_TRUE(Contains(protocol, "vom: ")) << protocol;
        EXPECT_EQ(Stocks(), (std::vector<std::string>{"A1        |3", "A2        |4"}));
      }
    }
    // No temporary file of either run is left beside the exchange file.
    for (const fs::directory_entry& e : fs::directory_iterator(root_ / "root/Temp")) {
      EXPECT_EQ(e.path().filename().string(), "qw_bestand_an_qs.txt");
    }
  }
}

// The program itself, unattended and without a display, where the master
// folder holds a newer program: the running program does the job and hands
// nothing over, so no updater runs and nothing is left waiting.
TEST_F(StockExchangeStartTest, UnattendedRunMeetingANewerMasterDoesItsJob) {
  AddArticles({{{"ARTIKELNR", plat::Value("A1")}, {"EDITION", plat::Value("ED100")}},
               {{"ARTIKELNR", plat::Value("A2")}, {"EDITION", plat::Value("ED200")}}});
  WriteHost("ftp/qw_bestand_an_qs.txt",
            "Lagerbestand Zivo\t16.12.2026\r\nED100     \t1248\r\nED200     \t7\r\n");
  // The workstation's program (a hard link keeps the build's file as it is),
  // and newer stand-ins in the master folder that leave a mark when run.
  const fs::path program = Host("C/Tonvera/Progs/juv_util");
  fs::create_directories(program.parent_path());
  std::error_code linked;
  fs::create_hard_link(JUV_UTIL_PROGRAM, program, linked);
  if (linked) fs::copy_file(JUV_UTIL_PROGRAM, program);
  const fs::path mark = Host("gestartet");
  for (const char* name : {"juv_util", "juv_upd"}) {
    const fs::path master = Host(std::string("root/QPMASTER/") + name);
    fs::create_directories(master.parent_path());
    WriteHost(fs::relative(master, root_).string(),
              "#!/bin/sh\necho " + std::string(name) + " >> '" + mark.string() + "'\n");
    fs::permissions(master, fs::perms(0755));
    fs::last_write_time(master, fs::last_write_time(program) + std::chrono::hours(25));
  }
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    SetHostEnv(name, std::nullopt);
  }

  plat::os::OsResult<plat::os::ChildProcess> child =
      plat::os::ChildProcess::Start({program.string(), "QS_ImportBestand"});
  ASSERT_TRUE(child.ok()) << child.status().message();
  // A bound far above a working run; however the run ends, it is ended by its
  // pid.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (child->Running() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const bool ended = !child->Running();
  const int status = child->Stop();
  EXPECT_TRUE(ended) << "still running after 120 s";
  EXPECT_EQ(status, 0);

  EXPECT_EQ(Stocks(), (std::vector<std::string>{"A1        |1248", "A2        |7"}));
  EXPECT_FALSE(fs::exists(mark)) << ReadHost("gestartet");
  EXPECT_FALSE(fs::exists(root_ / "C/Tonvera/LOCAX/JUV_UPD.INI"));
  EXPECT_FALSE(fs::exists(root_ / "C/Tonvera/Progs/juv_upd"));
  EXPECT_TRUE(Contains(ReadHost(kStockExchangeStartErrorLog),
                       "Ohne Benutzer wird nicht aktualisiert: der Auftrag läuft mit diesem "
                       "Programm."))
      << ReadHost(kStockExchangeStartErrorLog);
}

}  // namespace
}  // namespace juv
