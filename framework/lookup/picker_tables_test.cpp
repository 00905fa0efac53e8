#include "framework/lookup/picker_tables.h"

#include <gtest/gtest.h>

#include "framework/access/table_access_fixture.h"

namespace juv {
namespace {

using plat::table::FieldDescriptor;

class PickerTablesTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    const std::vector<FieldDescriptor> fields = {{.name = "NR", .type = 'C', .length = 6}};
    MakeTable(R"(F:\ABTRECHT\DATEN\RBET.DBF)", fields, {{"000001"}, {"000002"}});
    MakeNtx(R"(F:\ABTRECHT\DATEN\RBET.DBF)", R"(F:\ABTRECHT\DATEN\RBETK1.NTX)", "NR");
    SetTableRegistry({{"RBET", 1, R"(F:\ABTRECHT\DATEN\)"}});
    ASSERT_TRUE(RegisterWindow("Konten", {{"RBET   ALIAS RBET_S", "SHARED"},
                                          {"RBET ALIAS RBET", "READONLY"}})
                    .ok());
    // A result table of an SQL search in the temp folder, with K1 and K3 but no K2.
    MakeTable(R"(C:\TEMP\SQLERG.DBF)", fields, {{"000003"}, {"000001"}});
    MakeNtx(R"(C:\TEMP\SQLERG.DBF)", R"(C:\TEMP\SQLERGK1.NTX)", "NR");
    MakeNtx(R"(C:\TEMP\SQLERG.DBF)", R"(C:\TEMP\SQLERGK3.NTX)", "DESCEND(NR)");
    // An extra table outside the registry.
    std::filesystem::create_directories(root_ / "C/LOKAL");
    MakeTable(R"(C:\LOKAL\TERMINE.DBF)", fields, {{"000009"}});
  }

  std::vector<std::string> OpenAliases() {
    std::vector<std::string> aliases;
    for (int i = 1; i <= plat::table::kMaxWorkAreas; ++i) {
      if (plat::table::WorkArea* area = Tables().At(i)) aliases.push_back(area->alias());
    }
    return aliases;
  }
};

TEST_F(PickerTablesTest, RegistryAliasMatchesIgnoringCase) {
  EXPECT_EQ(DBINFO_GetDateiname("rbet_s"), "RBET");
  EXPECT_EQ(DBINFO_GetDateiname("UNBEKANNT"), "");
  const std::optional<std::vector<std::string>> opened = AUSKUNFT_OEFFNEN("rbet_s", {});
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, std::vector<std::string>{"rbet_s"});
  plat::table::WorkArea* area = Tables().Find("RBET_S");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->mode(), plat::table::ShareMode::kReadOnly);
  EXPECT_EQ(area->order_count(), 1);
}

TEST_F(PickerTablesTest, TempTableTakesTheIndexesThatExistInOrder) {
  const std::optional<std::vector<std::string>> opened = AUSKUNFT_OEFFNEN("SQLERG", {"RBET"});
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, (std::vector<std::string>{"SQLERG", "RBET"}));
  plat::table::WorkArea* area = Tables().Find("SQLERG");
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->order_count(), 2);
  EXPECT_EQ(area->OrderAt(1).key.text(), "NR");
  EXPECT_EQ(area->OrderAt(2).key.text(), "DESCEND(NR)");
}

TEST_F(PickerTablesTest, ExtraTableRowOpensAndMatchesTheAliasExactly) {
  const std::string folder = R"(C:\LOKAL\)";
  oMainWindow().aZusatzDateien = {
      plat::Value(plat::ValueArray{"FEHLT", "TERMIN", folder}),  // file missing: passed over
      plat::Value(plat::ValueArray{"TERMINE", "TERMIN", folder}),
      plat::Value(plat::ValueArray{"TERMINE", "TERMIN", folder})};  // the first that opens wins
  const std::optional<std::vector<std::string>> opened = AUSKUNFT_OEFFNEN("TERMIN", {});
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(OpenAliases(), std::vector<std::string>{"TERMIN"});
  SessionSet none;
  AUSKUNFT_SCHLIESSEN(*opened, none);

  // Case counts in the extra-table list.
  EXPECT_EQ(DBINFO_OPENAUSZUSATZTABELLE("termin"), false);
}

TEST_F(PickerTablesTest, UnknownAliasShowsTheMessageAndLeavesNothingOpen) {
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(AUSKUNFT_OEFFNEN("RBET", {"NIRGENDS"}).has_value());
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"DBINFO_GetDateiname/Fehler Dateitabelle!",
                                      "Alias nicht entschlüsselt: NIRGENDS",
                                      "Programm wird abgebrochen!"}));
  EXPECT_EQ(responder_.shown().back().picture, kPictureError);
  EXPECT_TRUE(OpenAliases().empty());
}

TEST_F(PickerTablesTest, EntryWithoutAliasSeparatorIsReported) {
  ASSERT_TRUE(RegisterWindow("Kaputt", {{"RBET RBET_X", "READONLY"}}).ok());
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(DBINFO_GetDateiname("RBET_X").has_value());
  EXPECT_EQ(responder_.MessageLines()[1], "Eintrag: RBET RBET_X");
  // An entry the search stops before is not examined.
  EXPECT_EQ(DBINFO_GetDateiname("RBET_S"), "RBET");
}

TEST_F(PickerTablesTest, RegisteredTableThatDoesNotOpenGivesUp) {
  SetTableRegistry({{"RBET", 1, R"(F:\ANDERS\DATEN\)"}});
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(AUSKUNFT_OEFFNEN("SQLERG", {"RBET"}).has_value());
  EXPECT_EQ(responder_.MessageLines()[0], "Fehler beim Öffnen einer Auskunftsdatei:");
  EXPECT_EQ(responder_.MessageLines()[1], "Alias: RBET");
  EXPECT_TRUE(OpenAliases().empty());  // SQLERG, opened first, is closed again
}

TEST_F(PickerTablesTest, CloseLeavesNoAliasAndNoSession) {
  std::optional<std::vector<std::string>> opened = AUSKUNFT_OEFFNEN("RBET_S", {"SQLERG"});
  ASSERT_TRUE(opened.has_value());
  opened->push_back("NIE_GEOEFFNET");  // closing an alias that is not open is harmless
  SessionSet sessions = Connect_To_Server();
  AUSKUNFT_SCHLIESSEN(*opened, sessions);
  EXPECT_TRUE(OpenAliases().empty());
  EXPECT_EQ(sessions.dictionary, nullptr);
}

}  // namespace
}  // namespace juv
