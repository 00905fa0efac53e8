// The list and label runs, SetDivOptions and the designer call, on the
// recording engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/base/main_window_config.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "framework/print/preview_split.h"
#include "framework/util/conversions.h"
#include "platform/report/recording_engine.h"
#include "platform/report/report_codes.h"
#include "platform/xbase/number_format.h"

namespace juv {
namespace {

using plat::report::kLlText;
using plat::report::RecordingEngine;
using Args = std::vector<std::string>;
using Calls = std::vector<RecordingEngine::Call>;

std::string RunsPadded(std::string name) {
  name.resize(255, '\0');
  return name;
}

// A print job over three records that logs its hooks and blocks; the hooks
// define values, so their order shows among the engine's calls.
class TestJob : public DruckStandard {
 public:
  TestJob() {
    cFRMPath = R"(C:\Tonvera\Formulare\)";
    cPrinterPath = R"(C:\Tonvera\Drucker)";
    BoxTitle = "Kennzeichen drucken";
    bStartRecord = [this] {
      at_ = 0;
      return at_ >= records.size();
    };
    bNextRecord = [this] { return ++at_ >= records.size(); };
    bCSV_Ausgabe_Anlage = [this] { log.push_back("CSV-Anlage " + Copy()); };
    bCSV_Satz_Schreiben = [this] { log.push_back("CSV-Satz " + records[at_]); };
    bCSV_Ausgabe_Close = [this] { log.push_back("CSV-Close " + Copy()); };
  }

  void DefineVariablen(bool lDesigner) override {
    log.push_back(std::string("DefineVariablen ") + (lDesigner ? "true" : "false"));
    XDefData(false, hJob, "Kz_Art_Bez", "Länder", kLlText, lDesigner);
  }
  void DefineFelder(bool lDesigner, std::string_view cModus) override {
    log.push_back("DefineFelder " + std::string(cModus));
    XDefData(true, hJob, "Kennzeichen", at_ < records.size() ? records[at_] : "", kLlText,
             lDesigner);
  }
  void Des_DefineFelder() override { log.push_back("Des_DefineFelder"); }

  std::string Copy() const { return std::to_string(nExemplar_Aktuell); }
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }

  std::vector<std::string> records = {"D", "F", "NL"};
  std::vector<std::string> log;

 private:
  size_t at_ = 0;
};

class PrintRunTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    saved_charset_ = GetCharsetSettings();
    SetCharsetSettings({.lCharset_ANSI = true});
  }
  void TearDown() override {
    SetCharsetSettings(saved_charset_);
    TableAccessTest::TearDown();
  }

  // The calls of each job, from LlJobOpen to LlJobClose.
  std::vector<Calls> Jobs() const {
    std::vector<Calls> jobs;
    for (const RecordingEngine::Call& call : engine_.calls()) {
      if (call.operation == "LlJobOpen") jobs.emplace_back();
      if (!jobs.empty()) jobs.back().push_back(call);
    }
    return jobs;
  }
  static int Count(const Calls& calls, const std::string& operation) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const auto& c) { return c.operation == operation; }));
  }
  static std::vector<Args> ArgsOf(const Calls& calls, const std::string& operation) {
    std::vector<Args> found;
    for (const auto& c : calls) {
      if (c.operation == operation) found.push_back(c.args);
    }
    return found;
  }
  // The values a job defined under `name`, in order.
  static std::vector<std::string> Defined(const Calls& calls, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& c : calls) {
      if ((c.operation == "LlDefineFieldExt" || c.operation == "LlDefineVariableExt") &&
          c.args[1] == name) {
        values.push_back(c.args[2]);
      }
    }
    return values;
  }

  CharsetSettings saved_charset_;
  RecordingEngine engine_;
  ReportEngineScope scope_{&engine_};
  TestJob job_;
};

TEST_F(PrintRunTest, ListRunWithArchivePrintsEachCopyAsItsOwnJob) {
  job_.lAuto_Archivierung = true;
  job_.cAuto_PDF_Name_Archivierung = "RE_2024_0001.pdf";
  job_.cAuto_PDF_Pfad_Archivierung = R"(C:\Archiv\)";
  job_.l_DRSTD_CSV_Ausgabe = true;
  job_.lDruck_Briefkopf = plat::Value(true);

  EXPECT_TRUE(job_.JUV_Standard_Listen_Druck("Kennzeichen_Liste.lst", 2, true, false));

  const std::vector<Calls> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 3u);
  const std::string project = RunsPadded("Kennzeichen_Liste.lst");
  // Copy 0: the archive PDF, quietly, without dialog.
  EXPECT_EQ(ArgsOf(jobs[0], "LlXSetParameter"),
            (std::vector<Args>{{"1", "1", "PDF", "Export.File", "RE_2024_0001.pdf"},
                               {"1", "1", "PDF", "Export.Path", R"(C:\Archiv\)"},
                               {"1", "1", "PDF", "Export.Quiet", "1"}}));
  EXPECT_EQ(ArgsOf(jobs[0], "LlPrintWithBoxStart"),
            (std::vector<Args>{{"1", "2", project, "2048", "1", "Archivierung: RE_2024_0001.pdf"}}));
  EXPECT_EQ(ArgsOf(jobs[0], "LlPrintSetOptionString"), (std::vector<Args>{{"1", "2", "PDF"}}));
  EXPECT_EQ(Count(jobs[0], "LlPrintOptionsDialogTitle"), 0);
  // Copy 1: the dialog, in mode 2048; copy 2: the printer, mode 256.
  EXPECT_EQ(ArgsOf(jobs[1], "LlPrintWithBoxStart"),
            (std::vector<Args>{{"2", "2", project, "2048", "1", "Kennzeichen drucken"}}));
  EXPECT_EQ(ArgsOf(jobs[1], "LlPrintOptionsDialogTitle"),
            (std::vector<Args>{{"2", "Druckerauswahl", "...für: Kennzeichen_Liste.lst"}}));
  EXPECT_EQ(ArgsOf(jobs[2], "LlPrintWithBoxStart"),
            (std::vector<Args>{{"3", "2", project, "256", "1", "Kennzeichen drucken"}}));
  EXPECT_EQ(Count(jobs[2], "LlPrintOptionsDialogTitle"), 0);
  for (const Calls& copy : jobs) {
    EXPECT_EQ(Count(copy, "LlPrintFields"), 3);
    EXPECT_EQ(Defined(copy, "Kennzeichen"), (Args{"D", "D", "F", "NL"}));  // "START", then each
    EXPECT_EQ(Defined(copy, "Kz_Art_Bez"), (Args{"Länder"}));
    EXPECT_EQ(copy.back().operation, "LlJobClose");
  }
  EXPECT_EQ(Defined(jobs[0], "Druck_Briefkopf_JN"), Args{});
  EXPECT_EQ(Defined(jobs[1], "Druck_Briefkopf_JN"), (Args{"J"}));
  EXPECT_EQ(Defined(jobs[2], "Druck_Briefkopf_JN"), (Args{"J"}));
  EXPECT_EQ(job_.Count("DefineVariablen false"), 3);
  EXPECT_EQ(job_.Count("DefineFelder START"), 3);
  // The side file belongs to copy 1 alone.
  EXPECT_EQ(job_.Count("CSV-Anlage 1"), 1);
  EXPECT_EQ(job_.Count("CSV-Satz F"), 1);
  EXPECT_EQ(job_.Count("CSV-Close 1"), 1);
  EXPECT_TRUE(job_.aDruckausgabe_Fehler_Info.empty());
  EXPECT_EQ(job_.nExemplar_Aktuell, 3);
  EXPECT_FALSE(engine_.Operations().empty());
  EXPECT_FALSE(LlLoaded());
}

TEST_F(PrintRunTest, CancelledDialogPrintsNothingAndLaterCopiesEndEmpty) {
  engine_.Answer("LlPrintOptionsDialogTitle", plat::report::kCancelled);
  EXPECT_FALSE(job_.JUV_Standard_Listen_Druck("Kennzeichen_Liste.lst", 2, true, true));
  EXPECT_EQ(job_.aDruckausgabe_Fehler_Info, (Args{"Druck wurde abgebrochen."}));
  const std::vector<Calls> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  for (const Calls& copy : jobs) {
    EXPECT_EQ(Count(copy, "LlPrint"), 0);
    EXPECT_EQ(Count(copy, "LlPrintFields"), 0);
    EXPECT_EQ(Count(copy, "LlPreviewDisplay"), 0);
    EXPECT_EQ(Count(copy, "LlPrintEnd"), 1);
    EXPECT_EQ(copy.back().operation, "LlJobClose");
  }
  EXPECT_EQ(ArgsOf(jobs[1], "LlPrintWithBoxStart")[0][3], "512");
}

TEST_F(PrintRunTest, FullPageRepeatsTheRecordOnANewPage) {
  engine_.Answer("LlPrintFields", 0);
  engine_.Answer("LlPrintFields", plat::report::kPageFull);
  EXPECT_TRUE(job_.JUV_Standard_Listen_Druck("Kennzeichen_Liste.lst", 1, false, false));
  const Calls copy = Jobs().at(0);
  EXPECT_EQ(Count(copy, "LlPrintFields"), 4);
  EXPECT_EQ(Count(copy, "LlPrint"), 2);
  EXPECT_EQ(Defined(copy, "Kennzeichen"), (Args{"D", "D", "F", "NL"}));
  EXPECT_EQ(ArgsOf(copy, "LlPrintWithBoxStart")[0][3], "256");
}

TEST_F(PrintRunTest, ListRunEndsEarlyWithItsMessage) {
  struct Case {
    const char* name;
    bool no_records;
    int copies;
    const char* job_open;  // scripted LlJobOpen answer, or none
    bool result;
    Args messages;
    bool engine_called;
  };
  const Case cases[] = {
      {"no data", true, 1, nullptr, false, {"Keine Treffer gefunden!"}, false},
      {"no copies", false, 0, nullptr, true, {}, false},
      {"job does not open", false, 1, "-1", false,
       {"Unvorhergesehener Druckerfehler!", "FehlerNr.: " + plat::xbase::Str(-1)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEngine engine;
    ReportEngineScope scope(&engine);
    if (c.job_open) engine.Answer("LlJobOpen", std::stoi(c.job_open));
    TestJob job;
    if (c.no_records) job.records.clear();
    EXPECT_EQ(job.JUV_Standard_Listen_Druck("Kennzeichen_Liste.lst", c.copies, false, false),
              c.result);
    EXPECT_EQ(job.aDruckausgabe_Fehler_Info, c.messages);
    EXPECT_EQ(!engine.calls().empty(), c.engine_called);
    EXPECT_FALSE(LlLoaded());
  }
}

TEST_F(PrintRunTest, ListRunFailsWhenTheEngineCannotFinish) {
  RecordingEngine engine;
  ReportEngineScope scope(&engine);
  engine.Answer("LlPrintEnd", plat::report::kErrWrite);
  TestJob job;
  EXPECT_FALSE(job.JUV_Standard_Listen_Druck("Kennzeichen_Liste.lst", 1, false, false));
  ASSERT_EQ(job.aDruckausgabe_Fehler_Info.size(), 3u);
  EXPECT_EQ(job.aDruckausgabe_Fehler_Info[0], "Druckerfehler nach ::LlPrintEnd()!");
  EXPECT_EQ(job.aDruckausgabe_Fehler_Info[2], "FehlerNr.: " + plat::xbase::Str(plat::report::kErrWrite));
}

TEST_F(PrintRunTest, ArchiveWithoutFolderIsSkipped) {
  job_.lAuto_Archivierung = true;
  job_.cAuto_PDF_Name_Archivierung = "RE.pdf";
  EXPECT_TRUE(job_.JUV_Standard_Listen_Druck("Kennzeichen_Liste.lst", 1, false, false));
  EXPECT_FALSE(job_.lAuto_Archivierung);
  EXPECT_EQ(Jobs().size(), 1u);
}

TEST_F(PrintRunTest, PreviewUsesTheConfiguredPreviewName) {
  job_.c_DR_STD_PreviewDateiName = "Kennzeichen.LL";
  EXPECT_TRUE(job_.JUV_Standard_Listen_Druck("Kennzeichen_Liste.lst", 1, true, true));
  const Calls copy = Jobs().at(0);
  EXPECT_EQ(ArgsOf(copy, "LlPreviewDisplay"),
            (std::vector<Args>{{"1", "Kennzeichen.LL", R"(C:\Tonvera\Drucker)"}}));
  EXPECT_EQ(ArgsOf(copy, "LlPreviewDeleteFiles"),
            (std::vector<Args>{{"1", "Kennzeichen.LL", R"(C:\Tonvera\Drucker)"}}));
}

TEST_F(PrintRunTest, AccumulatedPreviewIsAppendedNotShown) {
  job_.lPreviewKumulieren = true;
  job_.cPV_Path = R"(C:\Vorschau\)";
  job_.cPV_File = "Sammel.LL";
  engine_.Answer("LlStgsysStorageOpen", 7);
  engine_.Answer("LlStgsysStorageOpen", 8);
  EXPECT_TRUE(job_.JUV_Standard_Listen_Druck("Kennzeichen_Liste.lst", 1, false, true));
  EXPECT_EQ(engine_.CallsOf("LlPreviewDisplay").size(), 0u);
  EXPECT_EQ(engine_.CallsOf("LlPreviewDeleteFiles").size(), 1u);
  const auto opens = engine_.CallsOf("LlStgsysStorageOpen");
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].args[0], R"(C:\Tonvera\Drucker\Kennzeichen_Liste.LL)");
  EXPECT_EQ(opens[1].args[0], RunsPadded(R"(C:\Vorschau\Sammel.LL)"));
  EXPECT_EQ(engine_.CallsOf("LlStgsysAppend")[0].args, (Args{"8", "7"}));
  EXPECT_FALSE(LsLoaded());
}

TEST_F(PrintRunTest, AccumulatedPreviewFailureIsReportedNotFatal) {
  job_.lPreviewKumulieren = true;
  job_.cPV_Path = R"(C:\Vorschau\)";
  job_.cPV_File = "Sammel.LL";
  engine_.Answer("LlStgsysStorageOpen", 7);
  engine_.Answer("LlStgsysStorageOpen", 8);
  engine_.Answer("LlStgsysAppend", -16);
  EXPECT_FALSE(job_.JUV_Standard_Listen_Druck("Kennzeichen_Liste.lst", 1, false, true));
  EXPECT_EQ(job_.aDruckausgabe_Fehler_Info,
            (Args{"Fehler append Preview-Datei, h= " + plat::xbase::Str(-16) + " Abbruch!"}));
}

TEST_F(PrintRunTest, LabelRunPrintsOneLabelPerCopyInOneJob) {
  EXPECT_TRUE(job_.JUV_Standard_Label_Druck("KUNDE_Adressetiketten.lbl", 3, true, false));
  const std::vector<Calls> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const Calls& calls = jobs[0];
  EXPECT_EQ(Count(calls, "LlPrint"), 3);
  EXPECT_EQ(Defined(calls, "StandardPfad_Briefkopf").size(), 1u);
  EXPECT_EQ(job_.Count("DefineVariablen false"), 4);  // before the first label and after each
  std::vector<std::string> ops;
  for (const auto& c : calls) ops.push_back(c.operation);
  const auto option = std::find(ops.begin(), ops.end(), "LlPrintSetOption");
  const auto dialog = std::find(ops.begin(), ops.end(), "LlPrintOptionsDialogTitle");
  ASSERT_NE(option, ops.end());
  EXPECT_LT(option, dialog);
  EXPECT_EQ(ArgsOf(calls, "LlPrintSetOption"), (std::vector<Args>{{"1", "0", "-32768"}}));
  EXPECT_EQ(ArgsOf(calls, "LlPrintWithBoxStart"),
            (std::vector<Args>{{"1", "1", RunsPadded("KUNDE_Adressetiketten.lbl"), "2048", "0",
                                "Kennzeichen drucken"}}));
  EXPECT_EQ(ArgsOf(calls, "LlPrintSetBoxText").back(), (Args{"1", "Drucke...", "100"}));
  EXPECT_EQ(job_.nExemplar_Aktuell, 3);
  EXPECT_EQ(calls.back().operation, "LlJobClose");
}

TEST_F(PrintRunTest, LabelRunAnswers) {
  struct Case {
    const char* name;
    const char* operation;
    int answer;
    bool result;
    int labels;
    size_t messages;
  };
  const Case cases[] = {
      {"cancelled dialog", "LlPrintOptionsDialogTitle", plat::report::kCancelled, false, 0, 0},
      {"full page counts as printed", "LlPrint", plat::report::kPageFull, true, 3, 0},
      {"failed start", "LlPrintWithBoxStart", -13, false, 0, 1},
      {"failed label", "LlPrint", -12, false, 1, 1},
      {"output not finished", "LlPrintEnd", -12, false, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEngine engine;
    ReportEngineScope scope(&engine);
    engine.Answer(c.operation, c.answer);
    TestJob job;
    const size_t shown = responder_.MessageLines().size();
    EXPECT_EQ(job.JUV_Standard_Label_Druck("A.lbl", 3, true, true), c.result);
    EXPECT_EQ(static_cast<int>(engine.CallsOf("LlPrint").size()), c.labels);
    EXPECT_EQ(responder_.MessageLines().size() - shown, c.messages);
    EXPECT_EQ(engine.CallsOf("LlPreviewDisplay").size(), c.result ? 1u : 0u);
    EXPECT_EQ(engine.calls().back().operation, "LlJobClose");
  }
}

TEST_F(PrintRunTest, SetDivOptions) {
  struct Case {
    const char* name;
    std::string preview_file, preview_path, main_path, mail, formats;
    std::string preview_in, preview_out, path_member_out;
    std::vector<Args> options;
  };
  const std::string padded = RunsPadded("Liste.lst");
  const Case cases[] = {
      {"nothing set", "", "", "", "", "", "Liste.lst", "Liste.lst", "", {}},
      {"folder without backslash", "", R"(C:\Vorschau)", "", "", "", "Liste.lst", "Liste.lst",
       R"(C:\Vorschau\)", {{"1", "28", R"(C:\Vorschau\Liste)"}}},
      {"padded name loses its padding", "", R"(C:\Vorschau\)", "", "", "", padded, padded,
       R"(C:\Vorschau\)", {{"1", "28", R"(C:\Vorschau\Liste)"}}},
      {"name without dot", "", R"(C:\Vorschau\)", "", "", "", "Liste", "Liste", R"(C:\Vorschau\)",
       {{"1", "28", R"(C:\Vorschau\Liste)"}}},
      {"own preview name", "Rechnung.LL", "", "", "", "", "Liste.lst", "Rechnung.LL", "",
       {{"1", "28", R"(C:\Tonvera\Temp\Rechnung.LL)"},
        {"1", "46", "Rechnung.LL"},
        {"1", "27", "Rechnung.LL"}}},
      {"main window's folder", "", "", R"(D:\Ablage\)", "", "", "Liste.lst", "Liste.lst", "",
       {{"1", "28", R"(D:\Ablage\Liste)"}}},
      {"mail and formats", "", "", "", "kunde@example.org", "PDF;XLS", "Liste.lst", "Liste.lst",
       "", {{"1", "24", "kunde@example.org"}, {"1", "47", "PDF;XLS"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEngine engine;
    ReportEngineScope scope(&engine);
    oMainWindow().cPfadVorschauSpeichern = c.main_path;
    LL_JUV_ALLVER_MODULEINIT();
    TestJob job;
    job.hJob = 1;
    job.c_DR_STD_PreviewDateiName = c.preview_file;
    job.c_DR_STD_PreviewPfad = c.preview_path;
    job.c_DR_STD_EMailAdresse = c.mail;
    job.c_DR_STD_ExportFormats = c.formats;
    std::string preview = c.preview_in;
    job.SetDivOptions(preview);
    LL_JUV_ALLVER_MODULEEXIT();
    EXPECT_EQ(preview, c.preview_out);
    EXPECT_EQ(job.c_DR_STD_PreviewPfad, c.path_member_out);
    std::vector<Args> options;
    for (const auto& call : engine.CallsOf("LlSetOptionString")) options.push_back(call.args);
    EXPECT_EQ(options, c.options);
  }
}

class InitJob : public TestJob, public JuvInitHook {
 public:
  void JUV_Init(std::string_view cModus) override { log.push_back("JUV_Init " + std::string(cModus)); }
};

TEST_F(PrintRunTest, LayoutChoosesAFormAndOpensTheDesigner) {
  struct Case {
    const char* name;
    const char* folder;
    const char* mask;
    int choice;
    bool list;
    bool designer;
    Args messages;
  };
  const Case cases[] = {
      {"list mask", R"(C:\Formulare)", "Kennzeichen_*.lst", 0, true, true, {}},
      {"label in any case", R"(C:\Formulare\)", "Adressen.LbL", 0, false, true, {}},
      {"cancelled", R"(C:\Formulare\)", "Kennzeichen_*.lst", plat::report::kCancelled, true,
       false, {}},
      {"failed", R"( C:\Formulare\ )", "Kennzeichen_*.lst", -10, true, false,
       {"Formularauswahl gescheitert: " + plat::xbase::Str(-10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEngine engine;
    ReportEngineScope scope(&engine);
    engine.Answer("LlSelectFileDlgTitleEx", c.choice);
    engine.SetChosenFile(R"(C:\Formulare\Kennzeichen_Liste.lst)");
    const size_t shown = responder_.MessageLines().size();
    InitJob job;
    job.cFRMPath = c.folder;
    job.cFRM_Maske = c.mask;
    job.Layout();

    EXPECT_EQ(job.log.front(), "JUV_Init DESIGNER");
    const auto choice = engine.CallsOf("LlSelectFileDlgTitleEx");
    ASSERT_EQ(choice.size(), 1u);
    EXPECT_EQ(choice[0].args[0], "1");
    EXPECT_EQ(choice[0].args[1], "Auswahl Formular");
    EXPECT_EQ(choice[0].args[2], std::to_string((c.list ? 2 : 1) + 32768));
    EXPECT_EQ(choice[0].args[3], RunsPadded(std::string(R"(C:\Formulare\)") + c.mask));
    Args options;
    for (const auto& call : engine.CallsOf("LlSetOption")) {
      if (call.args[1] == "20" || call.args[1] == "21") options.push_back(call.args[1]);
    }
    EXPECT_EQ(options, c.list ? (Args{"20", "21"}) : (Args{"21"}));
    EXPECT_EQ(job.Count("DefineVariablen true"), c.designer ? 1 : 0);
    EXPECT_EQ(job.Count("Des_DefineFelder"), c.designer && c.list ? 1 : 0);
    EXPECT_EQ(engine.CallsOf("LlDefineFieldStart").size(), c.designer && c.list ? 1u : 0u);
    const auto designer = engine.CallsOf("LlDefineLayout");
    ASSERT_EQ(designer.size(), c.designer ? 1u : 0u);
    if (c.designer) {
      EXPECT_EQ(designer[0].args, (Args{"1", "Designer", c.list ? "2" : "1",
                                        RunsPadded(R"(C:\Formulare\Kennzeichen_Liste.lst)")}));
    }
    const Args lines = responder_.MessageLines();
    EXPECT_EQ(Args(lines.begin() + shown, lines.end()), c.messages);
    EXPECT_EQ(engine.calls().back().operation, "LlJobClose");
    EXPECT_FALSE(LlLoaded());
  }
}

TEST_F(PrintRunTest, LayoutWithoutInitHookSendsNone) {
  job_.cFRM_Maske = "A.lst";
  engine_.Answer("LlSelectFileDlgTitleEx", plat::report::kCancelled);
  job_.Layout();
  EXPECT_EQ(job_.log, Args{});
}

// The name the engine writes a job's preview under, which the accumulated
// preview then opens: cut at "\" and "/" alike, as the engine cuts it.
TEST(JobPreviewFileTest, NameStaysInThePrinterFolder) {
  struct Case {
    const char* folder;
    std::string name;
    const char* expected;
  };
  const Case cases[] = {
      {R"(C:\P)", RunsPadded("Kennzeichen_Liste.lst"), R"(C:\P\Kennzeichen_Liste.LL)"},
      {R"(C:\P\)", R"(F:\FRM\Liste.LST)", R"(C:\P\Liste.LL)"},
      {R"(C:\P\)", "../Daneben.LL", R"(C:\P\Daneben.LL)"},
      {R"(C:\P\)", "a/b/Sammel.LL", R"(C:\P\Sammel.LL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(JobPreviewFile(c.folder, c.name), c.expected);
  }
}

}  // namespace
}  // namespace juv
