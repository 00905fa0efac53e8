#include "framework/business/orders/hire_voices.h"

#include <gtest/gtest.h>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/base/main_window_config.h"
#include "platform/base/thread_settings.h"

namespace juv {
namespace {

constexpr const char* kFolder = R"(F:\ABTLEIH\DATEN\)";

class HireVoicesTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    std::filesystem::create_directories(root_ / "F/ABTLEIH/DATEN");
    saved_settings_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;
    plat::CurrentSettings().deleted_hidden = true;
    Table("SBAUF1", {{"AUFTR", 'C', 7}}, {{"0000042"}, {"0000043"}}, {"AUFTR"});
    Table("SBAUF2",
          {{"AUFTR", 'C', 7},
           {"LIEFERUNG", 'C', 2},
           {"STIMME", 'C', 3},
           {"MATNR", 'C', 6},
           {"RAUS", 'C', 4},
           {"REIN", 'C', 4}},
          {{"0000042", "00", "V1 ", "M1", "   6", "   4"},
           {"0000042", "00", "FL ", "M1", "   2", "   2"},
           {"0000042", "00", "V2 ", "M2", "   1", "    "},
           {"0000042", "00", "XX ", "M9", "   1", "   1"},
           {"0000042", "00", "VC ", "M1", "   3", "    "},
           {"0000042", "00", "KB ", "M1", "   2", "    "},
           {"0000042", "01", "V1 ", "M1", "  10", "   7"},
           {"0000043", "00", "FL ", "M1", "   5", "   5"},
           {"0000043", "01", "V1 ", "M1", "  10", "   7"}},
          {"AUFTR+LIEFERUNG"});
    Table("SMAT02",
          {{"MATNR", 'C', 6}, {"WERKNR", 'C', 7}, {"SATZNR", 'C', 6}, {"ZUSATZTIT", 'C', 20}},
          {{"M1", "1000001", "S-11", ""}, {"M2", "1000001", "S-12", "Neufassung"}}, {"MATNR"});
    Table("STEXTE", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 20}, {"BEZ2", 'C', 40}},
          {{"INS", "FL ", "Flöte", "[E=Flute][F=Flûte]"},
           {"INS", "KB ", "Kontrabass", ""},
           {"INS", "V1 ", "Violine 1", "[E=Violin 1]"},
           {"INS", "V2 ", "Violine 2", "[E=Violin 2]"},
           {"INS", "VC ", "Violoncello", ""}},
          {"ART+KZ"});
    Table("SMEMO", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZMEMO", 'M', 10}}, {}, {"ART+KZ"});
    (void)Tables().Find("SBAUF1")->GoTop();
  }
  void TearDown() override {
    (void)Tables().CloseAll();
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  void Table(const std::string& name, std::vector<plat::table::FieldDescriptor> fields,
             const std::vector<std::vector<plat::Value>>& rows, const std::string& key) {
    const std::string dbf = kFolder + name + ".DBF";
    MakeTable(dbf, std::move(fields), rows);
    MakeNtx(dbf, kFolder + name + "K1.NTX", key);
    ASSERT_TRUE(JUV_USE(name, name, {name + "K1"}, "SHARED", kFolder));
  }

  void Memo(const std::string& text) {
    plat::table::WorkArea* smemo = Tables().Find("SMEMO");
    ASSERT_TRUE(smemo->AppendBlank().ok());
    ASSERT_TRUE(smemo->Put("ART", "PAR").ok());
    ASSERT_TRUE(smemo->Put("KZ", "LST").ok());
    ASSERT_TRUE(smemo->Put("BEZMEMO", plat::Value::MakeMemo(text)).ok());
    ASSERT_TRUE(smemo->Unlock().ok());
  }

  plat::ThreadSettings saved_settings_;
};

TEST_F(HireVoicesTest, CategoriesFromTheMemo) {
  Memo(
      "Kategorien der Lieferscheine\r\n"
      "DEF|A00-FZZ |D=Holz|E=Woodwind\r\n"
      "DEF|K00:KZZ\r\n"
      "DEF|V00/VZZ |D= Streicher |E=Strings\r\n");
  EXPECT_EQ(Get_Array_LEIH_Stimmen_Kategorien("E"),
            (std::vector<StimmenKategorie>{{"Woodwind", "A00", "FZZ"},
                                           {"Ohne BezeichnungK00-KZZ", "K00", "KZZ"},
                                           {"Strings", "V00", "VZZ"}}));
  EXPECT_EQ(Get_Array_LEIH_Stimmen_Kategorien("F")[2].name, "Streicher");  // German instead
}

TEST_F(HireVoicesTest, FaultyMemosGiveOneErrorRow) {
  struct Case {
    std::optional<std::string> memo;
    const char* error;
  };
  const Case cases[] = {
      {std::nullopt, "Fehler #1 Kategorien SMEMO/PAR/LST"},
      {"\r\n", "Fehler #2 Kategorien SMEMO/PAR/LST"},
      {"DEF|A00-FZZ |D=Holz\r\nDEF|VZZ-V00 |D=Streicher", "Fehler #3 Kategorien SMEMO/PAR/LST"},
      {"DEF|A0", "Fehler #3 Kategorien SMEMO/PAR/LST"},
      {"\n\n", "Fehler #4 Kategorien SMEMO/PAR/LST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    plat::table::WorkArea* smemo = Tables().Find("SMEMO");
    while (smemo->GoTop().ok() && !smemo->eof()) {
      ASSERT_TRUE(*smemo->LockRecord());
      ASSERT_TRUE(smemo->Delete().ok());
      ASSERT_TRUE(smemo->Unlock().ok());
    }
    if (c.memo) Memo(*c.memo);
    EXPECT_EQ(Get_Array_LEIH_Stimmen_Kategorien("D"),
              (std::vector<StimmenKategorie>{{c.error, "000", "ZZZ"}}));
  }
}

TEST_F(HireVoicesTest, VoicesOfADelivery) {
  std::string materials = "x";
  std::string title = "x";
  const std::vector<StimmeRow> voices =
      Get_Array_LEIH_Stimmen_Lieferung("LIEFERUNG", "0000042", "00", "E", materials, title);
  EXPECT_EQ(voices, (std::vector<StimmeRow>{{"FL ", "Flute", 2},
                                            {"KB ", "Kontrabass", 2},
                                            {"V1 ", "Violin 1", 6},
                                            {"V2 ", "Violin 2 [S-12]", 1},
                                            {"VC ", "Violoncello", 3},
                                            {"XX ", "Stimme unbekannt: XX  [??]", 1}}));
  EXPECT_EQ(materials, "S-11,S-12,??");
  EXPECT_EQ(title, "Neufassung          ");
  EXPECT_EQ(Tables().Current()->alias(), "SBAUF2");
  // Returned copies, every delivery.
  const std::vector<StimmeRow> back =
      Get_Array_LEIH_Stimmen_Lieferung("RÜCKBUCHUNG", "0000042", "", "D", materials, title);
  ASSERT_EQ(back.size(), 7u);
  EXPECT_EQ(back[2], (StimmeRow{"V1 ", "Violine 1", 4}));
  EXPECT_EQ(back[3], (StimmeRow{"V1 ", "Violine 1", 7}));  // equal codes keep table order
}

TEST_F(HireVoicesTest, PrintRowsFillTheConfiguredColumns) {
  Memo("DEF|A00-WZZ |D=Alle\r\nDEF|V00-VZZ |D=Streicher\r\nDEF|Q00-QZZ |D=Leer");
  std::string materials;
  std::string title;
  oMainWindow().nSpaltenLieferschein = 4;
  const auto rows = Get_Array_LEIH_Stimmen_Druckfertig({}, "0000042", {}, "X", materials, title);
  ASSERT_EQ(rows.size(), 2u);  // the empty category gets no row
  EXPECT_EQ(rows[0], (std::array<std::string, 4>{"Alle:", "2 Flöte\r\n1 Violine 2 [S-12]",
                                                 "2 Kontrabass\r\n3 Violoncello", "6 Violine 1"}));
  EXPECT_EQ(rows[1][0], "Streicher:");
  oMainWindow().nSpaltenLieferschein = 2;
  EXPECT_EQ(Get_Array_LEIH_Stimmen_Druckfertig({}, "0000042", {}, {}, materials, title)[1],
            (std::array<std::string, 4>{
                "Streicher:", "6 Violine 1\r\n1 Violine 2 [S-12]\r\n3 Violoncello", "", ""}));
  // Missing means 4; out of range is held to 2..4.
  oMainWindow().nSpaltenLieferschein.reset();
  EXPECT_EQ(Get_Array_LEIH_Stimmen_Druckfertig({}, "0000042", {}, {}, materials, title)[0][3],
            "6 Violine 1");
  oMainWindow().nSpaltenLieferschein = 9;
  EXPECT_EQ(Get_Array_LEIH_Stimmen_Druckfertig({}, "0000042", {}, {}, materials, title)[0][3],
            "6 Violine 1");
}

TEST_F(HireVoicesTest, CopiesStillOut) {
  ASSERT_TRUE(Tables().Find("SBAUF2")->Goto(8).ok());
  // 6+2+1+1+3+2+10 = 25 sent, 4+2+1+7 = 14 back.
  EXPECT_EQ(JUV_LEIH_GETANZFEHLSTIMMEN("0000042"), 11);
  EXPECT_EQ(JUV_LEIH_GETANZFEHLSTIMMEN("0000043"), 3);
  EXPECT_EQ(JUV_LEIH_GETANZFEHLSTIMMEN("0000099"), 0);
  EXPECT_EQ(Tables().Find("SBAUF2")->recno(), 8u);
  EXPECT_EQ(Tables().Current()->alias(), "SBAUF2");
}

TEST_F(HireVoicesTest, CustomerVariantTakesTheOrdersTitle) {
  oMainWindow().cJUV_Kunde = "BRELVAN";
  Table("AUFSTA", {{"KEY", 'C', 8}, {"WWW_INFO", 'C', 30}},
        {{"L0000041", "Andere"}, {"L0000042", "Tournee 2027"}}, {"KEY"});
  ASSERT_TRUE(Tables().Find("AUFSTA")->Goto(1).ok());
  std::string materials;
  std::string title;
  const std::vector<StimmeRow> voices =
      Get_Array_LEIH_Stimmen_Lieferung("LIEFERUNG", "0000042", "00", "D", materials, title);
  EXPECT_EQ(title, "Tournee 2027                  ");  // the material's title does not replace it
  EXPECT_EQ(materials, "S-11,S-12,??");
  EXPECT_EQ(Tables().Find("AUFSTA")->recno(), 1u);
  EXPECT_EQ(voices[3].name, "Violine 2 [S-12]");
}

}  // namespace
}  // namespace juv
