#include "util/tabletools/dbmanu_search.h"

#include <string>
#include <vector>

#include "util/tabletools/dbmanu_fields.h"
#include "util/tabletools/dbmanu_test_fixture.h"

namespace juv::dbmanu {
namespace {

using plat::Value;

class SearchTest : public DbManuTest {
 protected:
  void SetUp() override {
    DbManuTest::SetUp();
    DbManuSeams seams = SetDbManuSeams({});
    seams.choice = [this](FensterChoiceArgs& args) {
      choices_.push_back(args);
      return choice_answer_;
    };
    seams.pre_search = [this](const KeyLookup& lookup) {
      lookups_.push_back(lookup);
      return pre_search_answer_;
    };
    seams.picker = [this](const KeyLookup&, const Value& start) {
      picker_starts_.push_back(start.IsChar() ? start.AsString() : "?");
      picker_saw_deleted_ = !plat::CurrentSettings().deleted_hidden;
      return picker_answer_;
    };
    SetDbManuSeams(std::move(seams));
  }

  // A table of names: "Alpha", "xxABCxx", "beta", "xxabcxx", "gamma".
  void OpenNames(const std::string& mode = "SHARED") {
    MakeTable(Path("NAMEN.DBF"), {{"NR", 'C', 4, 0}, {"NAME", 'C', 20, 0}, {"WERT", 'N', 10, 2}},
              {{Value("0001"), Value("Alpha"), Value(1.0)},
               {Value("0002"), Value("xxABCxx"), Value(2.0)},
               {Value("0003"), Value("beta"), Value(3.0)},
               {Value("0004"), Value("xxabcxx"), Value(2.0)},
               {Value("0005"), Value("gamma"), Value(5.0)}});
    MakeNtx(Path("NAMEN.DBF"), Path("NAMENK1.NTX"), "NR");
    SetTableRegistry({{"NAMEN", 1, kDaten}});
    OpenEditor(Path("NAMEN.DBF"), mode);
  }

  std::vector<FensterChoiceArgs> choices_;
  int choice_answer_ = 0;
  std::vector<KeyLookup> lookups_;
  std::optional<std::string> pre_search_answer_;
  std::vector<std::string> picker_starts_;
  int picker_answer_ = 0;
  bool picker_saw_deleted_ = false;
};

TEST_F(SearchTest, FullTextSearchIgnoresCaseAndStartsAfterTheCurrentRecord) {
  OpenNames();
  s_.nSatzNr = 2;  // the current record holds a hit itself
  Check_Input(s_, 2);
  choice_answer_ = 2;  // NAME
  responder_.AnswerText("  abc ");
  responder_.AnswerKey(10);  // hit in record 4: search on
  responder_.AnswerKey(13);  // no further hit
  Volltext_Suche(s_);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Treffer gefunden - weiter suchen?",
                                               "Keine (weiteren) Treffer!"}));
  EXPECT_EQ(s_.cLastSearch_Feld, "NAME");
  EXPECT_EQ(s_.xLastSearch_Item.AsString(), "ABC");
  EXPECT_EQ(choices_.size(), 1u);
  EXPECT_EQ(choices_[0].aUeberschrift,
            (std::vector<std::string>{"Nr", "Feldname", "Typ", "Länge", "Nk"}));
  EXPECT_EQ(*choices_[0].nZeilen, 4);

  // Continued from the top: the first hit is record 2, where the search stops.
  SatzZeiger_Move(s_, "ANFANG");
  responder_.AnswerKey(10);  // "~Weiter suchen"
  responder_.AnswerKey(27);  // stop at the hit
  Volltext_Suche(s_);
  EXPECT_EQ(s_.nSatzNr, 2);
  EXPECT_EQ(choices_.size(), 1u);
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
            (std::vector<std::string>{"Weiter suchen in:", "Feld: NAME", "nach: ABC",
                                      "...oder neue Suche starten?",
                                      "Treffer gefunden - weiter suchen?"}));
}

TEST_F(SearchTest, NumbersAreComparedForEquality) {
  OpenNames();
  choice_answer_ = 3;  // WERT
  responder_.AnswerText("2");
  responder_.AnswerKey(10);  // record 2
  responder_.AnswerKey(10);  // record 4
  responder_.AnswerKey(13);
  Volltext_Suche(s_);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Treffer gefunden - weiter suchen?",
                                               "Treffer gefunden - weiter suchen?",
                                               "Keine (weiteren) Treffer!"}));
  EXPECT_EQ(s_.nSatzNr, 4);  // back on the last hit, not behind the last record
}

TEST_F(SearchTest, SearchWithoutHitsKeepsTheRecordItStartedOn) {
  OpenNames();
  s_.nSatzNr = 3;
  Check_Input(s_, 2);
  choice_answer_ = 2;  // NAME
  responder_.AnswerText("nirgends");
  responder_.AnswerKey(13);
  Volltext_Suche(s_);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Keine (weiteren) Treffer!"});
  EXPECT_EQ(s_.nSatzNr, 3);

  // The next search goes on from there.
  responder_.AnswerKey(27);  // a new search, not the old one continued
  responder_.AnswerText("gamma");
  responder_.AnswerKey(27);
  Volltext_Suche(s_);
  EXPECT_EQ(s_.nSatzNr, 5);
  EXPECT_TRUE(responder_.failures().empty()) << ::testing::PrintToString(responder_.failures());
}

TEST_F(SearchTest, SearchFromBehindTheLastRecordAsksFromAnEmptyValue) {
  struct Case {
    int field;
    const char* answer;
  };
  // NAME (text) and WERT (number): each needs a value of its type to edit.
  const Case cases[] = {{2, "alpha"}, {3, "5"}};
  OpenNames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    SelectArea(s_);
    ASSERT_TRUE(Area(s_)->Goto(6).ok());  // behind the last record
    ASSERT_TRUE(Area(s_)->eof());
    choice_answer_ = c.field;
    s_.cLastSearch_Feld.clear();
    responder_.AnswerText(c.answer);
    responder_.AnswerKey(13);  // nothing behind the end
    Volltext_Suche(s_);        // a program error here would end the program
    EXPECT_TRUE(responder_.failures().empty()) << ::testing::PrintToString(responder_.failures());
  }
}

TEST_F(SearchTest, EmptySearchTextEndsBeforeScanning) {
  OpenNames();
  choice_answer_ = 2;
  responder_.AnswerText("   ");
  Volltext_Suche(s_);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(s_.cLastSearch_Feld, "");
  EXPECT_EQ(s_.nSatzNr, 1);
}

TEST_F(SearchTest, AHitBelowTheGridMovesTheGrid) {
  std::vector<plat::table::FieldDescriptor> fields;
  std::vector<Value> row;
  for (int i = 1; i <= 30; ++i) {
    fields.push_back({"F" + std::to_string(i), 'C', 3, 0});
    row.push_back(Value(i == 25 ? "HIT" : "---"));
  }
  MakeTable(Path("BREIT.DBF"), fields, {std::vector<Value>(30, Value("---")), row});
  SetTableRegistry({{"BREIT", 0, kDaten}});
  OpenEditor(Path("BREIT.DBF"));
  choice_answer_ = 25;
  responder_.AnswerText("hit");
  responder_.AnswerKey(27);
  Volltext_Suche(s_);
  EXPECT_EQ(s_.nAktFirstFeld, 20);
  EXPECT_EQ(s_.view.grid[5].name, "F25");
}

TEST_F(SearchTest, KeyLookupNeedsAnOrderAndListsDeletedRecords) {
  OpenNames();
  CheckComboBox(s_, 1);
  responder_.AnswerKey(13);
  EXPECT_EQ(Wahl_Datensatz(s_), 0);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"Kein Schlüssel aktiviert!", "Auskunft nicht möglich..."}));
  CheckComboBox(s_, 2);
  pre_search_answer_ = "0003";
  picker_answer_ = 4;
  EXPECT_EQ(Wahl_Datensatz(s_), 4);
  ASSERT_EQ(lookups_.size(), 1u);
  EXPECT_EQ(lookups_[0].start_key, "0001");
  EXPECT_EQ(lookups_[0].key_expression, "NR");
  EXPECT_EQ(picker_starts_, (std::vector<std::string>{"0003"}));
  EXPECT_TRUE(picker_saw_deleted_);
  EXPECT_TRUE(plat::CurrentSettings().deleted_hidden);
  EXPECT_EQ(s_.nSatzNr, 4);
  picker_answer_ = 0;
  EXPECT_EQ(Wahl_Datensatz(s_), 0);
  EXPECT_EQ(s_.nSatzNr, 4);  // back where it was
}

TEST_F(SearchTest, HistoryNamesShowTheTableOrQuestionMarks) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {R"(F:\ALLGEM\DATEN\rbet01.dbf)", "RBET01"},
      {R"(C:\TEMP\KUNDENLISTE.DBF)", "KUNDEN"},
      {"SKUND.DBF", "???"},
      {"", "???"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(HistoryName(c.path), c.name);
  }
}

// The list offers only the tables that are there, in the history's order;
// the others stay in the history. A new user's history names no table of
// this root: nothing to offer, and the list says so.
TEST_F(SearchTest, HistoryChoiceOffersOnlyTablesThatExist) {
  WriteFile(R"(F:\X\B.DBF)", "");
  WriteFile(R"(F:\X\C.DBF)", "");
  const std::vector<std::string> history = {R"(F:\X\A.DBF)", R"(F:\X\B.DBF)",
                                            R"(E:\Z_M4\ALLGEM\DATEN\AUFSTA.DBF)", R"(F:\X\C.DBF)"};
  s_.aDateinamen = history;
  choice_answer_ = 2;
  EXPECT_TRUE(HistoryWahl(s_));
  ASSERT_EQ(choices_.size(), 1u);
  std::vector<std::string> offered;
  for (const auto& row : choices_[0].aChoiceAr) offered.push_back(row[1].AsString());
  EXPECT_EQ(offered, (std::vector<std::string>{R"(F:\X\B.DBF)", R"(F:\X\C.DBF)"}));
  EXPECT_EQ(*choices_[0].nZeilen, 3);
  EXPECT_EQ(s_.cPfad, plat::xbase::PadR(R"(F:\X\C.DBF)", kPathLength));
  EXPECT_EQ(s_.OpenMode, "CLOSE");
  EXPECT_EQ(s_.aDateinamen, history);

  for (const std::vector<std::string>& none :
       {std::vector<std::string>{}, std::vector<std::string>{R"(F:\X\A.DBF)"},
        std::vector<std::string>{R"(E:\Z_M4\ALLGEM\DATEN\AUFSTA.DBF)",
                                 R"(E:\Z_M5\ALLGEM\DATEN\VKUND.DBF)"}}) {
    SCOPED_TRACE(none.size());
    s_.aDateinamen = none;
    responder_.AnswerKey(13);
    EXPECT_FALSE(HistoryWahl(s_));
    EXPECT_EQ(responder_.shown().back().lines,
              (std::vector<std::string>{"Keine Vorschläge gefunden..."}));
  }
  EXPECT_EQ(choices_.size(), 1u);
}

// A path from the history is taken whole, whatever the path field held
// before: a shorter one (a registry choice) or a long host path.
TEST_F(SearchTest, HistoryChoiceTakesLongPathsWhole) {
  const std::string long_path = root_.string() + "/mandanten/verlag-nord/allgem/daten/archiv/" +
                                std::string(40, 'x') + "/RBET.DBF";
  ASSERT_GT(long_path.size(), static_cast<size_t>(kPathLength));
  struct Case {
    std::string before;
    std::string chosen;
  };
  const Case cases[] = {
      {plat::xbase::PadR("", kPathLength), long_path},
      {Path("SKUND.DBF"), Path(R"(ARCHIV\2024\RBET01.DBF)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    WriteFile(c.chosen, "");
    s_.cPfad = c.before;
    s_.aDateinamen = {c.chosen};
    choice_answer_ = 1;
    EXPECT_TRUE(HistoryWahl(s_));
    EXPECT_EQ(plat::xbase::AllTrim(s_.cPfad), c.chosen);
    EXPECT_GE(s_.cPfad.size(), c.before.size());
  }
}

TEST_F(SearchTest, RegistryChoiceStartsAtTheTableInThePath) {
  SetTableRegistry({{"SKUND", 2, kDaten}, {"RBET", 3, kDaten}, {"RBET01", 1, kDaten}});
  s_.cPfad = plat::xbase::PadR(Path("RBET01.DBF"), kPathLength);
  choice_answer_ = 1;
  EXPECT_TRUE(Def_Wahl(s_));
  EXPECT_EQ(*choices_[0].nStart, 3);
  EXPECT_EQ(s_.cPfad, Path("SKUND.DBF"));
  EXPECT_EQ(s_.cPfad.size(), 25u);
  SetTableRegistry({{"RBET01", 1, kDaten}, {"RBET", 3, kDaten}});
  s_.cPfad = Path("RBET01.DBF");
  choice_answer_ = 0;
  EXPECT_FALSE(Def_Wahl(s_));
  EXPECT_EQ(*choices_[1].nStart, 2);
  EXPECT_EQ(s_.cPfad, Path("RBET01.DBF"));
}

TEST_F(SearchTest, FileDialogTakesExistingTablesOnly) {
  MakeTable(Path("SKUND.DBF"), {{"A", 'C', 1, 0}});
  responder_.AnswerText(R"(f:\allgem\daten\skund.dbf)");
  EXPECT_TRUE(Wahl_Datei(s_));
  EXPECT_EQ(s_.cPfad, plat::xbase::PadR(R"(f:\allgem\daten\skund.dbf)", kPathLength));
  responder_.AnswerText(Path("FEHLT.DBF"));
  EXPECT_FALSE(Wahl_Datei(s_));
  EXPECT_EQ(s_.cPfad, plat::xbase::PadR(R"(f:\allgem\daten\skund.dbf)", kPathLength));
}

// The dialog answers with host paths; one below a drive's folder becomes the
// drive's path, any other stays as it is, and no name changes case.
TEST_F(SearchTest, FileDialogTakesHostPathsAsChosen) {
  const std::filesystem::path elsewhere = root_ / "elsewhere" / "Kunden";
  std::filesystem::create_directories(elsewhere);
  MakeTable((elsewhere / "rbet.dbf").string(), {{"A", 'C', 1, 0}});
  MakeTable(Path("skund.dbf"), {{"A", 'C', 1, 0}});
  struct Case {
    std::string chosen;
    std::string taken;
  };
  const std::string long_path = (elsewhere / "rbet.dbf").string();
  const Case cases[] = {
      {long_path, long_path},
      {(root_ / "F" / "ALLGEM" / "DATEN" / "skund.dbf").string(), Path("skund.dbf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    responder_.AnswerText(c.chosen);
    EXPECT_TRUE(Wahl_Datei(s_));
    EXPECT_EQ(plat::xbase::AllTrim(s_.cPfad), c.taken);
    EXPECT_GE(s_.cPfad.size(), static_cast<size_t>(kPathLength));
  }
}

}  // namespace
}  // namespace juv::dbmanu
