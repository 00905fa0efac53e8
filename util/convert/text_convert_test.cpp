// The table-to-text export and the text-to-table import, one against the
// other: a round trip through the text files gives the same tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>

#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/left_out.h"
#include "framework/util/file_faults.h"
#include "platform/gui/runtime.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"
#include "platform/table/table_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_test_driver.h"
#include "util/convert/convert_test_fixture.h"
#include "util/convert/converter_window.h"
#include "util/convert/testing/hostile_journals.h"
#include "util/convert/text_export.h"
#include "util/convert/text_import.h"

namespace juv::convert {
namespace {

using plat::Date;
using plat::Value;

constexpr char kTextConvertDaten[] = R"(F:\ALLGEM\DATEN\)";
constexpr char kExportDaten[] = R"(C:\Tonvera\_TXT_Export_\ALLGEM\DATEN\)";

class TextConvertTest : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    SetTableRegistry({{"STEXTE", 1, kTextConvertDaten}, {"WERTE", 0, kTextConvertDaten}});
    MakeTable(
        std::string(kTextConvertDaten) + "STEXTE.DBF",
        {{"ART", 'C', 3, 0}, {"KZ", 'C', 10, 0}, {"BEZ", 'C', 40, 0}, {"NOTIZ", 'M', 10, 0}},
        {{Value("VAA"), Value("01"), Value("Auftrag  "), Value::MakeMemo("Zeile 1\r\nZeile 2")},
         {Value("VAA"), Value("02"), Value("Gutschrift"), Value::MakeMemo("")},
         {Value("LND"), Value("D"), Value("Deutschland"), Value::MakeMemo("kurz")},
         {Value("LND"), Value("A"), Value("Österreich"), Value::MakeMemo("a\rb\nc")}});
    MarkDeleted(std::string(kTextConvertDaten) + "STEXTE.DBF", 2);
    MakeNtx(std::string(kTextConvertDaten) + "STEXTE.DBF",
            std::string(kTextConvertDaten) + "STEXTEK1.NTX", "ART+KZ");
    MakeTable(std::string(kTextConvertDaten) + "WERTE.DBF",
              {{"BETRAG", 'N', 12, 2},
               {"GENAU", 'N', 15, 5},
               {"LEER", 'D', 8, 0},
               {"DATUM", 'D', 8, 0},
               {"OK", 'L', 1, 0},
               {"KFZ", 'C', 3, 0},
               {"TEXT", 'C', 30, 0}},
              {{Value(-1234567.89), Value(-98765.43210), Value(Date()),
                Value(Date::FromYmd(2026, 12, 16)), Value(true), Value("D  "),
                Value("a]juv[b]umbruch:CR/LF[c")},
               {Value(0.0), Value(-0.00001), Value(Date()), Value(Date::FromYmd(1999, 1, 2)),
                Value(false), Value(" A "), Value("")}});
  }

  void MarkDeleted(const std::string& dbf, plat::table::RecNo recno) {
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(dbf);
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(recno).ok());
    ASSERT_TRUE((*area)->Delete().ok());
    ASSERT_TRUE((*area)->Close().ok());
  }

  bool Export(const std::string& table, CodePage option = CodePage::kNone) {
    ConvertState state;
    return ExportTable(table, 1, {.code_page = option}, state, display_);
  }
  bool Import(const std::string& table, CodePage option = CodePage::kNone) {
    ConvertState state;
    return static_cast<bool>(ImportTable(table, 1, {.code_page = option}, state, display_));
  }
  // Moves the data folder away, so that the import builds into an empty one.
  void EmptyDataFolder() {
    std::filesystem::rename(root_ / "F" / "ALLGEM" / "DATEN", root_ / "F" / "ALLGEM" / "ALT");
    std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "DATEN");
  }
  // Nothing of `table` in the data folder, under its own or a temporary name.
  void ExpectNothingOf(const std::string& table) {
    for (const std::string& name : Names(kTextConvertDaten)) {
      EXPECT_NE(name.rfind(table, 0), 0u) << name;
      EXPECT_NE(name.rfind("~KV_", 0), 0u) << name;
    }
  }

  // The converter form `variant` run through the job-test driver as menu
  // job `name`, with `script` as its answers; the driver's exit status.
  int RunConverterJob(ConverterVariant variant, const std::string& name, const std::string& script,
                      bool unattended = false) {
    Write(R"(C:\TEMP\)" + name + ".answers", script);
    JobTestOptions options;
    options.root = (root_ / "F").string();
    options.work = root_.string();
    options.answers = Host(R"(C:\TEMP\)" + name + ".answers");
    options.protocol = Host(R"(C:\TEMP\)" + name + ".protocol");
    options.job = name;
    options.unattended = unattended;
    return RunJobTest(options, [variant](JobTestSession& session) {
      PublicVars().Tonvera = "F:";
      const std::string row = TextsOf(variant).row;
      (void)RegisterWindow(row, {});
      const std::vector<const void*> before = OpenWindowObjects();
      if (ConverterGate(variant)) {
        ConverterForm* form = ConverterMake(variant);
        (void)SetWindowObject(row, static_cast<const void*>(static_cast<plat::gui::Dialog*>(form)));
        session.DriveForms(before);
        (void)SetWindowObject(row, nullptr);
        form->Destroy();
        delete form;
      }
      return JobStart::kRan;
    });
  }

  ConvertDisplay display_{
      .set = [this](int value, const std::string& text) { values_[value] = text; }};
  std::map<int, std::string> values_;
};

TEST_F(TextConvertTest, ExportWritesTheGoldenFiles) {
  ASSERT_TRUE(Export("WERTE"));
  ASSERT_TRUE(Export("STEXTE"));
  EXPECT_EQ(Read(std::string(kExportDaten) + "STEXTE.TXT"), Golden("STEXTE.TXT"));
  EXPECT_EQ(Read(std::string(kExportDaten) + "WERTE.TXT"), Golden("WERTE.TXT"));
  // The files hold whole tables: for the owner only.
  const auto perms =
      std::filesystem::status(Host(std::string(kExportDaten) + "STEXTE.TXT")).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  EXPECT_EQ(values_[4], R"(f:\allgem\daten\stexte.dbf)");
  EXPECT_EQ(values_[5], "4");
  EXPECT_EQ(values_[6], "4");
  // Nothing is left beside the files.
  EXPECT_EQ(Names(kExportDaten), (std::vector<std::string>{"STEXTE.TXT", "WERTE.TXT"}));
}

TEST_F(TextConvertTest, AFailedExportKeepsTheOldFile) {
  Write(std::string(kExportDaten) + "STEXTE.TXT", "alt\r\n");
  plat::os::FailNthWriteForTest(1);
  responder_.AnswerKey(13);
  const bool ok = Export("STEXTE");
  plat::os::FailNthWriteForTest(0);
  EXPECT_FALSE(ok);
  // A full drive: the number with its reason in words, as every file is named.
  const std::vector<std::string> box = responder_.shown().back().lines;
  ASSERT_EQ(box.size(), 4u);
  EXPECT_EQ(box[0], "Fehler beim Schreiben der Datei:");
  EXPECT_EQ(box[2], "Fehler: 112");
  EXPECT_EQ(box[3], "Der Datenträger ist voll!");
  EXPECT_EQ(Read(std::string(kExportDaten) + "STEXTE.TXT"), "alt\r\n");
  EXPECT_EQ(Names(kExportDaten), std::vector<std::string>{"STEXTE.TXT"});
  // The next export replaces it.
  ASSERT_TRUE(Export("STEXTE"));
  EXPECT_EQ(Read(std::string(kExportDaten) + "STEXTE.TXT"), Golden("STEXTE.TXT"));
}

TEST_F(TextConvertTest, RoundTripGivesTheSameTables) {
  ASSERT_TRUE(Export("STEXTE"));
  ASSERT_TRUE(Export("WERTE"));
  const std::string stexte = Dump(std::string(kTextConvertDaten) + "STEXTE.DBF",
                                  {std::string(kTextConvertDaten) + "STEXTEK1.NTX"});
  // Separator and marker inside a value come back in upper case.
  std::string werte = Dump(std::string(kTextConvertDaten) + "WERTE.DBF");
  werte = plat::xbase::StrTran(werte, "]juv[", "]JUV[");
  werte = plat::xbase::StrTran(werte, "]umbruch:CR/LF[", "]UMBRUCH:CR/LF[");
  EmptyDataFolder();
  ASSERT_TRUE(Import("STEXTE"));
  ASSERT_TRUE(Import("WERTE"));
  EXPECT_EQ(Dump(std::string(kTextConvertDaten) + "STEXTE.DBF",
                 {std::string(kTextConvertDaten) + "STEXTEK1.NTX"}),
            stexte);
  EXPECT_EQ(Dump(std::string(kTextConvertDaten) + "WERTE.DBF"), werte);
  EXPECT_EQ(Names(kTextConvertDaten),
            (std::vector<std::string>{"STEXTE.DBF", "STEXTE.DBT", "STEXTEK1.NTX", "WERTE.DBF"}));
  // Every record is found through the rebuilt index.
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(std::string(kTextConvertDaten) + "STEXTE.DBF");
  options.indexes = {plat::os::HostPath(std::string(kTextConvertDaten) + "STEXTEK1.NTX")};
  auto area = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(area.ok());
  EXPECT_EQ((*area)->KeyExpression(), "ART+KZ");
  for (const char* key : {"VAA01", "VAA02", "LNDD", "LNDA"}) {
    plat::Result<bool> found = (*area)->Seek(Value(key));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found) << key;
  }
}

// The converter form run through the job-test driver: the service gate,
// "Start" pressed, the end message; the export (ANSI tables: "-> OEM  " set
// by default) and then the import into an empty data folder, back to ANSI.
TEST_F(TextConvertTest, RoundTripThroughTheJobTestDriver) {
  plat::gui::EnsureApplication();
  oMainWindow().lSuperUser = true;  // the service key comes without its prompt
  const std::string stexte = Dump(std::string(kTextConvertDaten) + "STEXTE.DBF",
                                  {std::string(kTextConvertDaten) + "STEXTEK1.NTX"});
  const auto run = [&](ConverterVariant variant, const std::string& name,
                       const std::string& boxes) {
    return RunConverterJob(
        variant, name, "277\n" + boxes + "press Start\nexpect \"Konvertierung beendet.\"\n13\n");
  };
  ASSERT_EQ(run(ConverterVariant::kExport, "Win_DBF_to_TXT", ""), kJobTestDone)
      << Read(R"(C:\TEMP\Win_DBF_to_TXT.protocol)");
  // Ö (1252 0xD6) is 0x99 in OEM 858.
  EXPECT_EQ(Read(std::string(kExportDaten) + "STEXTE.TXT"),
            plat::xbase::StrTran(Golden("STEXTE.TXT"), "\xD6", "\x99"));
  EXPECT_EQ(Read(std::string(kExportDaten) + "WERTE.TXT"), Golden("WERTE.TXT"));
  EmptyDataFolder();
  // The import proposes the conversion back: nothing to tick.
  ASSERT_EQ(run(ConverterVariant::kImport, "Win_TXT_to_DBF", ""), kJobTestDone)
      << Read(R"(C:\TEMP\Win_TXT_to_DBF.protocol)");
  EXPECT_EQ(Dump(std::string(kTextConvertDaten) + "STEXTE.DBF",
                 {std::string(kTextConvertDaten) + "STEXTEK1.NTX"}),
            stexte);
}

// The format carries less than a table holds. What it cannot carry is
// listed in the run's log and counted in its end message; every other value
// comes back byte for byte through the windows' default code pages.
TEST_F(TextConvertTest, RoundTripNamesEveryValueItChanges) {
  const std::string dbf = std::string(kTextConvertDaten) + "TITEL.DBF";
  SetTableRegistry({{"TITEL", 1, kTextConvertDaten}});
  const std::vector<plat::table::FieldDescriptor> layout = {
      {"TITEL", 'C', 30, 0}, {"NAME2", 'C', 20, 0}, {"KFZ", 'C', 3, 0},  {"DATUM", 'D', 8, 0},
      {"OK", 'L', 1, 0},     {"NOTIZ", 'M', 10, 0}, {"MENGE", 'N', 8, 2}};
  MakeTable(dbf, layout,
            {{Value("Konzert \x96 live"), Value("Straße"), Value(" A "),
              Value(Date::FromYmd(2026, 12, 16)), Value(true),
              Value::MakeMemo("Zeile 1\r\nZeile 2"), Value(12.5)},
             {Value("Österreich"), Value("  eingerückt"), Value("D  "), Value(Date()), Value(false),
              Value::MakeMemo("\x84Zitat\x93 und \x91so\x92"), Value(-3.0)},
             // MENGE left empty: blank, and blank again after the trip
             {Value("ohne Zahl"), Value("Müller"), Value("KFZ"), Value(Date::FromYmd(1999, 1, 2)),
              Value(true), Value::MakeMemo("")}});
  MakeNtx(dbf, std::string(kTextConvertDaten) + "TITELK1.NTX", "UPPER(TITEL)");

  const std::string kShownLog = plat::os::ShownPath(R"(C:\Tonvera\_TXT_Export_\__TXT_Export.LOG)");
  ConvertState state;
  responder_.AnswerKey(13);  // the end message
  // ANSI tables: the export window's default is "-> OEM  ".
  const RunCounts counts = RunExport(state, display_, CodePage::kToOem);
  EXPECT_EQ(counts.converted, 1);
  EXPECT_EQ(responder_.shown().back().lines,
            (std::vector<std::string>{"Konvertierung beendet.", "Dateien konvertiert: 1",
                                      "Fehler: 0", "Werte nicht unverändert exportiert: 3",
                                      "Davon ausgelassen: 0",
                                      "Protokoll: " + kShownLog}));
  EXPECT_EQ(Read(R"(C:\Tonvera\_TXT_Export_\__TXT_Export.LOG)"),
            "Tabelle\tSatz\tFeld\tAbweichung\r\n"
            "TITEL\t1\tTITEL\tZeichen fehlt in der Ziel-Codepage\r\n"
            "TITEL\t2\tNAME2\tLeerzeichen am Anfang/Ende entfällt\r\n"
            "TITEL\t2\tNOTIZ\tZeichen fehlt in der Ziel-Codepage\r\n"
            "TITEL\tgesamt\tNAME2\t1\r\n"
            "TITEL\tgesamt\tNOTIZ\t1\r\n"
            "TITEL\tgesamt\tTITEL\t1\r\n"
            "Werte nicht unverändert exportiert: 3\r\n");
  EXPECT_EQ(Names(kExportRoot), (std::vector<std::string>{"ALLGEM", "__TXT_Export.LOG"}));

  std::filesystem::rename(root_ / "F" / "ALLGEM" / "DATEN", root_ / "F" / "ALLGEM" / "ALT");
  std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "DATEN");
  ASSERT_TRUE(Import("TITEL", CodePage::kToAnsi));

  // Field by field: exactly the three listed values differ.
  const auto open = [](const std::string& path) {
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(path);
    return plat::table::WorkArea::Open(options);
  };
  auto before = open(R"(F:\ALLGEM\ALT\TITEL.DBF)");
  auto after = open(dbf);
  ASSERT_TRUE(before.ok());
  ASSERT_TRUE(after.ok());
  ASSERT_EQ((*after)->RecordCount().value(), 3u);
  const std::set<std::pair<int, std::string>> changed = {
      {1, "TITEL"}, {2, "NAME2"}, {2, "NOTIZ"}};
  for (int r = 1; r <= 3; ++r) {
    ASSERT_TRUE((*before)->Goto(r).ok());
    ASSERT_TRUE((*after)->Goto(r).ok());
    for (int f = 1; f <= static_cast<int>(layout.size()); ++f) {
      const std::string& name = layout[static_cast<size_t>(f) - 1].name;
      SCOPED_TRACE(std::to_string(r) + " " + name);
      const std::string old_value = name == "NOTIZ" ? (*before)->Get(f).value().AsString()
                                                    : std::string((*before)->FieldBytes(f));
      const std::string new_value = name == "NOTIZ" ? (*after)->Get(f).value().AsString()
                                                    : std::string((*after)->FieldBytes(f));
      if (changed.count({r, name}) != 0) {
        EXPECT_NE(new_value, old_value);
      } else {
        EXPECT_EQ(new_value, old_value);
      }
    }
  }
  EXPECT_EQ((*after)->FieldBytes(7), "        ");
  ASSERT_TRUE((*after)->Goto(1).ok());
  EXPECT_EQ((*after)->Get(1).value().AsString().substr(0, 14), "Konzert - live");
}

// A number's value is its digits: they go into the file as they stand and
// come back byte for byte, 20 digits and more decimals than the field says
// included. Bytes that are no number (overflow stars as other xBase
// programs write them, "nan", "1e99", blanks or a comma inside) are exported
// empty and named, so that the import takes the table: blank then.
TEST_F(TextConvertTest, NumberFieldsWithoutANumberComeBackBlankAndAreNamed) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view stored;  // the field's 10 bytes
    const char* written;      // its item in the text file
    const char* back;         // the field's bytes after the import
    const char* reason;       // in the export log, "" for none
  };
  const char* const kNoNumber = "keine Zahl, wird leer";
  const char* const kOther = "Zahl anders gespeichert";
  const char* const kBlank = "          ";
  const Case kCases[] = {
      {"   1234.50", "1234.50", "   1234.50", ""},
      {"-999999.99", "-999999.99", "-999999.99", ""},
      {"          ", "", kBlank, ""},
      {"9999999999", "9999999999", "9999999999", ""},  // wider than the field says
      {"99999999.9", "99999999.9", "99999999.9", ""},
      {"1.23456789", "1.23456789", "1.23456789", ""},  // more decimals than it says
      {"      +5.5", "+5.5", "      +5.5", ""},
      {"       -.5", "-.5", "       -.5", ""},
      {"**********", "", kBlank, kNoNumber},
      {"     *****", "", kBlank, kNoNumber},
      {"       nan", "", kBlank, kNoNumber},
      {"      -nan", "", kBlank, kNoNumber},
      {"       inf", "", kBlank, kNoNumber},
      {"      1e99", "", kBlank, kNoNumber},
      {"     -1e99", "", kBlank, kNoNumber},
      {"     1 2.5", "", kBlank, kNoNumber},  // blank inside
      {"     12,50", "", kBlank, kNoNumber},
      {"     1.5e2", "", kBlank, kNoNumber},
      {"      0x1F", "", kBlank, kNoNumber},
      {"       abc", "", kBlank, kNoNumber},
      {"\0\0\0\0\0\0\0\0\0\0"sv, "", kBlank, kNoNumber},
      {"  12.5    ", "12.5", "      12.5", kOther},
      {"    5.0000", "5.0000", "      5.00", kOther},
  };
  const std::string dbf = std::string(kTextConvertDaten) + "ZAHLEN.DBF";
  SetTableRegistry({{"ZAHLEN", 0, kTextConvertDaten}});
  std::vector<std::vector<Value>> rows;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    rows.push_back({Value(std::to_string(i + 1)), Value(0.0)});
  }
  MakeTable(dbf, {{"NR", 'C', 3, 0}, {"EKPREIS", 'N', 10, 2}}, rows);
  {
    // The bytes as another program left them: EKPREIS follows the deleted
    // mark and NR.
    std::fstream file(plat::os::HostPath(dbf), std::ios::in | std::ios::out | std::ios::binary);
    unsigned char head[12] = {};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    const size_t header = head[8] | static_cast<size_t>(head[9]) << 8;
    const size_t length = head[10] | static_cast<size_t>(head[11]) << 8;
    for (size_t i = 0; i < std::size(kCases); ++i) {
      ASSERT_EQ(kCases[i].stored.size(), 10u);
      file.seekp(static_cast<std::streamoff>(header + i * length + 1 + 3));
      file.write(kCases[i].stored.data(), 10);
    }
    ASSERT_TRUE(file.good());
  }

  ConvertState state;
  responder_.AnswerKey(13);  // the end message
  const RunCounts counts = RunExport(state, display_, CodePage::kToOem);
  EXPECT_EQ(counts.converted, 1);
  std::string log = "Tabelle\tSatz\tFeld\tAbweichung\r\n";
  int named = 0;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    if (*kCases[i].reason == '\0') continue;
    log += "ZAHLEN\t" + std::to_string(i + 1) + "\tEKPREIS\t" + kCases[i].reason + "\r\n";
    ++named;
  }
  log += "ZAHLEN\tgesamt\tEKPREIS\t" + std::to_string(named) + "\r\n";
  log += "Werte nicht unverändert exportiert: " + std::to_string(named) + "\r\n";
  EXPECT_EQ(Read(R"(C:\Tonvera\_TXT_Export_\__TXT_Export.LOG)"), log);
  const std::string text = Read(std::string(kExportDaten) + "ZAHLEN.TXT");
  std::vector<std::string> lines = SplitItems(text, "\r\n");
  const auto end = std::find(lines.begin(), lines.end(), std::string(kEndeTag));
  ASSERT_NE(end, lines.end());
  lines.erase(lines.begin(), end + 1);
  ASSERT_EQ(lines.size(), std::size(kCases));

  EmptyDataFolder();
  ASSERT_TRUE(Import("ZAHLEN", CodePage::kToAnsi));
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(dbf);
  auto after = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(after.ok());
  ASSERT_EQ((*after)->RecordCount().value(), std::size(kCases));
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(">" + std::string(kCases[i].stored) + "<");
    const std::vector<std::string> items = SplitItems(lines[i]);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1], kCases[i].written);
    ASSERT_TRUE((*after)->Goto(static_cast<uint32_t>(i) + 1).ok());
    EXPECT_EQ((*after)->FieldBytes(2), kCases[i].back);
  }
  (void)(*after)->Close();
}

// A log that cannot be written is said, not taken for an empty one.
TEST_F(TextConvertTest, AnUnwritableLogIsReported) {
  SetTableRegistry({{"WERTE", 0, kTextConvertDaten}});
  FileFaultScope faults;
  faults.Fail(FileOp::kCreate, R"(C:\Tonvera\_TXT_Export_\~KV___TXT_Export.LOG)",
              plat::os::kAccessDenied);
  ConvertState state;
  responder_.AnswerKey(13);  // the log's error
  responder_.AnswerKey(13);  // the end message
  const RunCounts counts = RunExport(state, display_, CodePage::kToOem);
  EXPECT_EQ(counts.converted, 1);
  std::vector<std::string> error;
  for (const TestResponder::Shown& box : responder_.shown()) {
    if (!box.lines.empty() && box.lines[0] == "Fehler beim Schreiben der Datei:") error = box.lines;
  }
  ASSERT_GE(error.size(), 2u);
  EXPECT_EQ(error[1], plat::os::ShownPath(R"(C:\Tonvera\_TXT_Export_\__TXT_Export.LOG)"));
  EXPECT_EQ(responder_.shown().back().lines.back(),
            "Protokoll nicht geschrieben: " +
                plat::os::ShownPath(R"(C:\Tonvera\_TXT_Export_\__TXT_Export.LOG)"));
  EXPECT_FALSE(Exists(R"(C:\Tonvera\_TXT_Export_\__TXT_Export.LOG)"));
  EXPECT_TRUE(Exists(std::string(kExportDaten) + "WERTE.TXT"));
}

// A memo whose length runs past its file is damage of that one value: the
// export leaves it out, names it and counts it as data left out, so the run
// does not end as a clean one; the rest of the table is written.
// A table whose DBF stands in two spellings, neither the registered one,
// is never read from a guess: not exported, named, both files as they were.
TEST_F(TextConvertTest, ATableFileInTwoSpellingsNeitherItsOwnIsNotExportedAndNamed) {
  const std::filesystem::path folder = Host(kTextConvertDaten);
  std::filesystem::copy_file(folder / "STEXTE.DBF", folder / "stEXTE.dbf");
  std::filesystem::rename(folder / "STEXTE.DBF", folder / "Stexte.DBF");
  const std::string one = Read(std::string(kTextConvertDaten) + "Stexte.DBF");
  responder_.AnswerKey(13);
  EXPECT_FALSE(Export("STEXTE"));
  ASSERT_FALSE(responder_.shown().empty());
  const std::vector<std::string> lines = responder_.shown().back().lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Tabelle nicht als Text übertragbar: STEXTE");
  EXPECT_EQ(lines[1],
            "Tabelle nicht eindeutig: Stexte.DBF, stEXTE.dbf (keine heißt wie STEXTE.DBF)");
  EXPECT_FALSE(Exists(std::string(kExportDaten) + "STEXTE.TXT"));
  EXPECT_EQ(Read(std::string(kTextConvertDaten) + "stEXTE.dbf"), one);
}

TEST_F(TextConvertTest, AMemoPastItsFileIsLeftOutAndNamed) {
  const std::string dbf = std::string(kTextConvertDaten) + "NOTIZEN.DBF";
  SetTableRegistry({{"NOTIZEN", 0, kTextConvertDaten}});
  MakeTable(dbf, {{"KZ", 'C', 2, 0}, {"NOTIZ", 'M', 10, 0}},
            {{Value("01"), Value::MakeMemo("gut")}, {Value("02"), Value::MakeMemo("kaputt")}},
            plat::table::TableEngine::kFoxCdx);
  oMainWindow().lADS_Datenbank = true;  // FPT memos come with the server's CDX tables
  oMainWindow().cADS_TableType = "CDX";
  const std::string fpt = std::string(kTextConvertDaten) + "NOTIZEN.FPT";
  std::string memo = Read(fpt);
  const size_t at = memo.find("kaputt");
  ASSERT_NE(at, std::string::npos);
  memo.replace(at - 4, 4, "\x7F\xFF\xFF\xFF");  // its length runs past the end
  Write(fpt, memo);
  ForgetLeftOut();
  ConvertState state;
  responder_.AnswerKey(13);  // the end message
  const RunCounts counts = RunExport(state, display_, CodePage::kNone);
  EXPECT_EQ(counts.converted, 1);
  EXPECT_EQ(Read(R"(C:\Tonvera\_TXT_Export_\__TXT_Export.LOG)"),
            "Tabelle\tSatz\tFeld\tAbweichung\r\n"
            "NOTIZEN\t2\tNOTIZ\tMemo außerhalb der Memodatei, Wert entfällt\r\n"
            "NOTIZEN\tgesamt\tNOTIZ\t1\r\n"
            "Werte nicht unverändert exportiert: 1\r\n");
  const LeftOutNote left_out = LeftOutSoFar();
  EXPECT_EQ(left_out.count, 1);
  EXPECT_EQ(left_out.reasons, std::vector<std::string>{"Werte ausgelassen: NOTIZEN"});
  const std::string text = Read(std::string(kExportDaten) + "NOTIZEN.TXT");
  EXPECT_NE(text.find("01]juv[gut]juv[[AKTIV]\r\n02]juv[]juv[[AKTIV]\r\n"), std::string::npos)
      << text;
}

// Bytes of a table the text file cannot carry as stored that are no value:
// a name in lower case (the table layer gives it in upper case), a deletion
// byte other than blank and "*" (it comes back live), a header count past
// the records the file holds (the missing ones are left out). Each is
// named and counted; a KFZ field's leading blanks, which the file keeps,
// are not.
TEST_F(TextConvertTest, BytesNoValueHoldsAreNamed) {
  const std::string dbf = std::string(kTextConvertDaten) + "FREMD.DBF";
  SetTableRegistry({{"FREMD", 0, kTextConvertDaten}});
  MakeTable(dbf, {{"KZ", 'C', 2, 0}, {"KFZ", 'C', 4, 0}},
            {{Value("01"), Value(" AB")}, {Value("02"), Value("CD")}, {Value("03"), Value("EF")}},
            plat::table::TableEngine::kDbfNtx);
  std::string bytes = Read(dbf);
  const size_t header_length =
      static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const size_t record_length = static_cast<unsigned char>(bytes[10]);
  bytes.replace(32, 2, "kz");                          // the name as another program wrote it
  bytes[header_length + record_length] = 'D';          // record 2
  bytes[4] = 5;                                        // three records and half of one there
  bytes.resize(header_length + 3 * record_length);
  bytes += std::string(record_length / 2, ' ');
  Write(dbf, bytes);
  ForgetLeftOut();
  ConvertState state;
  responder_.AnswerKey(13);  // the end message
  const RunCounts counts = RunExport(state, display_, CodePage::kNone);
  EXPECT_EQ(counts.converted, 1);
  EXPECT_EQ(Read(R"(C:\Tonvera\_TXT_Export_\__TXT_Export.LOG)"),
            "Tabelle\tSatz\tFeld\tAbweichung\r\n"
            "FREMD\tKopf\tKZ\tName in der Datei kz, wird groß geschrieben\r\n"
            "FREMD\tKopf\tSatzzahl\tDateikopf nennt 5 Sätze, die Datei hält 3 und " +
                std::to_string(record_length / 2) + " Bytes, fehlende Sätze entfallen\r\n"
            "FREMD\t2\tLöschkennzeichen\tfremdes Byte 0x44, wird aktiv\r\n"
            "FREMD\tgesamt\tKZ\t1\r\n"
            "FREMD\tgesamt\tLöschkennzeichen\t1\r\n"
            "FREMD\tgesamt\tSatzzahl\t1\r\n"
            "Werte nicht unverändert exportiert: 3\r\n");
  EXPECT_EQ(LeftOutSoFar().reasons, std::vector<std::string>{"Werte ausgelassen: FREMD"});
}

// Files the export wrote and its own import refused: a float field, two
// names that differ in case only, a name with an umlaut sent through the
// OEM conversion, wide numbers. Each now comes back; the twin gets a name
// of its own, named in the log, and a memo holding 0x1A, which the DBT the
// import builds cannot hold, is left out, named and noted as left out.
TEST_F(TextConvertTest, TheImportReadsWhatTheExportWrites) {
  const std::string dbf = std::string(kTextConvertDaten) + "BREIT.DBF";
  SetTableRegistry({{"BREIT", 0, kTextConvertDaten}});
  MakeTable(dbf,
            {{"PSEUDO", 'C', 5, 0},
             {"PSEUDX", 'C', 5, 0},
             {"GRÖSSE", 'F', 20, 4},
             {"ZAHL", 'N', 19, 0},
             {"NOTIZ", 'M', 4, 0}},
            {{Value("a"), Value("b"), Value(0.0), Value(0.0), Value::MakeMemo("vor\x1A"
                                                                             "nach")},
             {Value("c"), Value("d"), Value(0.0), Value(0.0), Value::MakeMemo("gut")}},
            plat::table::TableEngine::kFoxCdx);
  oMainWindow().lADS_Datenbank = true;  // FPT memos come with the server's CDX tables
  oMainWindow().cADS_TableType = "CDX";
  {
    // The second name in lower case, as other programs may write it, and
    // numbers no double holds.
    std::string bytes = Read(dbf);
    bytes.replace(32 + 32, 6, "pseudo");
    const size_t header = static_cast<unsigned char>(bytes[8]) |
                          static_cast<size_t>(static_cast<unsigned char>(bytes[9])) << 8;
    const size_t length = static_cast<unsigned char>(bytes[10]) |
                          static_cast<size_t>(static_cast<unsigned char>(bytes[11])) << 8;
    bytes.replace(header + 1 + 5 + 5, 20, "999999999999999.9999");
    bytes.replace(header + 1 + 5 + 5 + 20, 19, "9223372036854775807");
    bytes.replace(header + length + 1 + 5 + 5, 20, " 12345678901234.5678");
    bytes.replace(header + length + 1 + 5 + 5 + 20, 19, " 999999999999999999");
    Write(dbf, bytes);
  }
  ForgetLeftOut();
  ConvertState state;
  responder_.AnswerKey(13);  // the end message
  const RunCounts counts = RunExport(state, display_, CodePage::kToOem);
  EXPECT_EQ(counts.converted, 1);
  EXPECT_EQ(counts.failed, 0);
  EXPECT_EQ(Read(R"(C:\Tonvera\_TXT_Export_\__TXT_Export.LOG)"),
            "Tabelle\tSatz\tFeld\tAbweichung\r\n"
            "BREIT\tKopf\tPSEUDO\tFeldname doppelt, wird PSEUDO_2\r\n"
            "BREIT\t1\tNOTIZ\tMemo enthält das Dateiende-Zeichen 0x1A, Wert entfällt\r\n"
            "BREIT\tgesamt\tNOTIZ\t1\r\n"
            "BREIT\tgesamt\tPSEUDO\t1\r\n"
            "Werte nicht unverändert exportiert: 2\r\n");
  EXPECT_EQ(LeftOutSoFar().count, 1);  // the memo; a renamed field is named only

  EmptyDataFolder();
  oMainWindow().lADS_Datenbank = false;
  ForgetLeftOut();
  ASSERT_TRUE(Import("BREIT", CodePage::kToAnsi)) << ::testing::PrintToString(responder_.MessageLines());
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(dbf);
  auto after = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(after.ok());
  const auto& fields = (*after)->header().fields;
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[1].name, "PSEUDO_2");
  EXPECT_EQ(fields[2].name, "GRÖSSE");
  EXPECT_EQ(fields[2].type, 'F');
  ASSERT_TRUE((*after)->Goto(1).ok());
  EXPECT_EQ((*after)->FieldBytes(3), "999999999999999.9999");
  EXPECT_EQ((*after)->FieldBytes(4), "9223372036854775807");
  EXPECT_EQ((*after)->Get(5).value().AsString(), "");
  ASSERT_TRUE((*after)->Goto(2).ok());
  EXPECT_EQ((*after)->FieldBytes(2), "d    ");
  EXPECT_EQ((*after)->FieldBytes(3), " 12345678901234.5678");
  EXPECT_EQ((*after)->FieldBytes(4), " 999999999999999999");
  EXPECT_EQ((*after)->Get(5).value().AsString(), "gut");
  EXPECT_EQ(LeftOutSoFar().count, 0);
}

// Record 2's key cannot be made ("XX" asks for a text past what a key may
// hold); the others can.
constexpr char kUnkeyable[] = "PADR(KZ,IIF(KZ=\"XX\",70000,10))";
constexpr char kErrorLog[] = R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)";

// The import builds the index anew, and a new index takes no record it
// cannot key: the table is refused with the record and the key line named,
// and nothing of it comes into the data folder.
TEST_F(TextConvertTest, AnImportWhoseKeyCannotBeMadeIsRefusedAndNamed) {
  SetTableRegistry({{"LAND", 0, kTextConvertDaten}});
  Write(std::string(kExportDaten) + "LAND.TXT",
        "[[Anzahl_Saetze]]]juv[3\r\n"
        "[[KEY1]]]juv[" +
            std::string(kUnkeyable) +
            "\r\n"
            "[[FELD1]]]juv[KZ]juv[C]juv[2]juv[0\r\n"
            "[[Ende Dateibeschreibung]]\r\n"
            "AA]juv[[AKTIV]\r\n"
            "XX]juv[[AKTIV]\r\n"
            "BB]juv[[AKTIV]\r\n");
  responder_.AnswerKey(13);
  EXPECT_FALSE(Import("LAND"));
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Fehler Schlüsselausdruck: " + std::string(kUnkeyable));
  EXPECT_NE(lines[1].find(" record 2: "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[3], "Zeile: 2");  // the key line
  ExpectNothingOf("LAND");
}

// The export opens the table's indexes; one left stale by a killed writer
// is repaired there, without the record it cannot key. The export writes
// every record, and the run names that one in the error log and counts it.
TEST_F(TextConvertTest, AnExportNamesWhatTheRepairOfAnIndexLeftOut) {
  SetTableRegistry({{"LAND", 1, kTextConvertDaten}});
  const std::string dbf = std::string(kTextConvertDaten) + "LAND.DBF";
  const std::string ntx = std::string(kTextConvertDaten) + "LANDK1.NTX";
  MakeTable(dbf, {{"KZ", 'C', 2, 0}}, {{Value("AA")}, {Value("BB")}});
  MakeNtx(dbf, ntx, kUnkeyable);
  {
    // "XX" written past the index, which is left marked as stale.
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(dbf);
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << area.status().message();
    ASSERT_TRUE((*area)->AppendBlank().ok());
    ASSERT_TRUE((*area)->Put(1, Value("XX")).ok());
    ASSERT_TRUE((*area)->Close().ok());
    options.indexes = {plat::os::HostPath(ntx)};
    area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << area.status().message();
    ASSERT_TRUE((*area)->OrderAt(1).index->MarkStale().ok());
    (void)(*area)->Close();  // a stale order is not written
  }
  ForgetLeftOut();
  ASSERT_TRUE(Export("LAND")) << ::testing::PrintToString(responder_.MessageLines());
  const LeftOutNote left_out = LeftOutSoFar();
  EXPECT_EQ(left_out.count, 1);
  EXPECT_EQ(left_out.reasons, std::vector<std::string>{"Sätze nicht im Index: " + dbf});
  const std::string log = Read(kErrorLog);
  EXPECT_NE(log.find("Sätze ohne bildbaren Schlüssel sind nicht im Index:"), std::string::npos)
      << log;
  EXPECT_NE(log.find("LAND.DBF record 3 "), std::string::npos) << log;
  const std::string text = Read(std::string(kExportDaten) + "LAND.TXT");
  for (const char* record : {"AA]juv[[AKTIV]", "BB]juv[[AKTIV]", "XX]juv[[AKTIV]"}) {
    EXPECT_NE(text.find(record), std::string::npos) << record << "\n" << text;
  }
  ForgetLeftOut();
}

// A text file saved as UTF-8 is no OEM file: read as one, "Länder" came in
// as "L+ñnder" without a word. It is refused with the file and the line.
TEST_F(TextConvertTest, AUtf8FileIsRefused) {
  ASSERT_TRUE(Export("STEXTE", CodePage::kToOem));
  const std::string file = std::string(kExportDaten) + "STEXTE.TXT";
  const std::string oem = Read(file);
  // Ö is 0x99 in OEM 858, C3 96 in UTF-8.
  ASSERT_NE(oem.find('\x99'), std::string::npos);
  Write(file, plat::xbase::StrTran(oem, "\x99", "\xC3\x96"));
  EmptyDataFolder();
  responder_.AnswerKey(13);
  EXPECT_FALSE(Import("STEXTE", CodePage::kToAnsi));
  const std::vector<std::string> lines = responder_.shown().back().lines;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "Datei ist in UTF-8 geschrieben, nicht in der Codepage OEM (858) - Abbruch!");
  EXPECT_EQ(lines[1], "Datei: " + plat::os::ShownPath(file));
  EXPECT_EQ(lines[2].rfind("Zeile: ", 0), 0u);
  ExpectNothingOf("STEXTE");
  // The OEM file itself is taken.
  Write(file, oem);
  EXPECT_TRUE(Import("STEXTE", CodePage::kToAnsi));
}

// A run that left a table out went to its end, but is no clean run: the
// driver ends it with a status of its own and names the table, whether the
// script answers "~Weiter" or an unattended run takes that default.
// Journals and files set aside that this program did not write, beside a
// table the text export reads: no file of the data root or outside it
// changes; the table is left out and named, or (a file set aside without
// a journal) named and exported as it stands.
TEST_F(TextConvertTest, AJournalThatProvesNothingTouchesNoFile) {
  plat::gui::EnsureApplication();
  oMainWindow().lSuperUser = true;  // the service key comes without its prompt
  const std::filesystem::path outside = root_ / "OUTSIDE";
  const std::filesystem::path folder = Host(kTextConvertDaten);
  std::map<std::string, std::string> files;
  for (const std::string& name : Names(kTextConvertDaten)) {
    files[name] = Read(std::string(kTextConvertDaten) + name);
  }
  const std::vector<testing::HostileJournal>& cases = testing::HostileJournals();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(outside);
    for (const auto& [name, bytes] : files) Write(std::string(kTextConvertDaten) + name, bytes);
    testing::PlantHostileJournal(i, folder, kTextConvertDaten, "STEXTE", outside);
    const std::map<std::string, std::string> before = testing::TreeState(root_, {"C", "PROT"});
    const int status =
        RunConverterJob(ConverterVariant::kExport, "Win_DBF_to_TXT", "277\npress Start\n", true);
    const std::string protocol = Read(R"(C:\TEMP\Win_DBF_to_TXT.protocol)");
    const std::map<std::string, std::string> after = testing::TreeState(root_, {"C", "PROT"});
    EXPECT_TRUE(after == before) << testing::TreeDifference(before, after);
    if (cases[i].stray_only) {
      EXPECT_EQ(status, kJobTestDone) << protocol;
      EXPECT_NE(protocol.find("Beiseite gelegt ohne Journal, bleibt liegen: "), std::string::npos)
          << protocol;
    } else {
      EXPECT_EQ(status, kJobTestLeftOut) << protocol;
      EXPECT_NE(protocol.find("LINE Journal nicht eindeutig: "), std::string::npos) << protocol;
      EXPECT_NE(protocol.find("REASON Fehler beim Konvertieren: STEXTE"), std::string::npos)
          << protocol;
    }
  }
}

TEST_F(TextConvertTest, ARunThatLeftATableOutEndsWithItsOwnStatus) {
  plat::gui::EnsureApplication();
  oMainWindow().lSuperUser = true;  // the service key comes without its prompt
  ASSERT_TRUE(Export("STEXTE"));
  ASSERT_TRUE(Export("WERTE"));
  // A record status the import refuses: WERTE is not rebuilt.
  const std::string werte = std::string(kExportDaten) + "WERTE.TXT";
  Write(werte, plat::xbase::StrTran(Read(werte), "[AKTIV]", "[AKTIV ]"));
  EmptyDataFolder();
  struct Case {
    ConverterVariant variant;
    const char* job;
    const char* script;
    bool unattended;
  };
  const Case cases[] = {
      // The refusal, then "~Weiter".
      {ConverterVariant::kImport, "Win_TXT_to_DBF",
       "277\npress Start\n13\nexpect \"Fehler beim Konvertieren: WERTE\"\n10\n"
       "expect \"Konvertierung beendet.\"\n13\n",
       false},
      // Now the data folder lacks WERTE.DBF: the export leaves it out.
      {ConverterVariant::kExport, "Win_DBF_to_TXT", "277\npress Start\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    ::testing::internal::CaptureStderr();
    const int status = RunConverterJob(c.variant, c.job, c.script, c.unattended);
    const std::string error_output = ::testing::internal::GetCapturedStderr();
    const std::string protocol = Read(R"(C:\TEMP\)" + std::string(c.job) + ".protocol");
    EXPECT_EQ(status, kJobTestLeftOut) << protocol;
    EXPECT_NE(protocol.find("\nLEFT OUT 1\nREASON Fehler beim Konvertieren: WERTE\nEND 5 "),
              std::string::npos)
        << protocol;
    // The end's own entry names its status, in the error log and on
    // standard error, unattended or not.
    const std::string entry = "Programm beendet, Daten ausgelassen: 1 (Status 5)";
    EXPECT_NE(error_output.find("juv_jobtest: LOG " + entry +
                                "\njuv_jobtest: LOG   "
                                "Fehler beim Konvertieren: WERTE\n"),
              std::string::npos)
        << error_output;
    EXPECT_NE(Read(R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)").find(entry), std::string::npos);
  }
  EXPECT_TRUE(Exists(std::string(kTextConvertDaten) + "STEXTE.DBF"));
  EXPECT_FALSE(Exists(std::string(kTextConvertDaten) + "WERTE.DBF"));
}

// The import never replaces a table the root holds: it says that it keeps
// it, where the user finds it, and counts it apart from the failures. The
// text file's records are not in the root, so the run ends with status 5
// under that reason, never as a conversion fault. The gate and the window
// name the export folder as it lies on disk.
TEST_F(TextConvertTest, AnImportKeepsAnExistingTableAndSaysSo) {
  plat::gui::EnsureApplication();
  oMainWindow().lSuperUser = true;
  ASSERT_TRUE(Export("STEXTE"));
  ASSERT_TRUE(Export("WERTE"));
  const std::string kept = std::string(kTextConvertDaten) + "STEXTE.DBF";
  const std::string before = Read(kept);
  EmptyDataFolder();
  Write(kept, before);
  const std::string folder = plat::os::ShownPath(R"(C:\Tonvera\_TXT_Export_\)");
  ASSERT_EQ(folder.back(), '/');
  ASSERT_EQ(folder.find('\\'), std::string::npos);
  const std::string script =
      "expect \"Aufbau Tonvera-Dateien nach TXT-Dateien\"\n277\npress Start\n"
      "expect \"Zieldatei existiert bereits, bleibt unver\xC3\xA4ndert:\"\n10\n"
      "expect \"Konvertierung beendet.\"\n13\n";
  const int status = RunConverterJob(ConverterVariant::kImport, "Win_TXT_to_DBF", script);
  const std::string protocol = Read(R"(C:\TEMP\Win_TXT_to_DBF.protocol)");
  EXPECT_EQ(status, kJobTestLeftOut) << protocol;
  const std::string utf8_folder = plat::text::Cp1252ToUtf8(folder);
  EXPECT_NE(protocol.find("Quellen: " + utf8_folder), std::string::npos) << protocol;
  EXPECT_NE(protocol.find(plat::text::Cp1252ToUtf8("LINE Zieldatei existiert bereits, bleibt "
                                                   "unverändert:\nLINE ") +
                          plat::text::Cp1252ToUtf8(plat::os::ShownPath(kept))),
            std::string::npos)
      << protocol;
  EXPECT_EQ(protocol.find("Fehler beim Konvertieren"), std::string::npos) << protocol;
  EXPECT_NE(protocol.find("LINE Dateien konvertiert: 1\nLINE Fehler: 0\n"
                          "LINE Vorhanden, nicht ersetzt: 1"),
            std::string::npos)
      << protocol;
  EXPECT_NE(protocol.find("\nLEFT OUT 1\nREASON Tabelle vorhanden, nicht ersetzt: STEXTE\nEND 5 "),
            std::string::npos)
      << protocol;
  EXPECT_EQ(Read(kept), before);
  EXPECT_TRUE(Exists(std::string(kTextConvertDaten) + "WERTE.DBF"));

  // Both tables there: nothing imported, and the run says so.
  ForgetLeftOut();
  const std::string both =
      "277\npress Start\n10\n10\nexpect \"Konvertierung beendet.\"\n13\n";
  EXPECT_EQ(RunConverterJob(ConverterVariant::kImport, "Win_TXT_to_DBF", both), kJobTestLeftOut);
  EXPECT_NE(Read(R"(C:\TEMP\Win_TXT_to_DBF.protocol)")
                .find("LINE Dateien konvertiert: 0\nLINE Fehler: 0\n"
                      "LINE Vorhanden, nicht ersetzt: 2"),
            std::string::npos);

  // The export's gate and window title.
  const ConverterVariantTexts texts = TextsOf(ConverterVariant::kExport);
  EXPECT_EQ(texts.gate[1], folder);
  EXPECT_EQ(texts.title, "TXT-Export DBF's -> " + folder.substr(0, folder.size() - 1) +
                             " (alle Dateien!)");
}

}  // namespace
}  // namespace juv::convert
