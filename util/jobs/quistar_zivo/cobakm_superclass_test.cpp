// The former system's format conversions of the Vienna site.
#include "util/jobs/quistar_zivo/cobakm_superclass.h"

#include "platform/xbase/date_format.h"
#include "util/jobs/quistar_ffm/quistar_test_fixture.h"

namespace juv {
namespace {

TEST(CobAkm, CountryCodeListsRoundTrip) {
  const std::vector<std::vector<std::string>> lists = {{}, {"A  "}, {"D  ", "CH ", "I  "}};
  for (const auto& codes : lists) {
    const std::string text = QW_COBAKM_SUPERCLASS::KFZ_Array_To_String(codes);
    EXPECT_EQ(QW_COBAKM_SUPERCLASS::KFZ_String_To_Array(text), codes) << text;
  }
  EXPECT_EQ(QW_COBAKM_SUPERCLASS::KFZ_Array_To_String({}), "*");
  EXPECT_EQ(QW_COBAKM_SUPERCLASS::KFZ_Array_To_String({"D", "CH"}), "*D  *CH *");
  // Without its closing "*" the last code is lost.
  EXPECT_EQ(QW_COBAKM_SUPERCLASS::KFZ_String_To_Array("*D  *CH "),
            (std::vector<std::string>{"D  "}));
}

TEST(CobAkm, NumbersWithDecimalComma) {
  struct Case {
    const char* text;
    const char* ganz;
    const char* dezimal;
  };
  const Case cases[] = {{"12,05", "0000000012", "05"},
                        {"12,5", "0000000012", "50"},  // twelve and a half
                        {"12", "0000000012", "00"},
                        {"", "0000000000", "00"},
                        {"7,", "0000000007", "00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto neu = QW_COBAKM_SUPERCLASS::FormatAltZuNeu(c.text);
    EXPECT_EQ(neu[0], c.ganz);
    EXPECT_EQ(neu[1], c.dezimal);
  }
  EXPECT_EQ(QW_COBAKM_SUPERCLASS::FormatNeuZuAlt("0000000012", "05"), "12,05");
  EXPECT_EQ(QW_COBAKM_SUPERCLASS::FormatNeuZuAlt("0000000012", "50", 8), "12,50   ");
  EXPECT_EQ(QW_COBAKM_SUPERCLASS::FormatNeuZuAlt("0000000012", "50", 3), "12,");
  EXPECT_EQ(QW_COBAKM_SUPERCLASS::FormatAltZuNeu("3,25", {4, 3})[1], "250");
  EXPECT_DOUBLE_EQ(QW_COBAKM_SUPERCLASS::ConvertStringToNum(" 12,345 ", 2), 12.35);
  EXPECT_DOUBLE_EQ(QW_COBAKM_SUPERCLASS::ConvertStringToNum("12,5"), 13);
  EXPECT_DOUBLE_EQ(QW_COBAKM_SUPERCLASS::ConvertStringToNum("abc"), 0);
}

TEST(CobAkm, DatesWithIllAndProt) {
  struct Case {
    const char* text;
    const char* datum;
    const char* ill;
    const char* prot;
  };
  const Case cases[] = {{"20240315", "20240315", "N", "N"},
                        {" 20240315 ill", "", "J", "N"},
                        {"Prot", "", "N", "J"},
                        {"00000000", "", "N", "N"},
                        {"2024031", "", "N", "N"},
                        {"illprot", "", "J", "J"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DatumIllProt d = QW_COBAKM_SUPERCLASS::Get_Datum_Ill_Prot(c.text);
    EXPECT_EQ(plat::xbase::Dtos(d.datum), std::string(c.datum).empty() ? "        " : c.datum);
    EXPECT_EQ(d.ill, c.ill);
    EXPECT_EQ(d.prot, c.prot);
  }
}

class CobAkmTablesTest : public QuistarJobTest {
 protected:
  void SetUp() override {
    QuistarJobTest::SetUp();
    MakeTable("SLAND");
    MakeTable("GTERRI");
    ASSERT_TRUE(Use("SLAND", "SHARED"));
    for (const auto& [kfz, land] :
         std::vector<std::pair<std::string, std::string>>{{"   ", "OHNE"},
                                                          {"A  ", "ÖSTERREICH"},
                                                          {" I ", "X"},
                                                          {"D  ", "DEUTSCHLAND"},
                                                          {"CH ", ""},
                                                          {"I  ", "ITALIEN"},
                                                          {"   ", "NOCHMAL"}}) {
      Add("SLAND", {{"KFZ", plat::Value(kfz)}, {"LAND", plat::Value(land)}});
    }
    ASSERT_TRUE(Use("GTERRI", "SHARED"));
    const auto terr = [this](const std::string& code, const std::string& welt,
                             const std::string& inc, const std::string& exc) {
      Add("GTERRI", {{"TR_CODE", plat::Value(code)},
                     {"TR_WELT_JN", plat::Value(welt)},
                     {"TR_KFZ_INC", plat::Value(inc)},
                     {"TR_KFZ_EXC", plat::Value(exc)}});
    };
    terr("00401", "J", "*", "*");
    terr("00010", "N", "*D  *A  *", "*");
    terr("00011", "N", "*A  *I  *", "*");
    terr("00040", "N", "*D  *", "*");
    terr("00050", "N", "*I  *", "*CH *");
  }
};

TEST_F(CobAkmTablesTest, InitTakesTheUsableCountryCodes) {
  QW_COBAKM_SUPERCLASS c;
  c.SuperClassInit();
  EXPECT_EQ(c.lInit_Done, true);
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(c.aKFZ_Kennzeichen,
            (std::vector<P>{{"   ", "A  "}, {"   ", "A  "}, {"D  ", "D  "}, {"I  ", "I  "}}));
}

TEST_F(CobAkmTablesTest, TerritoryRowsBecomeWorldFlagAndCountryLists) {
  struct Case {
    const char* text;
    KfzTerritorium want;
  };
  const Case cases[] = {
      {"+00010", {"N", "*D  *A  *", "", ""}},
      {"+00401-00040-00010", {"J", "", "", ""}},
      {"-00040", {"N", "", "*D  *", ""}},
      {"+00010+00011", {"N", "*D  *A  *I  *", "", ""}},
      {"+99999-00040", {"N", "", "*D  *", "99999|"}},
      {"-00050", {"N", "*CH *", "", ""}},
      {"", {"J", "", "", ""}},
      {"+12", {"J", "", "", "12|"}},
  };
  QW_COBAKM_SUPERCLASS c;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const KfzTerritorium t = c.ConvertTerritoryAltZuNeu(k.text);
    EXPECT_EQ(t.welt, k.want.welt);
    EXPECT_EQ(t.inc, k.want.inc);
    EXPECT_EQ(t.exc, k.want.exc);
    EXPECT_EQ(t.nicht_da, k.want.nicht_da);
  }
  EXPECT_EQ(c.lInit_Done, true);
}

}  // namespace
}  // namespace juv
