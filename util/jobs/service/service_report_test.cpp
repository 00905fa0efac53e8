// The report files of the service jobs: layout per class, conversion of
// title and lines, the replace question and the program end on refusal.
#include "util/jobs/service/service_report.h"

#include <functional>
#include <memory>

#include "framework/util/conversions.h"
#include "framework/util/file_faults.h"
#include "platform/os/os_status.h"
#include "util/jobs/service/service_test_fixture.h"

namespace juv {
namespace {

const std::string kStamp = "16.12.2026 14:03:22";
const std::string kEnd = std::string(60, '-') + "\r\n- Verarbeitung Ende " + kStamp + " - ";

struct ReportCase {
  std::string name;
  std::function<std::unique_ptr<ServiceReport>()> make;
  std::string file;       // below the sandbox
  std::string title;      // the file's first lines up to the job lines
  std::string ansi_line;  // "Zeile \x84" with ANSI tables
  std::string oem_line;   // the same with OEM tables
  std::string end;        // after the job lines
};

std::vector<ReportCase> Cases() {
  const std::string r60(60, '-');
  const std::string r67(67, '-');
  const std::string copy_title =
      "JUV_UTIL Beteiligungen 5090010 nach 5000232 kopieren " + kStamp + "\r\n" + r60 + "\r\n";
  return {
      {"UTEMP_DUMMY_2_CLASS", [] { return std::make_unique<UTEMP_DUMMY_2_CLASS>(); },
       "C/Temp/ZQ_Beteiligungskorrektur.txt", copy_title, "Zeile \xE4\r\n", "Zeile \xE4\r\n", kEnd},
      {"H_REBT_BETEILVL_CLASS", [] { return std::make_unique<H_REBT_BETEILVL_CLASS>(); },
       "C/Temp/Util_Beteiligungen_Zaehlen.txt",
       "JUV_UTIL Beteiligte mit Werken mehrerer Verlage oder nicht angelegten Abrechnungsdaten " +
           kStamp + "\r\n" + r67 + "\r\n",
       "Zeile \x84\r\n", "Zeile \xE4\r\n", kEnd},
      {"BREL_SMAT_01_BT_KORR_CLASS", [] { return std::make_unique<BREL_SMAT_01_BT_KORR_CLASS>(); },
       "C/Temp/Brel_SMATBT_Check.txt", "Check/Nachtrag SMATBT " + kStamp + "\r\n\r\n",
       "Zeile \x84\r\n", "Zeile \x84\r\n", ""},
      {"UTEMP_DUMMYCLASS", [] { return std::make_unique<UTEMP_DUMMYCLASS>(); },
       "C/Temp/H_DEL_GEMASammelMerker.txt",
       "JUV_UTIL Rücksetzen GEMA-Meldungen vom ab 01.06.2006 01.07.2024 14:03:22\r\n" + r67 +
           "\r\n",
       "Zeile \x84\r\n", "Zeile \xE4\r\n", kEnd},
      {"UTEMP_DUMMY_MAILVERSAND_CLASS",
       [] { return std::make_unique<UTEMP_DUMMY_MAILVERSAND_CLASS>(); },
       "C/Temp/ZQ_Beteiligungskorrektur.txt", copy_title, "Zeile \xE4\r\n", "Zeile \xE4\r\n", kEnd},
  };
}

class ServiceReportTest : public ServiceJobTest {
 protected:
  void Write(ServiceReport& report, const std::vector<std::string>& lines) {
    report.Protokoll("CREATE", "", plat::xbase::Ctod("01.07.2024"));
    for (const std::string& line : lines) report.Protokoll("WRITE", line);
    report.Protokoll("CLOSE");
  }
};

TEST_F(ServiceReportTest, EachClassWritesItsLayoutWithAnsiAndOemTables) {
  for (const ReportCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (const bool ansi : {true, false}) {
      SetCharsetSettings({.lCharset_ANSI = ansi, .cAnsiWaehrung = '\x80'});
      // The second pass replaces the first one's file after asking.
      if (Exists(c.file)) responder_.AnswerKey(13);
      std::unique_ptr<ServiceReport> report = c.make();
      Write(*report, {"Zeile \x84", "Ignoriert"});
      const std::string line = ansi ? c.ansi_line : c.oem_line;
      const std::string second = c.name == "BREL_SMAT_01_BT_KORR_CLASS"
                                     ? "Ignoriert\r\n"
                                     : CONV_BEDINGT_TOANSICP("Ignoriert") + "\r\n";
      EXPECT_EQ(Get(c.file), c.title + line + second + c.end);
      EXPECT_FALSE(report->failed());
      EXPECT_EQ(report->nCSV_Handle >= 0, true);
    }
    std::filesystem::remove(root_ / c.file);
  }
  SetCharsetSettings({.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'});
}

TEST_F(ServiceReportTest, RunWithoutLinesEndsWithTheEndLineAndNoLineBreak) {
  H_REBT_BETEILVL_CLASS report;
  report.Protokoll("CREATE");
  EXPECT_EQ(Get("C/Temp/Util_Beteiligungen_Zaehlen.txt").substr(0, 9), "JUV_UTIL ");
  report.Protokoll("UNBEKANNT", "nichts");
  report.Protokoll("CLOSE");
  const std::string text = Get("C/Temp/Util_Beteiligungen_Zaehlen.txt");
  EXPECT_TRUE(text.ends_with("\r\n" + kEnd)) << text;
  EXPECT_EQ(text.find("nichts"), std::string::npos);
  EXPECT_TRUE(responder_.shown().empty()) << "no question without an old file";
}

TEST_F(ServiceReportTest, RefusedReplaceEndsTheProgramAndKeepsTheOldFile) {
  Put("C/Temp/H_DEL_GEMASammelMerker.txt", "alt");
  for (const int answer : {27, 0}) {
    responder_.AnswerKey(answer);
    UTEMP_DUMMYCLASS report;
    EXPECT_GT(Ending([&] { report.Protokoll("CREATE", "", plat::os::Today()); }), 0);
    EXPECT_EQ(Get("C/Temp/H_DEL_GEMASammelMerker.txt"), "alt");
    EXPECT_EQ(LastMeldung().front(), "Achtung!");
  }
}

TEST_F(ServiceReportTest, FailedDeleteAsksTheReplaceQuestionAgain) {
  const std::string name = R"(C:\Temp\Util_Beteiligungen_Zaehlen.txt)";
  Put("C/Temp/Util_Beteiligungen_Zaehlen.txt", "alt");
  FileFaultScope faults;
  faults.Fail(FileOp::kDelete, name, plat::os::kAccessDenied, 1);
  responder_.AnswerKey(13);  // "Achtung!": replace
  responder_.AnswerKey(27);  // the delete's own retry: "Ignorieren"
  responder_.AnswerKey(13);  // "Neuer Löschversuch?"
  responder_.AnswerKey(13);  // "Achtung!" again
  H_REBT_BETEILVL_CLASS report;
  report.Protokoll("CREATE");
  report.Protokoll("CLOSE");
  EXPECT_EQ(FirstLines(),
            (std::vector<std::string>{"Achtung!", "Fehler beim Löschen der Datei:",
                                      "Datei konnte nicht gelöscht werden:", "Achtung!"}));
  EXPECT_TRUE(Get("C/Temp/Util_Beteiligungen_Zaehlen.txt").starts_with("JUV_UTIL "));
}

TEST_F(ServiceReportTest, FileThatCannotBeMadeEndsTheProgram) {
  FileFaultScope faults;
  faults.Fail(FileOp::kCreate, R"(C:\Temp\H_DEL_GEMASammelMerker.txt)", plat::os::kAccessDenied);
  responder_.AnswerKey(13);
  UTEMP_DUMMYCLASS report;
  EXPECT_GT(Ending([&] { report.Protokoll("CREATE", "", plat::os::Today()); }), 0);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{
                "Fehler bei Dateianlage!", R"(Datei: C:\Temp\H_DEL_GEMASammelMerker.txt)",
                "Fehler: 5", "Keine Zugriffsrechte!", "Programm bricht ab - Service anfordern!"}));
  EXPECT_FALSE(Exists("C/Temp/H_DEL_GEMASammelMerker.txt"));
}

TEST_F(ServiceReportTest, LinkAtTheReportNameIsRefused) {
  Put("elsewhere.txt", "fremd");
  std::filesystem::create_symlink(root_ / "elsewhere.txt",
                                  root_ / "C/Temp/Util_Beteiligungen_Zaehlen.txt");
  responder_.AnswerKey(13);  // "Fehler bei Dateianlage!"
  H_REBT_BETEILVL_CLASS report;
  EXPECT_GT(Ending([&] { report.Protokoll("CREATE"); }), 0);
  EXPECT_EQ(LastMeldung().front(), "Fehler bei Dateianlage!");
  EXPECT_EQ(Get("elsewhere.txt"), "fremd");
}

}  // namespace
}  // namespace juv
