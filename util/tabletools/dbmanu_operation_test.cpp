#include "util/tabletools/dbmanu_operation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/access/parameter_files.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/ntx_index.h"
#include "util/tabletools/dbmanu_fields.h"
#include "util/tabletools/dbmanu_test_fixture.h"

namespace juv::dbmanu {
namespace {

using plat::Value;

std::vector<std::string> QpiLines() {
  return ReadParameterFileLines(ProgramParameterFilePath(kProgram));
}

TEST_F(DbManuTest, OpenFindsNumberedIndexesAndRemembersThePath) {
  MakeAufsta(3);
  SetTableRegistry({{"AUFSTA", 3, kDaten}});
  LoadHistory(s_);
  responder_.AnswerKey(13);  // the registry's key count differs
  OpenEditor(Path("AUFSTA.DBF"));

  EXPECT_EQ(s_.OpenMode, "SHARED");
  EXPECT_EQ(s_.aKeys, (std::vector<std::string>{"AUFSTAK1", "AUFSTAK3"}));
  EXPECT_EQ(s_.view.combo_items,
            (std::vector<std::string>{"- kein Index -", "[1] NR", "[2] UPPER(NAME)"}));
  EXPECT_EQ(s_.aKeyWahl, 2);
  EXPECT_EQ(s_.Datei_STD_Key, 1);
  EXPECT_EQ(s_.view.heading, "AUFSTA (NTX)");
  EXPECT_EQ(s_.cMainTitle, "AUFSTA (NTX)");
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Achtung: Schlüsselanzahl real/laut Tonvera.ini stimmt nicht überein!",
                         "Anzahl Real: 2", "laut .ini : 3"}));
  EXPECT_EQ(s_.aFelder.size(), 5u);
  EXPECT_EQ(s_.view.statics[0], "2");
  EXPECT_EQ(s_.view.statics[2], "          3");
  EXPECT_EQ(s_.view.statics[3], "5");
  EXPECT_EQ(s_.view.statics[4], "aktiv");
  EXPECT_EQ(s_.view.statics[5], "0001 (4)");
  EXPECT_EQ(s_.nSatzNr, 1);
  ASSERT_EQ(oMainWindow().aZusatzDateien.size(), 1u);
  EXPECT_EQ(oMainWindow().aZusatzDateien[0].AsArray()[1].AsString(), "DBMANU_X");

  const std::vector<std::string> qpi = QpiLines();
  ASSERT_EQ(qpi.size(), 1u);
  EXPECT_EQ(qpi[0], "cDateinamen=" + Path("AUFSTA.DBF") + R"(;E:\Z_M4\ALLGEM\DATEN\AUFSTA.DBF;)" +
                        R"(E:\Z_M5\ALLGEM\DATEN\VKUND.DBF)");
}

TEST_F(DbManuTest, TitleMarksAnIndexKindOtherThanTheConfiguredOne) {
  MakeAufsta(1, {});
  oMainWindow().cADS_TableType = "CDX";
  responder_.AnswerKey(13);  // not in the registry
  OpenEditor(Path("AUFSTA.DBF"), "EXCLUSIVE");
  EXPECT_EQ(s_.view.heading, "AUFSTA / Exclusive (NTX!!!)");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Achtung: Datei ist nicht in aJUVTables: AUFSTA"}));
  EXPECT_TRUE(s_.aKeys.empty());
  EXPECT_EQ(s_.view.combo_items, (std::vector<std::string>{"- kein Index -"}));
  EXPECT_EQ(s_.Datei_STD_Key, 0);
}

TEST_F(DbManuTest, BadPathsKeepTheEditorClosed) {
  struct Case {
    std::string path;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"AUFSTA.DBF", {"Pfad/Dateiname ist ungültig!"}},
      {Path("AUFSTA.TXT"), {"Dateiname ist ungültig!"}},
      {Path("FEHLT.DBF"), {"Datei: nicht vorhanden:", Path("FEHLT.DBF")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TestResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(13);
    OpenEditor(c.path);
    EXPECT_EQ(responder.MessageLines(), c.lines);
    EXPECT_EQ(s_.OpenMode, "CLOSE");
    EXPECT_EQ(s_.cMainTitle, ProgramTitle());
  }
  EXPECT_FALSE(plat::os::FileExists(ProgramParameterFilePath(kProgram)));
}

// Paths from the file dialog or typed at a Linux desktop open as they are
// written: a host path (below a drive or not), lower case included.
TEST_F(DbManuTest, OpensHostAndDrivePathsInTheirCase) {
  const std::filesystem::path elsewhere = root_ / "elsewhere" / "Kunden";
  std::filesystem::create_directories(elsewhere);
  MakeTable((elsewhere / "rbet.dbf").string(), {{"NR", 'C', 4, 0}}, {{Value("0007")}});
  MakeNtx((elsewhere / "rbet.dbf").string(), (elsewhere / "rbetK1.ntx").string(), "NR");
  MakeAufsta(2, {1});
  SetTableRegistry({{"AUFSTA", 1, kDaten}});
  struct Case {
    std::string typed;
    std::string taken;  // the path as the field and the history keep it
    std::vector<std::string> keys;
  };
  const std::string host = (elsewhere / "rbet.dbf").string();
  const Case cases[] = {
      {host, host, {"rbetK1"}},
      {(root_ / "F" / "ALLGEM" / "DATEN" / "AUFSTA.DBF").string(),
       Path("AUFSTA.DBF"),
       {"AUFSTAK1"}},
      {R"(f:\allgem\daten\aufsta.dbf)", R"(f:\allgem\daten\aufsta.dbf)", {"aufstaK1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    s_.cPfad = plat::xbase::PadR(c.typed, kPathLength);
    EXPECT_TRUE(Check_Input(s_, 1));
    EXPECT_EQ(plat::xbase::AllTrim(s_.cPfad), c.taken);
    Datei_Operation(s_, "SHARED");
    EXPECT_EQ(s_.OpenMode, "SHARED");
    EXPECT_EQ(s_.aKeys, c.keys);
    ASSERT_FALSE(s_.aDateinamen.empty());
    EXPECT_EQ(s_.aDateinamen.front(), c.taken);
    Datei_Operation(s_, "CLOSE");
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(DbManuTest, HistoryKeepsTwentyPathsMostRecentFirst) {
  auto list = [](int from, int to) {
    std::vector<std::string> paths;
    for (int i = from; i <= to; ++i) paths.push_back("P" + std::to_string(i));
    return paths;
  };
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string opened;
    std::vector<std::string> after;
  };
  std::vector<std::string> moved = list(1, 20);
  moved.erase(moved.begin() + 4);
  moved.insert(moved.begin(), "P5");
  std::vector<std::string> dropped = list(1, 19);
  dropped.insert(dropped.begin(), "NEU");
  const Case cases[] = {
      {"new path", {"A", "B"}, "C", {"C", "A", "B"}},
      {"already first", {"A", "B"}, "A", {"A", "B"}},
      {"fifth moves up", list(1, 20), "P5", moved},
      {"twentieth is lost", list(1, 20), "NEU", dropped},
      {"empty history", {}, "A", {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DbManuState s;
    s.aDateinamen = c.before;
    UpdateHistory(s, c.opened);
    EXPECT_EQ(s.aDateinamen, c.after);
    EXPECT_NE(s.cDateinamen.back(), ';');
  }
}

TEST_F(DbManuTest, HistoryTextSplitsAtSemicolons) {
  struct Case {
    std::string text;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"A;B;", {"A", "B"}},
      {"A;;B", {"A", "", "B"}},
      {"A", {"A"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DbManuState s;
    s.cDateinamen = c.text;
    QPI_AUSWERTUNG(s);
    EXPECT_EQ(s.aDateinamen, c.paths);
  }
}

TEST_F(DbManuTest, HistoryFileLineIsReplacedInPlaceAndAddedWhenMissing) {
  MakeAufsta(1, {});
  SetTableRegistry({{"AUFSTA", 0, kDaten}});
  const std::string qpi = ProgramParameterFilePath(kProgram);
  ASSERT_TRUE(WriteParameterFileLines(qpi, {"ANDERES=1", "cDateinamen(C)=X;Y"}).ok());
  LoadHistory(s_);
  EXPECT_EQ(s_.aDateinamen, (std::vector<std::string>{"X", "Y"}));
  OpenEditor(Path("AUFSTA.DBF"));
  EXPECT_EQ(QpiLines(), (std::vector<std::string>{
                            "ANDERES=1", "cDateinamen(C)=" + Path("AUFSTA.DBF") + ";X;Y"}));
  Datei_Operation(s_, "CLOSE");

  ASSERT_TRUE(WriteParameterFileLines(qpi, {"ANDERES=1"}).ok());
  responder_.AnswerKey(13);  // the missing line is reported
  OpenEditor(Path("AUFSTA.DBF"));
  EXPECT_EQ(QpiLines(),
            (std::vector<std::string>{"ANDERES=1", "cDateinamen=" + Path("AUFSTA.DBF") + ";X;Y"}));
}

// The path field never starts on a table that is not there while one is.
TEST_F(DbManuTest, ProposedPathIsATableThatExists) {
  MakeAufsta(1);
  const std::string aufsta = Path("AUFSTA.DBF");
  const std::string gone = Path("WEG.DBF");
  std::string host_root = plat::os::HostPath("F:\\").string();
  while (host_root.size() > 1 && host_root.back() == '/') host_root.pop_back();
  const struct {
    const char* name;
    std::vector<std::string> history;
    std::vector<TableRegistryRow> registry;
    std::string proposed;
  } cases[] = {
      {"the first history entry that exists", {gone, aufsta}, {}, aufsta},
      {"a registered table when no entry exists",
       {R"(E:\Z_M4\ALLGEM\DATEN\AUFSTA.DBF)"},
       {{"WEG", 0, kDaten}, {"AUFSTA", 1, kDaten}},
       aufsta},
      {"a table under a data root given as a host path, one kind of separator",
       {},
       {{"AUFSTA", 1, host_root + R"(\ALLGEM\DATEN\)"}},
       host_root + "/ALLGEM/DATEN/AUFSTA.DBF"},
      {"the first entry when nothing exists", {gone, "X"}, {{"WEG", 0, kDaten}}, gone},
      {"nothing at all", {}, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTableRegistry(c.registry);
    s_.aDateinamen = c.history;
    EXPECT_EQ(ProposedPath(s_), c.proposed);
  }
}

TEST_F(DbManuTest, MissingHistoryFileStartsWithTheDefaultHistory) {
  LoadHistory(s_);
  EXPECT_EQ(s_.aDateinamen, (std::vector<std::string>{R"(E:\Z_M4\ALLGEM\DATEN\AUFSTA.DBF)",
                                                      R"(E:\Z_M5\ALLGEM\DATEN\VKUND.DBF)"}));
  EXPECT_TRUE(plat::os::FileExists(ProgramParameterFilePath(kProgram)));
}

TEST_F(DbManuTest, CloseEmptiesTheTableMembers) {
  MakeAufsta(2);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"));
  s_.cLastSearch_Feld = "NAME";
  s_.xLastSearch_Item = Value("X");
  Datei_Operation(s_, "CLOSE");
  EXPECT_EQ(s_.OpenMode, "CLOSE");
  EXPECT_EQ(Area(s_), nullptr);
  EXPECT_TRUE(s_.aKeys.empty());
  EXPECT_TRUE(s_.aFelder.empty());
  EXPECT_EQ(s_.view.combo_items, (std::vector<std::string>{"- kein Index -"}));
  EXPECT_EQ(s_.view.heading, "");
  EXPECT_EQ(s_.cLastSearch_Feld, "");
  EXPECT_TRUE(s_.xLastSearch_Item.IsNil());
  EXPECT_EQ(s_.view.statics[0], "");
  EXPECT_EQ(s_.nSatzNr, 0);
  EXPECT_FALSE(s_.view.grid[0].visible);
}

TEST_F(DbManuTest, OpenRefusedWhileATableIsOpen) {
  MakeAufsta(1);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"));
  responder_.AnswerKey(13);
  Datei_Operation(s_, "EXCLUSIVE");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"::OpenMode ist ungleich CLOSE: SHARED",
                                               "Open nicht möglich..."}));
  EXPECT_EQ(s_.OpenMode, "SHARED");
  responder_.AnswerKey(13);
  Datei_Operation(s_, "UNSINN");
  EXPECT_EQ(Lines().back(), "cAction nicht definiert: UNSINN");
  EXPECT_EQ(s_.cMainTitle, ProgramTitle());
}

TEST_F(DbManuTest, DeleteTwiceFlagsAndRecalls) {
  MakeAufsta(2);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"));
  Datei_Operation(s_, "DELETE");
  EXPECT_TRUE(Area(s_)->deleted());
  EXPECT_EQ(s_.view.statics[4], "gelöscht");
  EXPECT_TRUE(s_.view.status_deleted);
  EXPECT_EQ(s_.nSatzNr, 1);
  Datei_Operation(s_, "DELETE");
  EXPECT_FALSE(Area(s_)->deleted());
  EXPECT_EQ(s_.view.statics[4], "aktiv");
  // Nothing stays locked: another holder gets the record.
  auto other = OpenTable(Path("AUFSTA.DBF"));
  EXPECT_TRUE(*other->LockRecord(1));
}

TEST_F(DbManuTest, DeleteRefusedWhileAnotherHolderHasTheRecord) {
  MakeAufsta(2);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"));
  auto other = OpenTable(Path("AUFSTA.DBF"));
  ASSERT_TRUE(*other->LockRecord(1));
  responder_.AnswerKey(13);
  Datei_Operation(s_, "DELETE");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Datensatz ist gesperrt!"}));
  EXPECT_FALSE(Area(s_)->deleted());
}

TEST_F(DbManuTest, CreateAppendsABlankRecordAndUnlocksItShared) {
  MakeAufsta(2);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"));
  responder_.AnswerKey(27);
  Datei_Operation(s_, "CREATE");
  EXPECT_EQ(*Area(s_)->RecordCount(), 2u);
  responder_.AnswerKey(10);
  Datei_Operation(s_, "CREATE");
  EXPECT_EQ(*Area(s_)->RecordCount(), 3u);
  EXPECT_EQ(s_.nSatzNr, 3);
  EXPECT_EQ(s_.view.statics[2], "          3");
  EXPECT_EQ(plat::xbase::AllTrim(Area(s_)->Get("NR")->AsString()), "");
  auto other = OpenTable(Path("AUFSTA.DBF"));
  EXPECT_TRUE(*other->LockRecord(3));
}

TEST_F(DbManuTest, MovesReachDeletedRecordsAndStopAtBothEnds) {
  MakeAufsta(3);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"));
  SatzZeiger_Move(s_, "VOR");
  Datei_Operation(s_, "DELETE");
  CheckComboBox(s_, 1);  // record-number order
  EXPECT_EQ(s_.Datei_STD_Key, 0);
  EXPECT_EQ(s_.nSatzNr, 2);
  SatzZeiger_Move(s_, "ANFANG");
  SatzZeiger_Move(s_, "VOR");
  EXPECT_EQ(s_.nSatzNr, 2);  // the deleted record is reached
  EXPECT_TRUE(plat::CurrentSettings().deleted_hidden);
  SatzZeiger_Move(s_, "ENDE");
  responder_.AnswerKey(13);
  SatzZeiger_Move(s_, "VOR");
  EXPECT_EQ(s_.nSatzNr, 3);
  responder_.AnswerKey(13);
  SatzZeiger_Move(s_, "ANFANG");
  SatzZeiger_Move(s_, "ZURÜCK");
  EXPECT_EQ(s_.nSatzNr, 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Dateiende erreicht!", "Dateianfang erreicht!"}));
}

TEST_F(DbManuTest, RecordNumberFieldGoesToExistingRecordsOnly) {
  MakeAufsta(10);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"));
  s_.nSatzNr = 10;
  EXPECT_TRUE(Check_Input(s_, 2));
  EXPECT_EQ(s_.nSatzNr, 10);
  s_.nSatzNr = 12;
  EXPECT_TRUE(Check_Input(s_, 2));
  EXPECT_EQ(s_.nSatzNr, 10);
  EXPECT_EQ(Warnings(), 1);
  s_.cPfad = "c:\\daten\\x.dbf";
  EXPECT_TRUE(Check_Input(s_, 1));
  EXPECT_EQ(s_.cPfad, plat::xbase::PadR("c:\\daten\\x.dbf", kPathLength));  // case kept
}

TEST_F(DbManuTest, FoxProTableOpensWithItsCompoundIndex) {
  MakeTable(Path("FOXI.DBF"), {{"NR", 'C', 4, 0}, {"NAME", 'C', 10, 0}},
            {{Value("0002"), Value("b")}, {Value("0001"), Value("a")}},
            plat::table::TableEngine::kFoxCdx);
  {
    auto area = OpenTable(Path("FOXI.DBF"), {}, plat::table::TableEngine::kFoxCdx);
    plat::table::IndexCreateOptions tag;
    tag.tag = "NR";
    tag.key_expression = "NR";
    ASSERT_TRUE(area->CreateIndex(tag).ok());
    tag.tag = "NAME";
    tag.key_expression = "UPPER(NAME)";
    ASSERT_TRUE(area->CreateIndex(tag).ok());
    ASSERT_TRUE(area->Close().ok());
  }
  SetTableRegistry({{"FOXI", 2, kDaten}});
  OpenEditor(Path("FOXI.DBF"));
  EXPECT_EQ(s_.aKeys, (std::vector<std::string>{"FOXIK1", "FOXIK2"}));
  EXPECT_EQ(s_.view.heading, "FOXI (CDX!!!)");
  EXPECT_EQ(s_.view.combo_items,
            (std::vector<std::string>{"- kein Index -", "[1] NR", "[2] UPPER(NAME)"}));
  EXPECT_EQ(s_.nSatzNr, 2);  // first in the key order
}

TEST_F(DbManuTest, HistoryFileKeepsTwentyPathsWithoutAFinalSemicolon) {
  MakeAufsta(1, {});
  SetTableRegistry({{"AUFSTA", 0, kDaten}});
  std::string twenty;
  for (int i = 1; i <= 20; ++i)
    twenty += (i > 1 ? ";" : "") + std::string(R"(C:\T\X)") + std::to_string(i) + ".DBF";
  ASSERT_TRUE(
      WriteParameterFileLines(ProgramParameterFilePath(kProgram), {"cDateinamen=" + twenty}).ok());
  LoadHistory(s_);
  ASSERT_EQ(s_.aDateinamen.size(), 20u);
  OpenEditor(Path("AUFSTA.DBF"));
  const std::vector<std::string> qpi = QpiLines();
  ASSERT_EQ(qpi.size(), 1u);
  const std::string value = qpi[0].substr(qpi[0].find('=') + 1);
  EXPECT_EQ(std::count(value.begin(), value.end(), ';'), 19);
  EXPECT_EQ(value.rfind(Path("AUFSTA.DBF"), 0), 0u);
  EXPECT_NE(value.back(), ';');
  EXPECT_EQ(value.find(R"(C:\T\X20.DBF)"), std::string::npos);
}

// Another program's first index over a function the editor does not know:
// listed in its place, marked, and not selectable; the editor opens without
// an index and the second one still answers as number 2.
TEST_F(DbManuTest, KeptIndexIsListedInItsPlaceButNotSelected) {
  MakeAufsta(3, {3});
  plat::table::NtxCreateOptions other;
  other.key_expression = "SOUNDEX(NAME)";
  other.key_length = 4;
  ASSERT_TRUE(
      plat::table::CreateNtx(plat::os::HostPath(Path("AUFSTAK1.NTX")), other, {}).ok());
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"));
  EXPECT_EQ(s_.view.combo_items,
            (std::vector<std::string>{"- kein Index -",
                                      "[1] SOUNDEX(NAME)  (hier nicht zu pflegen)",
                                      "[2] UPPER(NAME)"}));
  EXPECT_EQ(s_.Datei_STD_Key, 0);
  responder_.AnswerKey(13);
  CheckComboBox(s_, 2);
  EXPECT_EQ(s_.Datei_STD_Key, 0);
  const std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Index hier nicht zu pflegen, nicht wählbar:"),
            lines.end());
  CheckComboBox(s_, 3);
  EXPECT_EQ(s_.Datei_STD_Key, 2);
  SatzZeiger_Move(s_, "ENDE");
  EXPECT_EQ(s_.nSatzNr, 3);  // "name 3" comes last in UPPER(NAME)
}

// A table with another program's order takes no write: the append, the
// deleted flag and a field are refused naming that order and why, and the
// table stays as it was.
TEST_F(DbManuTest, WriteRefusedForAKeptIndexNamesItAndWhy) {
  MakeAufsta(3, {3});
  plat::table::NtxCreateOptions other;
  other.key_expression = "XYZFN(NAME)";
  other.key_length = 4;
  ASSERT_TRUE(plat::table::CreateNtx(plat::os::HostPath(Path("AUFSTAK1.NTX")), other, {}).ok());
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"));
  const std::vector<std::string> why = {
      "Tabelle nur zum Lesen geöffnet, Index hier nicht zu pflegen:",
      Path("AUFSTAK1.NTX") + " (AUFSTAK1): Ausdruck XYZFN(NAME): unbekannte Funktion XYZFN()"};
  const auto expect_refused = [&](const std::string& first) {
    std::vector<std::string> box = {first};
    box.insert(box.end(), why.begin(), why.end());
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), box.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(box.size()), lines.end()),
              box);
  };
  responder_.AnswerKey(10);  // append: yes
  responder_.AnswerKey(13);
  Datei_Operation(s_, "CREATE");
  expect_refused("Fehler Neuanlage Datensatz!");
  responder_.AnswerKey(13);
  Datei_Operation(s_, "DELETE");
  expect_refused("Löschkennzeichen nicht geändert!");
  Datei_Operation(s_, "CLOSE");
  auto area = OpenTable(Path("AUFSTA.DBF"), {});
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(*area->RecordCount(), 3u);
  ASSERT_TRUE(area->Goto(1).ok());
  EXPECT_FALSE(area->deleted());
}

}  // namespace
}  // namespace juv::dbmanu
