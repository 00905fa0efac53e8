#include "framework/access/sort_tables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/access/table_access_fixture.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

const std::vector<plat::table::FieldDescriptor> kOrte = {
    {"KFZ", 'C', 3, 0}, {"LAND", 'C', 30, 0}, {"ORT", 'C', 30, 0}};

class SortTablesTest : public TableAccessTest {
 protected:
  void Touch(const std::string& relative) { std::ofstream(root_ / relative) << "x"; }
  SortTableArgs Orte() { return SortTableArgs{"ORTE", kOrte, "KFZ+UPPER(ORT)"}; }

  // Appends towns and answers the ORT values in the controlling order.
  std::vector<std::string> FillAndRead(plat::table::WorkArea& area) {
    for (const char* ort : {"Kiel", "aachen", "Bonn"}) {
      EXPECT_TRUE(area.AppendBlank().ok());
      EXPECT_TRUE(area.Put("KFZ", plat::Value("D")).ok());
      EXPECT_TRUE(area.Put("ORT", plat::Value(ort)).ok());
      EXPECT_TRUE(area.Put("LAND", plat::Value(std::string("Land ") + ort)).ok());
    }
    std::vector<std::string> order;
    EXPECT_TRUE(area.GoTop().ok());
    while (!area.eof()) {
      order.push_back(plat::xbase::Trim(area.Get("ORT")->AsString()));
      EXPECT_TRUE(area.Skip().ok());
    }
    return order;
  }
};

TEST_F(SortTablesTest, LeavesExactlyItsFiles) {
  struct Case {
    const char* what;
    std::array<std::optional<std::string>, 4> more_keys;
    std::vector<std::string> files;
    int orders;
  };
  const Case cases[] = {
      {"K1 only", {}, {"ORTE.DBF", "ORTEK1.NTX"}, 1},
      {"K1 and K2", {"UPPER(LAND)"}, {"ORTE.DBF", "ORTEK1.NTX", "ORTEK2.NTX"}, 2},
      {"K4 and K5",
       {"ORT", "LAND", "KFZ", "UPPER(ORT)"},
       {"ORTE.DBF", "ORTEK1.NTX", "ORTEK2.NTX", "ORTEK3.NTX", "ORTEK4.NTX", "ORTEK5.NTX"},
       5},
      {"K3 without K2", {std::nullopt, "LAND"}, {"ORTE.DBF", "ORTEK1.NTX", "ORTEK3.NTX"}, 2},
      {"empty K2 skipped", {"", "LAND"}, {"ORTE.DBF", "ORTEK1.NTX", "ORTEK3.NTX"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leftovers of an earlier table, and a stranger that only shares the letters.
    for (const char* old : {"C/TEMP/ORTE.DBT", "C/TEMP/ORTEK2.NTX", "C/TEMP/ORTEK5.NTX"}) {
      Touch(old);
    }
    Touch("C/TEMP/ORTE_NOTIZEN.TXT");
    SortTableArgs args = Orte();
    args.more_keys = c.more_keys;
    SORTANLAGE(args);
    plat::table::WorkArea* area = Tables().Current();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->alias(), "ORTE");
    EXPECT_EQ(area->mode(), plat::table::ShareMode::kExclusive);
    EXPECT_EQ(area->order_count(), c.orders);
    EXPECT_EQ(area->order(), 1);
    std::vector<std::string> expected = c.files;
    expected.push_back("ORTE_NOTIZEN.TXT");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(HostNames("C/TEMP"), expected);
    EXPECT_EQ(FillAndRead(*area), (std::vector<std::string>{"aachen", "Bonn", "Kiel"}));
    ASSERT_TRUE(Tables().Close("ORTE").ok());
  }
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(SortTablesTest, FolderAndAliasAsGiven) {
  SortTableArgs args{"JUVSRT", {{"KONTO", 'C', 7, 0}, {"KURZ", 'C', 20, 0}}, "KURZ + KONTO"};
  args.alias = "KUNDSORT";
  args.folder = "  F:\\NEU\\SORT  ";  // blanks around, no closing backslash, missing
  SORTANLAGE(args);
  EXPECT_NE(Tables().Find("KUNDSORT"), nullptr);
  EXPECT_EQ(HostNames("F/NEU/SORT"), (std::vector<std::string>{"JUVSRT.DBF", "JUVSRTK1.NTX"}));
}

TEST_F(SortTablesTest, ServerCdxFormBuildsTags) {
  oMainWindow().lADS_Datenbank = true;
  oMainWindow().cADS_TableType = "CDX";
  Touch("F/ALLGEM/DATEN/ORTEK1.NTX");
  Touch("F/ALLGEM/DATEN/ORTE_ALT.TXT");
  SortTableArgs args = Orte();
  args.folder = R"(F:\ALLGEM\DATEN\)";
  args.more_keys = {"", "UPPER(LAND)"};
  SORTANLAGE(args);
  plat::table::WorkArea* area = Tables().Current();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->engine(), plat::table::TableEngine::kFoxCdx);
  EXPECT_EQ(area->order_count(), 2);  // ORTEK1 and ORTEK3; the empty K2 is no tag
  EXPECT_EQ(HostNames("F/ALLGEM/DATEN"),
            (std::vector<std::string>{"ORTE.CDX", "ORTE.DBF", "ORTE_ALT.TXT"}));
  EXPECT_EQ(FillAndRead(*area), (std::vector<std::string>{"aachen", "Bonn", "Kiel"}));
}

TEST_F(SortTablesTest, TableHeldOpenCannotBeReplaced) {
  SORTANLAGE(Orte());
  plat::table::ContextScope another_window;  // the first table stays open
  responder_.AnswerKey(kKeyReturn);
  EXPECT_THROW(SORTANLAGE(Orte()), ProgramEnd);
  EXPECT_EQ(
      responder_.MessageLines(),
      (std::vector<std::string>{"Löschen einer temporären Sortdatei fehlgeschlagen!",
                                "Datei:", R"(C:\TEMP\ORTE.DBF)", "Programm wird abgebrochen!"}));
}

TEST_F(SortTablesTest, BadKeyEndsTheProgram) {
  SortTableArgs args = Orte();
  args.more_keys = {"NOSUCHFIELD"};
  responder_.AnswerKey(kKeyReturn);
  EXPECT_THROW(SORTANLAGE(args), ProgramEnd);
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Anlage einer temporären Key-Datei fehlgeschlagen!", "Datei:",
                                      R"(C:\TEMP\ORTEK2.NTX)", "Programm wird abgebrochen!"}));
}

}  // namespace
}  // namespace juv
