#include "platform/report/pdf_engine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/net/testing/loopback_server.h"
#include "platform/os/testing/file_size_limit.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/report/report_codes.h"
#include "platform/report/testing/pdf_check.h"

namespace plat::report {
namespace {

namespace fs = std::filesystem;

using testing::RunCommand;

int PageCount(const fs::path& pdf) {
  return std::atoi(RunCommand("qpdf --show-npages '" + pdf.string() + "' 2>/dev/null").c_str());
}

using testing::PdfText;
using testing::QpdfCheckPasses;

std::string Source(const std::string& relative) {
  std::ifstream in(std::string(JUV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PdfEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.SetEnv("JUV_DRIVE_C", (sandbox_.root() / "C").string());
    sandbox_.SetEnv("JUV_DRIVE_F", (sandbox_.root() / "F").string());
    sandbox_.MakeDirs("C/Tonvera/Temp");
    sandbox_.MakeDirs("F/EXPORT");
    sandbox_.Put("F/FRM/Kennzeichen_Liste.lst", Source("resources/reports/Kennzeichen_Liste.lst"));
    sandbox_.Put("F/FRM/Adressen.lbl", Source("resources/reports/KUNDE_Adressetiketten.lbl"));
    job_ = engine_.LlJobOpen(0);
  }
  void TearDown() override { (void)engine_.LlJobClose(job_); }

  fs::path Host(const std::string& relative) const { return sandbox_.root() / relative; }

  void DefineListVariables() {
    (void)engine_.LlDefineVariableStart(job_);
    (void)engine_.LlDefineVariableExt(job_, "Kz_Art_Kz", "VL ", kLlText, 0);
    (void)engine_.LlDefineVariableExt(job_, "Kz_Art_Bez", "Verlagskennzeichen", kLlText, 0);
    (void)engine_.LlDefineVariableExt(job_, "Druck_Briefkopf_JN", "N", kLlText, 0);
  }

  // Prints `records` rows the way the list print run does; the result of the
  // last call that failed, else 0.
  int PrintList(int records, int mode) {
    std::vector<Row> rows;
    for (int i = 1; i <= records; ++i) {
      char kz[16];
      std::snprintf(kz, sizeof kz, "K%04d", i);
      rows.push_back({kz, std::string("Satz ") + kz, ""});
    }
    return PrintRows(rows, mode);
  }

  // Kennzeichen, Bezeichnung, Bezeichnung_2 of one record.
  using Row = std::array<std::string, 3>;
  int PrintRows(const std::vector<Row>& rows, int mode) {
    int rc = engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Kennzeichen_Liste.lst)",
                                         mode, 1, nullptr, "Liste");
    if (rc != kOk) return rc;
    if (mode == kModeExport) rc = engine_.LlPrintSetOptionString(job_, kPrnOptStrExport, "PDF");
    if (rc == kOk) rc = engine_.LlPrint(job_);
    for (size_t i = 0; i < rows.size() && rc == kOk; ++i) {
      (void)engine_.LlDefineFieldStart(job_);
      (void)engine_.LlDefineFieldExt(job_, "Kennzeichen", rows[i][0], kLlText, 0);
      (void)engine_.LlDefineFieldExt(job_, "Bezeichnung", rows[i][1], kLlText, 0);
      (void)engine_.LlDefineFieldExt(job_, "Bezeichnung_2", rows[i][2], kLlText, 0);
      rc = engine_.LlPrintFields(job_);
      while (rc == kPageFull) {
        (void)engine_.LlPrint(job_);
        rc = engine_.LlPrintFields(job_);
      }
    }
    while (engine_.LlPrintFieldsEnd(job_) == kPageFull) {
    }
    const int end = engine_.LlPrintEnd(job_, 0);
    return rc != kOk ? rc : end;
  }

  void Export(const std::string& file) {
    (void)engine_.LlXSetParameter(job_, 1, "PDF", "Export.Path", R"(F:\\EXPORT\\)");
    (void)engine_.LlXSetParameter(job_, 1, "PDF", "Export.File", file);
    (void)engine_.LlXSetParameter(job_, 1, "PDF", "Export.Quiet", "1");
  }

  os::testing::HostSandbox sandbox_{"plat_report"};
  ScriptedWindows windows_;
  PdfEngine engine_{windows_};
  int job_ = 0;
};

TEST_F(PdfEngineTest, ListExportShowsVariablesAndEveryRecordInOrder) {
  DefineListVariables();
  Export("Liste.pdf");
  ASSERT_EQ(PrintList(120, kModeExport), kOk);
  const fs::path pdf = Host("F/EXPORT/Liste.pdf");
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(QpdfCheckPasses(pdf));
  EXPECT_GT(PageCount(pdf), 2);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Kennzeichenliste VL"), std::string::npos);
  EXPECT_NE(text.find("Verlagskennzeichen"), std::string::npos);
  size_t at = 0;
  for (int i = 1; i <= 120; ++i) {
    char kz[16];
    std::snprintf(kz, sizeof kz, "K%04d", i);
    const size_t found = text.find(kz, at);
    ASSERT_NE(found, std::string::npos) << kz << " missing or out of order";
    at = found + 1;
  }
  EXPECT_TRUE(windows_.messages.empty());
  // Only the finished file is left in the folder.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Host("F/EXPORT")))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(PdfEngineTest, RowsOfTwoKindsShowTheirOwnColumns) {
  sandbox_.Put("F/FRM/Kickerspielplan_Std.lst",
               Source("resources/reports/Kickerspielplan_Std.lst"));
  (void)engine_.LlDefineVariableStart(job_);
  (void)engine_.LlDefineVariableExt(job_, "Turnier_Name", "Pokal 2026", kLlText, 0);
  Export("Spielplan.pdf");
  ASSERT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Kickerspielplan_Std.lst)",
                                        kModeExport, 1, nullptr, "Spielplan"),
            kOk);
  ASSERT_EQ(engine_.LlPrintSetOptionString(job_, kPrnOptStrExport, "PDF"), kOk);
  ASSERT_EQ(engine_.LlPrint(job_), kOk);
  // A game, then a ranking line: each kind defines every field.
  const std::vector<std::vector<std::pair<const char*, const char*>>> lines = {
      {{"_Teil_Nr_", "1"},
       {"Spiel_NR", "01"},
       {"Spiel_SaveTime", "10:12:00"},
       {"Spiel_Team_ID_1_Name", "Rote Teufel"},
       {"Spiel_Tore_Team_ID_1", "10"},
       {"Spiel_Team_ID_2_Name", "Blaue Wunder"},
       {"Spiel_Tore_Team_ID_2", "8"},
       {"Tabelle_Rang", "0"},
       {"Tabelle_Team_Name", ""},
       {"Tabelle_Punkte", "0"},
       {"Tabelle_Tore_Put", "0"},
       {"Tabelle_Tore_Get", "0"},
       {"Tabelle_Tore_Diff", "0"},
       {"Tabelle_AnzSpiele", "0"}},
      {{"_Teil_Nr_", "2"},
       {"Spiel_NR", ""},
       {"Spiel_SaveTime", ""},
       {"Spiel_Team_ID_1_Name", ""},
       {"Spiel_Tore_Team_ID_1", "0"},
       {"Spiel_Team_ID_2_Name", ""},
       {"Spiel_Tore_Team_ID_2", "0"},
       {"Tabelle_Rang", "1"},
       {"Tabelle_Team_Name", "Rote Teufel"},
       {"Tabelle_Punkte", "7"},
       {"Tabelle_Tore_Put", "17"},
       {"Tabelle_Tore_Get", "18"},
       {"Tabelle_Tore_Diff", "-1"},
       {"Tabelle_AnzSpiele", "2"}}};
  for (const auto& line : lines) {
    (void)engine_.LlDefineFieldStart(job_);
    for (const auto& [name, value] : line) {
      (void)engine_.LlDefineFieldExt(job_, name, value, kLlText, 0);
    }
    ASSERT_EQ(engine_.LlPrintFields(job_), kOk);
  }
  while (engine_.LlPrintFieldsEnd(job_) == kPageFull) {
  }
  ASSERT_EQ(engine_.LlPrintEnd(job_, 0), kOk);
  const std::string text = PdfText(Host("F/EXPORT/Spielplan.pdf"));
  EXPECT_NE(text.find("Spielplan Pokal 2026"), std::string::npos) << text;
  const size_t game = text.find("Rote Teufel");
  ASSERT_NE(game, std::string::npos) << text;
  const std::string game_line = text.substr(game, text.find('\n', game) - game);
  EXPECT_NE(game_line.find("Blaue Wunder"), std::string::npos) << game_line;
  EXPECT_NE(game_line.find("10 : 8"), std::string::npos) << game_line;
  EXPECT_NE(game_line.find("10:12:00"), std::string::npos) << game_line;
  const size_t rank = text.find("Rote Teufel", game + 1);
  ASSERT_NE(rank, std::string::npos) << text;
  const size_t rank_start = text.rfind('\n', rank) + 1;
  const std::string rank_line = text.substr(rank_start, text.find('\n', rank) - rank_start);
  EXPECT_NE(rank_line.find("1."), std::string::npos) << rank_line;
  EXPECT_NE(rank_line.find("17 : 18"), std::string::npos) << rank_line;
  EXPECT_NE(rank_line.find("-1"), std::string::npos) << rank_line;
  EXPECT_EQ(rank_line.find("0 : 0"), std::string::npos) << rank_line;
}

TEST_F(PdfEngineTest, EveryRecordOnce) {
  DefineListVariables();
  Export("Einmal.pdf");
  ASSERT_EQ(PrintList(120, kModeExport), kOk);
  const std::string text = PdfText(Host("F/EXPORT/Einmal.pdf"));
  for (int i : {1, 37, 64, 120}) {
    char satz[24];
    std::snprintf(satz, sizeof satz, "Satz K%04d", i);
    const size_t first = text.find(satz);
    ASSERT_NE(first, std::string::npos) << satz;
    EXPECT_EQ(text.find(satz, first + 1), std::string::npos) << satz << " printed twice";
  }
}

TEST_F(PdfEngineTest, ThirtyLabelsOnThreeByEightGiveTwoPages) {
  (void)engine_.LlDefineVariableStart(job_);
  Export("Etiketten.pdf");
  ASSERT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectLabel, R"(F:\FRM\Adressen.lbl)", kModeExport,
                                        0, nullptr, "Etiketten"),
            kOk);
  ASSERT_EQ(engine_.LlPrintSetOptionString(job_, kPrnOptStrExport, "PDF"), kOk);
  for (int i = 1; i <= 30; ++i) {
    (void)engine_.LlDefineVariableExt(
        job_, "KUNDE_Anschrift",
        "Kunde " + std::to_string(i) + "\r\nHauptstr. 1\r\n12345 Musterstadt", kLlText, 0);
    ASSERT_EQ(engine_.LlPrint(job_), kOk);
  }
  ASSERT_EQ(engine_.LlPrintEnd(job_, 0), kOk);
  const fs::path pdf = Host("F/EXPORT/Etiketten.pdf");
  EXPECT_EQ(PageCount(pdf), 2);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Kunde 30"), std::string::npos);
  EXPECT_NE(text.find("Kunde 24"), std::string::npos);
}

TEST_F(PdfEngineTest, PreviewsAppendToOneStorageInOrder) {
  DefineListVariables();
  (void)engine_.LlPreviewSetTempPath(job_, R"(C:\Tonvera\Temp\)");
  ASSERT_EQ(PrintList(70, kModePreview), kOk);
  const fs::path first = Host("C/Tonvera/Temp/Kennzeichen_Liste.LL");
  ASSERT_TRUE(fs::exists(first));
  const int first_pages = PageCount(first);
  fs::rename(first, Host("C/Tonvera/Temp/Sammel.LL"));
  (void)engine_.LlDefineVariableExt(job_, "Kz_Art_Kz", "ZWEI", kLlText, 0);
  (void)engine_.LlSetOptionString(job_, kOptStrPreviewName, "Zweite.LL");
  ASSERT_EQ(PrintList(10, kModePreview), kOk);
  const fs::path second = Host("C/Tonvera/Temp/Zweite.LL");
  ASSERT_TRUE(fs::exists(second));

  const int target = engine_.LlStgsysStorageOpen(R"(C:\Tonvera\Temp\Sammel.LL)", "", false, true);
  const int source = engine_.LlStgsysStorageOpen(R"(C:\Tonvera\Temp\Zweite.LL)", "", false, true);
  ASSERT_GT(target, 0);
  ASSERT_GT(source, 0);
  EXPECT_EQ(engine_.LlStgsysStorageOpen(R"(C:\Tonvera\Temp\Fehlt.LL)", "", false, true), 0);
  EXPECT_EQ(engine_.LlStgsysAppend(target, source), kOk);
  EXPECT_EQ(engine_.LlStgsysStorageClose(source), kOk);
  EXPECT_EQ(engine_.LlStgsysStorageClose(target), kOk);

  const fs::path merged = Host("C/Tonvera/Temp/Sammel.LL");
  EXPECT_TRUE(QpdfCheckPasses(merged));
  EXPECT_EQ(PageCount(merged), first_pages + PageCount(second));
  const std::string text = PdfText(merged);
  const size_t last_of_first = text.find("Satz K0070");
  const size_t second_list = text.find("Kennzeichenliste ZWEI");
  ASSERT_NE(last_of_first, std::string::npos);
  ASSERT_NE(second_list, std::string::npos);
  EXPECT_LT(last_of_first, second_list);

  EXPECT_EQ(engine_.LlPreviewDisplay(job_, "Zweite.LST", R"(C:\Tonvera\Temp)", nullptr), kOk);
  ASSERT_EQ(windows_.previews.size(), 1u);
  EXPECT_EQ(fs::path(windows_.previews[0]), second);
  EXPECT_EQ(engine_.LlPreviewDeleteFiles(job_, "Zweite.LST", R"(C:\Tonvera\Temp)"), kOk);
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(PdfEngineTest, FileAttachmentsAreEmbedded) {
  sandbox_.Put("F/EXPORT/factur-x.xml", "<xml/>");
  sandbox_.Put("F/EXPORT/Anlage.txt", "Anlage");
  DefineListVariables();
  Export("Rechnung.pdf");
  (void)engine_.LlXSetParameter(job_, 1, "PDF", "PDF.FileAttachments",
                                R"(F:\\EXPORT\\factur-x.xml)"
                                "\t"
                                R"(F:\EXPORT\Anlage.txt)");
  ASSERT_EQ(PrintList(3, kModeExport), kOk);
  const std::string listed =
      RunCommand("qpdf --list-attachments '" + Host("F/EXPORT/Rechnung.pdf").string() + "'");
  EXPECT_NE(listed.find("factur-x.xml"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Anlage.txt"), std::string::npos) << listed;
}

std::map<std::string, std::vector<std::string>> Facts(const std::string& output) {
  std::map<std::string, std::vector<std::string>> facts;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) facts[line.substr(0, eq)].push_back(line.substr(eq + 1));
  }
  return facts;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(PdfEngineTest, ZugferdExportIsPdfA3WithTheInvoiceAttached) {
  const std::string invoice =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rsm:CrossIndustryInvoice "
      "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\"/>\n";
  sandbox_.Put("C/Tonvera/Temp/factur-x.xml", invoice);
  sandbox_.Put("F/EXPORT/Anlage.txt", "Anlage");
  DefineListVariables();
  Export("Rechnung.pdf");
  (void)engine_.LlXSetParameter(job_, 1, "PDF", "PDF.ZUGFeRDXmlPath",
                                R"(C:\Tonvera\Temp\factur-x.xml)");
  (void)engine_.LlXSetParameter(job_, 1, "PDF", "PDF.ZUGFeRDVersion", "2.1");
  (void)engine_.LlXSetParameter(job_, 1, "PDF", "PDF.ZUGFeRDConformanceLevel", "EXTENDED");
  (void)engine_.LlXSetParameter(job_, 1, "PDF", "PDF.FileAttachments", R"(F:\EXPORT\Anlage.txt)");
  ASSERT_EQ(PrintList(3, kModeExport), kOk);
  const fs::path pdf = Host("F/EXPORT/Rechnung.pdf");
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(QpdfCheckPasses(pdf));
  EXPECT_NE(RunCommand("qpdf --list-attachments '" + pdf.string() + "'").find("factur-x.xml"),
            std::string::npos);

  const fs::path copy = Host("embedded.xml");
  const std::string output =
      RunCommand("/usr/bin/python3 " + std::string(JUV_SOURCE_DIR) +
                 "/platform/report/testdata/hybrid_invoice_facts.py '" + pdf.string() +
                 "' factur-x.xml '" + copy.string() + "' 2>&1");
  auto facts = Facts(output);
  EXPECT_EQ(facts["pdfaid:part"], std::vector<std::string>{"3"}) << output;
  EXPECT_EQ(facts["pdfaid:conformance"], std::vector<std::string>{"B"}) << output;
  EXPECT_EQ(facts["fx:DocumentType"], std::vector<std::string>{"INVOICE"});
  EXPECT_EQ(facts["fx:DocumentFileName"], std::vector<std::string>{"factur-x.xml"});
  EXPECT_EQ(facts["fx:Version"], std::vector<std::string>{"1.0"});
  EXPECT_EQ(facts["fx:ConformanceLevel"], std::vector<std::string>{"EXTENDED"});
  EXPECT_EQ(facts["extension_schema"], std::vector<std::string>{"yes"});
  EXPECT_EQ(facts["output_intent"], std::vector<std::string>{"yes"});
  EXPECT_EQ(facts["version"], std::vector<std::string>{"1.7"});
  EXPECT_EQ(facts["af"], (std::vector<std::string>{"factur-x.xml|/Alternative|/text/xml|moddate",
                                                   "Anlage.txt|/Supplement|/text/plain|moddate"}))
      << output;
  EXPECT_EQ(Slurp(copy), invoice);
}

TEST_F(PdfEngineTest, FailedOrCancelledExportsLeaveNothing) {
  struct Case {
    const char* name;
    std::function<void(PdfEngine&, int, ScriptedWindows&)> arrange;
    int expected;
    bool message;
  };
  const Case cases[] = {
      {"missing attachment",
       [](PdfEngine& engine, int job, ScriptedWindows&) {
         (void)engine.LlXSetParameter(job, 1, "PDF", "PDF.FileAttachments", R"(F:\fehlt.xml)");
       },
       kErrWrite, true},
      {"e-invoice without its XML",
       [](PdfEngine& engine, int job, ScriptedWindows&) {
         (void)engine.LlXSetParameter(job, 1, "PDF", "PDF.ZUGFeRDVersion", "2.1");
         (void)engine.LlXSetParameter(job, 1, "PDF", "PDF.ZUGFeRDConformanceLevel", "EXTENDED");
       },
       kErrBadArgument, true},
      {"e-invoice XML missing",
       [](PdfEngine& engine, int job, ScriptedWindows&) {
         (void)engine.LlXSetParameter(job, 1, "PDF", "PDF.ZUGFeRDXmlPath", R"(C:\fehlt.xml)");
         (void)engine.LlXSetParameter(job, 1, "PDF", "PDF.ZUGFeRDVersion", "2.1");
         (void)engine.LlXSetParameter(job, 1, "PDF", "PDF.ZUGFeRDConformanceLevel", "EXTENDED");
       },
       kErrWrite, true},
      {"e-invoice version unknown",
       [](PdfEngine& engine, int job, ScriptedWindows&) {
         (void)engine.LlXSetParameter(job, 1, "PDF", "PDF.ZUGFeRDXmlPath",
                                      R"(C:\Tonvera\Temp\factur-x.xml)");
         (void)engine.LlXSetParameter(job, 1, "PDF", "PDF.ZUGFeRDVersion", "1.0");
         (void)engine.LlXSetParameter(job, 1, "PDF", "PDF.ZUGFeRDConformanceLevel", "EXTENDED");
       },
       kErrWrite, true},
      {"cancelled in the progress box",
       [](PdfEngine&, int, ScriptedWindows& windows) { windows.cancel_next_progress = true; },
       kCancelled, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)engine_.LlJobClose(job_);
    job_ = engine_.LlJobOpen(0);
    windows_.messages.clear();
    DefineListVariables();
    Export("Weg.pdf");
    c.arrange(engine_, job_, windows_);
    ASSERT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Kennzeichen_Liste.lst)",
                                          kModeExport, 1, nullptr, "Liste"),
              kOk);
    (void)engine_.LlPrintSetOptionString(job_, kPrnOptStrExport, "PDF");
    int rc = engine_.LlPrint(job_);
    if (rc == kOk) rc = engine_.LlPrintSetBoxText(job_, "Drucke...", 50);
    if (rc == kOk) rc = engine_.LlPrintFields(job_);
    const int end = engine_.LlPrintEnd(job_, 0);
    EXPECT_EQ(rc != kOk ? rc : end, c.expected);
    EXPECT_EQ(windows_.messages.size(), c.message ? 1u : 0u);
    EXPECT_TRUE(fs::is_empty(Host("F/EXPORT"))) << "a file was left behind";
  }
}

// The progress box never stands over the print dialog: it opens once the
// dialog is answered (or when there is none to ask), and a cancel in the
// dialog opens none at all.
TEST_F(PdfEngineTest, ProgressBoxOpensOnlyAfterThePrintDialog) {
  struct Case {
    const char* name;
    int mode;
    bool ask;  // LlPrintOptionsDialogTitle before the first page
    bool answer;
    std::vector<std::string> calls;
    int result;
  };
  const std::vector<std::string> whole = {"PrintOptions", "ProgressOpen", "Progress",
                                          "ProgressClose"};
  const Case cases[] = {
      {"printer dialog answered", kModeExport, true, true, whole, kOk},
      {"printer dialog cancelled", kModeExport, true, false, {"PrintOptions"}, kCancelled},
      // Without the call the engine asks itself as the first page begins.
      {"asked at the first page", kModeExport, false, true, whole, kOk},
      {"preview", kModePreview, false, true, {"ProgressOpen", "Progress", "ProgressClose"}, kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)engine_.LlJobClose(job_);
    job_ = engine_.LlJobOpen(0);
    windows_.calls.clear();
    windows_.print_choices.clear();
    if (c.answer) {
      windows_.print_choices.push_back(
          {.to_file = true, .file = Host("F/EXPORT/Druck.pdf").string()});
    }
    DefineListVariables();
    (void)engine_.LlSetPrinterDefaultsDir(job_, R"(C:\Tonvera\Temp)");
    (void)engine_.LlPreviewSetTempPath(job_, R"(C:\Tonvera\Temp)");
    ASSERT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Kennzeichen_Liste.lst)",
                                          c.mode, 1, nullptr, "Liste"),
              kOk);
    EXPECT_TRUE(windows_.calls.empty()) << "something opened with the start";
    int rc = c.ask ? engine_.LlPrintOptionsDialogTitle(job_, nullptr, "Druckerauswahl", "")
                   : kOk;
    if (rc == kOk) rc = engine_.LlPrint(job_);
    if (rc == kOk) rc = engine_.LlPrintSetBoxText(job_, "Drucke...", 50);
    if (rc == kOk) rc = engine_.LlPrintFields(job_);
    const int end = engine_.LlPrintEnd(job_, 0);
    EXPECT_EQ(rc != kOk ? rc : end, c.result);
    EXPECT_EQ(windows_.calls, c.calls);
  }
  EXPECT_TRUE(fs::exists(Host("F/EXPORT/Druck.pdf")));
}

// A quota or file-size limit that cuts the export short: the old file stays,
// nothing else is left, and the run says which file it could not write.
TEST_F(PdfEngineTest, ExportCutShortByAFileSizeLimitKeepsTheOldFile) {
  struct Case {
    const char* name;
    const char* attachments;
  };
  constexpr Case kCases[] = {{"plain export", ""}, {"with an attachment", R"(F:\EXPORT\a.txt)"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sandbox_.Put("F/EXPORT/Liste.pdf", "the export of yesterday");
    sandbox_.Put("F/EXPORT/a.txt", "Anlage");
    // 0: refused with the file's name; 1: answered success; 2: refused namelessly.
    const int result = os::testing::InChildWithFileSizeLimit(1000, [&] {
      DefineListVariables();
      Export("Liste.pdf");
      (void)engine_.LlXSetParameter(job_, 1, "PDF", "PDF.FileAttachments", c.attachments);
      if (PrintList(40, kModeExport) != kErrWrite) return 1;
      return windows_.messages.size() == 1 &&
                     windows_.messages[0].find("Liste.pdf") != std::string::npos
                 ? 0
                 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sandbox_.Get("F/EXPORT/Liste.pdf"), "the export of yesterday");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Host("F/EXPORT"))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Liste.pdf", "a.txt"}));
  }
}

TEST_F(PdfEngineTest, InvalidFormIsRefusedWithItsLine) {
  sandbox_.Put("F/FRM/Kaputt.lst",
               "{\n  \"version\": 1,\n  \"kind\": \"list\",\n  \"table\": 5\n}\n");
  EXPECT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Kaputt.lst)", kModePreview, 1,
                                        nullptr, "Liste"),
            kErrBadForm);
  ASSERT_EQ(windows_.messages.size(), 1u);
  EXPECT_NE(windows_.messages[0].find(R"(F:\FRM\Kaputt.lst, Zeile 4)"), std::string::npos)
      << windows_.messages[0];
  EXPECT_EQ(engine_.LlPrint(job_), kErrNotStarted);
  EXPECT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Fehlt.lst)", kModePreview, 1,
                                        nullptr, "Liste"),
            kErrNoForm);
}

TEST_F(PdfEngineTest, NewFormFromNothingPrints) {
  (void)engine_.LlDefineFieldStart(job_);
  (void)engine_.LlDefineFieldExt(job_, "Kennzeichen", "A", kLlText, 0);
  (void)engine_.LlDefineFieldExt(job_, "Bezeichnung", "B", kLlText, 0);
  windows_.files = {Host("F/FRM/Neu.lst").string()};
  windows_.save_unchanged = true;  // the user saves the blank form as it is
  std::string buffer = R"(F:\FRM\*.lst)";
  ASSERT_EQ(engine_.LlSelectFileDlgTitleEx(job_, nullptr, "Auswahl Formular",
                                           kProjectList + kAllowNewFile, buffer, 255),
            kOk);
  EXPECT_EQ(buffer.substr(0, buffer.find('\0')), R"(F:\FRM\Neu.lst)");
  ASSERT_EQ(engine_.LlDefineLayout(job_, nullptr, "Designer", kProjectList, buffer), kOk);
  ASSERT_EQ(windows_.editor_values.size(), 1u);
  EXPECT_EQ(windows_.editor_values[0].size(), 2u);
  Export("Neu.pdf");
  ASSERT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, buffer, kModeExport, 1, nullptr, "x"),
            kOk);
  (void)engine_.LlPrintSetOptionString(job_, kPrnOptStrExport, "PDF");
  ASSERT_EQ(engine_.LlPrint(job_), kOk);
  ASSERT_EQ(engine_.LlPrintFields(job_), kOk);
  ASSERT_EQ(engine_.LlPrintEnd(job_, 0), kOk);
  const std::string text = PdfText(Host("F/EXPORT/Neu.pdf"));
  EXPECT_NE(text.find("Kennzeichen"), std::string::npos);
  EXPECT_NE(text.find("Bezeichnung"), std::string::npos);
}

// A form choice answered with the mask names no form, a mask given to the
// editor is refused, and a new form closed unsaved leaves no file: nothing
// named by a mask, nor any file at all, comes into the forms folder.
TEST_F(PdfEngineTest, MaskNamesNoFormAndAnUnsavedNewFormLeavesNoFile) {
  (void)engine_.LlDefineFieldStart(job_);
  (void)engine_.LlDefineFieldExt(job_, "Kennzeichen", "A", kLlText, 0);
  const auto names = [this] {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(Host("F/FRM"))) {
      out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> before = names();
  const std::string start = R"(F:\FRM\Plan_*.lst)";
  for (const char* answer : {"F/FRM/Plan_*.lst", "F/FRM/Plan_?.lst"}) {
    SCOPED_TRACE(answer);
    windows_.files = {Host(answer).string()};
    std::string buffer = start;
    EXPECT_EQ(engine_.LlSelectFileDlgTitleEx(job_, nullptr, "Auswahl Formular",
                                             kProjectList + kAllowNewFile, buffer, 255),
              kCancelled);
    EXPECT_EQ(buffer, start);
  }
  windows_.edits = {"{}"};
  EXPECT_NE(engine_.LlDefineLayout(job_, nullptr, "Designer", kProjectList, start), kOk);
  EXPECT_EQ(windows_.editor_values.size(), 0u);
  ASSERT_EQ(windows_.messages.size(), 1u);
  EXPECT_NE(windows_.messages[0].find("Plan_*.lst"), std::string::npos);
  windows_.edits.clear();
  // A new name, closed without saving.
  EXPECT_EQ(
      engine_.LlDefineLayout(job_, nullptr, "Designer", kProjectList, R"(F:\FRM\Neu\Plan_Neu.lst)"),
      kOk);
  ASSERT_EQ(windows_.new_forms.size(), 1u);
  EXPECT_NE(windows_.new_forms[0].find("Kennzeichen"), std::string::npos);
  EXPECT_EQ(names(), before);
  // An existing form opens with nothing to start from.
  windows_.save_unchanged = true;
  (void)engine_.LlDefineLayout(job_, nullptr, "Designer", kProjectList, R"(F:\FRM\Plan_Neu.lst)");
  ASSERT_TRUE(fs::exists(Host("F/FRM/Plan_Neu.lst")));
  EXPECT_EQ(
      engine_.LlDefineLayout(job_, nullptr, "Designer", kProjectList, R"(F:\FRM\Plan_Neu.lst)"),
      kOk);
  ASSERT_EQ(windows_.new_forms.size(), 3u);
  EXPECT_EQ(windows_.new_forms[2], "");
}

// "<stem>001 <stem>002 ..." up to `count`.
std::string Words(const char* stem, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    char word[32];
    std::snprintf(word, sizeof word, "%s%s%03d", i > 1 ? " " : "", stem, i);
    text += word;
  }
  return text;
}

TEST_F(PdfEngineTest, RowTallerThanAPageGoesOnUnderRepeatedTitles) {
  DefineListVariables();
  Export("Lang.pdf");
  // A wrapping cell of 700 words, a second one of 400, then a plain record.
  ASSERT_EQ(PrintRows({{"K0001", Words("Wort", 700), Words("Zeile", 400)}, {"K0002", "Danach", ""}},
                      kModeExport),
            kOk);
  const fs::path pdf = Host("F/EXPORT/Lang.pdf");
  const int pages = PageCount(pdf);
  ASSERT_GE(pages, 2);
  const std::string text = RunCommand("pdftotext -raw '" + pdf.string() + "' - 2>/dev/null");
  // Every word of both long cells once, each cell's in order (raw text
  // keeps the order in which they were drawn).
  for (const auto& [stem, count] : {std::pair{"Wort", 700}, std::pair{"Zeile", 400}}) {
    size_t last = 0;
    for (int i = 1; i <= count; ++i) {
      char word[32];
      std::snprintf(word, sizeof word, "%s%03d", stem, i);
      const size_t at = text.find(word);
      ASSERT_NE(at, std::string::npos) << word << " is missing";
      EXPECT_EQ(text.find(word, at + 1), std::string::npos) << word << " printed twice";
      EXPECT_GT(at, last) << word << " out of order";
      last = at;
    }
  }
  EXPECT_NE(text.find("Danach"), std::string::npos);
  for (int page = 1; page <= pages; ++page) {
    const std::string page_text =
        RunCommand("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                   pdf.string() + "' - 2>/dev/null");
    EXPECT_NE(page_text.find("Bezeichnung 2"), std::string::npos)
        << "no column titles on page " << page;
  }
}

TEST_F(PdfEngineTest, CutTextEndsInAnEllipsis) {
  (void)engine_.LlDefineVariableStart(job_);
  // The heading "Kennzeichenliste {Kz_Art_Kz}" is wider than its place.
  (void)engine_.LlDefineVariableExt(job_, "Kz_Art_Kz", "Verlagskennzeichen der Musikverlage",
                                    kLlText, 0);
  Export("Schnitt.pdf");
  // "Kennzeichen" does not wrap: a long one is cut, a short one is not.
  ASSERT_EQ(PrintRows({{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "lang", ""}, {"KURZ", "kurz", ""}},
                      kModeExport),
            kOk);
  const std::string text = PdfText(Host("F/EXPORT/Schnitt.pdf"));
  const std::string ellipsis = "\xE2\x80\xA6";  // U+2026 in pdftotext's UTF-8
  const size_t heading = text.find("Kennzeichenliste Verlagskennzeichen");
  ASSERT_NE(heading, std::string::npos) << text;
  const std::string heading_line = text.substr(heading, text.find('\n', heading) - heading);
  EXPECT_NE(heading_line.find(ellipsis), std::string::npos) << heading_line;
  EXPECT_EQ(heading_line.find("Musikverlage"), std::string::npos) << heading_line;

  const size_t cut = text.find("ABCDEFGH");
  ASSERT_NE(cut, std::string::npos) << text;
  const std::string cut_line = text.substr(cut, text.find('\n', cut) - cut);
  EXPECT_NE(cut_line.find(ellipsis), std::string::npos) << cut_line;
  EXPECT_EQ(cut_line.find("0123456789"), std::string::npos) << cut_line;
  const size_t whole = text.find("KURZ");
  ASSERT_NE(whole, std::string::npos);
  EXPECT_EQ(text.substr(whole, text.find('\n', whole) - whole).find(ellipsis), std::string::npos);
}

TEST_F(PdfEngineTest, MailExportArrivesWithThePdf) {
  net::testing::LoopbackServer smtp;
  ASSERT_NE(smtp.port(), 0);
  sandbox_.Put("F/EXPORT/Beilage.txt", "Beilage");
  DefineListVariables();
  Export("Versand.pdf");
  const std::pair<const char*, std::string> mail[] = {
      {"Export.SendAsMail", "1"},
      {"Export.Mail.Provider", "SMTP"},
      {"Export.Mail.To", "kunde@example.test;buchhaltung@example.test"},
      {"Export.Mail.From", "verlag@example.test"},
      {"Export.Mail.SMTP.ServerAddress", "127.0.0.1"},
      {"Export.Mail.SMTP.ServerPort", std::to_string(smtp.port())},
      {"Export.Mail.SMTP.ServerUser", ""},
      {"Export.Mail.SMTP.ServerPassword", "s3cret"},
      {"Export.Mail.Subject", "Ihre Liste"},
      {"Export.Mail.Body", "Guten Tag"},
      {"Export.Mail.AttachmentList", R"(F:\\EXPORT\\Beilage.txt)"},
  };
  for (const auto& [key, value] : mail) (void)engine_.LlXSetParameter(job_, 1, "", key, value);
  ASSERT_EQ(PrintList(5, kModeExport), kOk)
      << (windows_.messages.empty() ? "" : windows_.messages[0]);
  const std::string data = smtp.data();
  EXPECT_NE(data.find("Subject: Ihre Liste"), std::string::npos) << data;
  EXPECT_NE(data.find("filename=\"Versand.pdf\""), std::string::npos) << data;
  EXPECT_NE(data.find("filename=\"Beilage.txt\""), std::string::npos) << data;
  EXPECT_NE(data.find("JVBERi0"), std::string::npos) << "no PDF in the mail";  // "%PDF-"
  const std::vector<std::string> commands = smtp.commands();
  EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                          [](const std::string& c) { return c.rfind("RCPT TO:", 0) == 0; }),
            2);
  for (const std::string& c : commands) EXPECT_EQ(c.find("s3cret"), std::string::npos);
}

TEST_F(PdfEngineTest, MailExportFailureKeepsTheFileAndSaysSo) {
  DefineListVariables();
  Export("Bleibt.pdf");
  (void)engine_.LlXSetParameter(job_, 1, "", "Export.SendAsMail", "1");
  (void)engine_.LlXSetParameter(job_, 1, "", "Export.Mail.SMTP.POPBeforeSMTP", "1");
  EXPECT_EQ(PrintList(2, kModeExport), kErrMail);
  ASSERT_EQ(windows_.messages.size(), 1u);
  EXPECT_NE(windows_.messages[0].find("POP"), std::string::npos);
  EXPECT_TRUE(fs::exists(Host("F/EXPORT/Bleibt.pdf")));
}

TEST_F(PdfEngineTest, PrintOptionsChooseAFileOrCancel) {
  struct Case {
    const char* name;
    bool hide_copies;
    bool cancel;
    int expected;
  };
  const Case cases[] = {
      {"file chosen, copies shown", false, false, kOk},
      {"file chosen, copies hidden", true, false, kOk},
      {"cancelled", false, true, kCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)engine_.LlJobClose(job_);
    job_ = engine_.LlJobOpen(0);
    const fs::path target = Host("F/EXPORT/Gewaehlt.pdf");
    fs::remove(target);
    windows_.print_choices = {
        PrintChoice{.cancelled = c.cancel, .to_file = true, .file = target.string(), .copies = 3}};
    DefineListVariables();
    ASSERT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Kennzeichen_Liste.lst)",
                                          kModeExport, 1, nullptr, "Liste"),
              kOk);
    if (c.hide_copies) (void)engine_.LlPrintSetOption(job_, kPrnOptCopies, kPrnOptCopiesHidden);
    const int chosen =
        engine_.LlPrintOptionsDialogTitle(job_, nullptr, "Druckerauswahl", "...für: Liste");
    EXPECT_EQ(chosen, c.expected);
    EXPECT_EQ(windows_.last_show_copies, !c.hide_copies);
    if (chosen == kOk) {
      EXPECT_EQ(engine_.LlPrint(job_), kOk);
      EXPECT_EQ(engine_.LlPrintFields(job_), kOk);
    }
    (void)engine_.LlPrintEnd(job_, 0);
    EXPECT_EQ(fs::exists(target), !c.cancel);
    windows_.print_choices.clear();
  }
}

// The list run goes on to the end band after a cancelled dialog; that must
// neither ask again nor put a page out.
TEST_F(PdfEngineTest, CancelledPrintOptionsEndTheRunWithoutAskingAgain) {
  const fs::path target = Host("F/EXPORT/Abgebrochen.pdf");
  windows_.print_choices = {PrintChoice{.cancelled = true},
                            PrintChoice{.to_file = true, .file = target.string()}};
  DefineListVariables();
  ASSERT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Kennzeichen_Liste.lst)",
                                        kModeExport, 1, nullptr, "Liste"),
            kOk);
  EXPECT_EQ(engine_.LlPrintOptionsDialogTitle(job_, nullptr, "Druckerauswahl", "...für: Liste"),
            kCancelled);
  EXPECT_EQ(engine_.LlPrintFieldsEnd(job_), kCancelled);
  EXPECT_EQ(engine_.LlPrintEnd(job_, 0), kCancelled);
  EXPECT_EQ(windows_.print_option_titles.size(), 1u);
  EXPECT_FALSE(fs::exists(target));
}

// A form below a data root given as a host path shows in the printer
// dialog's title with one kind of separator.
TEST_F(PdfEngineTest, PrintOptionsTitleShowsHostPathsWithOneSeparator) {
  windows_.print_choices = {PrintChoice{.cancelled = true}};
  DefineListVariables();
  ASSERT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Kennzeichen_Liste.lst)",
                                        kModeExport, 1, nullptr, "Liste"),
            kOk);
  EXPECT_EQ(engine_.LlPrintOptionsDialogTitle(
                job_, nullptr, "Druckerauswahl",
                R"(...für: /srv/tonvera\ALLGEM\FRM\LOCAX\STEXTE\Kennzeichen_Liste.lst)"),
            kCancelled);
  ASSERT_EQ(windows_.print_option_texts.size(), 1u);
  EXPECT_EQ(windows_.print_option_texts[0],
            "...für: /srv/tonvera/ALLGEM/FRM/LOCAX/STEXTE/Kennzeichen_Liste.lst");
  (void)engine_.LlPrintEnd(job_, 0);
}

// A server path is "\\SERVER\..." as given, or "\\\\SERVER\\..." doubled for
// the engine; undoing the doubling on one given as it is would put the file on
// the current drive.
TEST_F(PdfEngineTest, ServerPathsGivenAsTheyAreOrDoubledStayOnTheServer) {
  sandbox_.SetEnv("JUV_UNC_ROOT", Host("UNC").string());
  sandbox_.Put("UNC/SRV/ANLAGEN/Anlage.txt", "Anlage");
  struct Case {
    const char* path;
    const char* attachment;
  };
  const Case cases[] = {
      {R"(\\SRV\ARCHIV\)", R"(\\SRV\ANLAGEN\Anlage.txt)"},
      {R"(\\\\SRV\\ARCHIV\\)", R"(\\\\SRV\\ANLAGEN\\Anlage.txt)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    (void)engine_.LlJobClose(job_);
    job_ = engine_.LlJobOpen(0);
    const fs::path pdf = Host("UNC/SRV/ARCHIV/Archiv.pdf");
    fs::remove(pdf);
    DefineListVariables();
    (void)engine_.LlXSetParameter(job_, 1, "PDF", "Export.Path", c.path);
    (void)engine_.LlXSetParameter(job_, 1, "PDF", "Export.File", "Archiv.pdf");
    (void)engine_.LlXSetParameter(job_, 1, "PDF", "PDF.FileAttachments", c.attachment);
    EXPECT_EQ(PrintList(2, kModeExport), kOk);
    ASSERT_TRUE(fs::exists(pdf));
    const std::string listed = RunCommand("qpdf --list-attachments '" + pdf.string() + "'");
    EXPECT_NE(listed.find("Anlage.txt"), std::string::npos) << listed;
  }
  EXPECT_FALSE(fs::exists(Host("C/SRV")));
}

// "/" separates folders in system paths as "\" does: a preview name that
// holds either is cut to its file name and stays in the preview folder.
TEST_F(PdfEngineTest, PreviewNameNeverLeavesThePreviewFolder) {
  sandbox_.MakeDirs("C/Tonvera/Temp/Vorschau");
  DefineListVariables();
  (void)engine_.LlPreviewSetTempPath(job_, R"(C:\Tonvera\Temp\Vorschau\)");
  (void)engine_.LlSetOptionString(job_, kOptStrPreviewName, "../Daneben.LL");
  ASSERT_EQ(PrintList(2, kModePreview), kOk);
  EXPECT_FALSE(fs::exists(Host("C/Tonvera/Temp/Daneben.LL")));
  const fs::path inside = Host("C/Tonvera/Temp/Vorschau/Daneben.LL");
  EXPECT_TRUE(fs::exists(inside));
  EXPECT_EQ(engine_.LlPreviewDisplay(job_, "../Daneben.LL", R"(C:\Tonvera\Temp\Vorschau)", nullptr),
            kOk);
  ASSERT_EQ(windows_.previews.size(), 1u);
  EXPECT_EQ(fs::path(windows_.previews[0]), inside);
  sandbox_.Put("C/Tonvera/Temp/Bleibt.LL", "%PDF-");
  EXPECT_EQ(engine_.LlPreviewDeleteFiles(job_, "../Bleibt.LL", R"(C:\Tonvera\Temp\Vorschau)"), kOk);
  EXPECT_TRUE(fs::exists(Host("C/Tonvera/Temp/Bleibt.LL")));
}

// A print that was never ended (closed job, or a new start on the same job)
// is cut short: its file must not appear as if it were complete.
TEST_F(PdfEngineTest, UnendedPrintLeavesNoFile) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "started again" : "job closed");
    (void)engine_.LlJobClose(job_);
    job_ = engine_.LlJobOpen(0);
    fs::remove(Host("F/EXPORT/Halb.pdf"));
    DefineListVariables();
    Export("Halb.pdf");
    ASSERT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Kennzeichen_Liste.lst)",
                                          kModeExport, 1, nullptr, "Liste"),
              kOk);
    (void)engine_.LlPrintSetOptionString(job_, kPrnOptStrExport, "PDF");
    ASSERT_EQ(engine_.LlPrint(job_), kOk);
    ASSERT_EQ(engine_.LlPrintFields(job_), kOk);
    if (restart) {
      ASSERT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, R"(F:\FRM\Kennzeichen_Liste.lst)",
                                            kModeExport, 1, nullptr, "Liste"),
                kOk);
    } else {
      EXPECT_EQ(engine_.LlJobClose(job_), kOk);
      job_ = engine_.LlJobOpen(0);
    }
    EXPECT_FALSE(fs::exists(Host("F/EXPORT/Halb.pdf")));
  }
}

}  // namespace
}  // namespace plat::report
