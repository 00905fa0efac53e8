#include "framework/business/invoicing/vat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "framework/base/main_window_config.h"
#include "framework/business/invoicing/invoicing_test_fixture.h"
#include "platform/os/path_map.h"
#include "platform/table/ntx_format.h"

namespace juv {
namespace {

class VatTest : public InvoicingTest {
 protected:
  void SetUp() override {
    InvoicingTest::SetUp();
    MakeStexte({{"MWS", "000", "Mehrwertsteuer"},
                {"MWS", "001", "19,00"},
                {"MWS", "002", " 7.00 %"},
                {"MWS", "003", "19.00"},
                {"MWS", "004", "16,00"},
                {"MWT", "001", "5,00"}});
    Make("SLAND", {{"KFZ", 'C', 3}, {"EUMITGL", 'C', 1}},
         {{"   ", "J"}, {"A  ", "J"}, {"CH ", "N"}}, {"KFZ"});
    const std::vector<plat::table::FieldDescriptor> account = {
        {"KONTO", 'C', 7}, {"KFZ", 'C', 3}, {"USTID", 'C', 15}, {"UST_OK_JN", 'C', 1}};
    Make("SKUND", account,
         {{"1000001", "   "},
          {"1000002", "A  ", "ATU12345678", "J"},
          {"1000003", "A  ", "ATU12345678", "N"},
          {"1000004", "A  ", "", "J"},
          {"1000005", "CH ", "", ""},
          {"1000006", "XX ", "", ""},
          {"4999999", "A  ", "", ""}});
    Make("RKUND", account, {{"5000000", "CH "}});
    oMainWindow().nMwStHalbe = 19;
  }

  // The title (E-messages) or second line (warnings) of every box shown.
  std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    for (const TestResponder::Shown& s : answers().shown()) {
      if (s.kind != BoxKind::kMeldung) continue;
      ids.push_back(s.title != " JUV Meldung"                              ? s.title.substr(9)
                    : s.lines[1].find("bestätigte") != std::string::npos   ? "W1"
                    : s.lines[1].find("eingetragene") != std::string::npos ? "W2"
                                                                           : s.lines[0]);
    }
    return ids;
  }
};

TEST_F(VatTest, RatesAndCodes) {
  EXPECT_EQ(GET_MWST_SATZ("001"), 19);
  EXPECT_EQ(GET_MWST_SATZ("002"), 7);
  EXPECT_EQ(GET_MWST_SATZ("000"), 0);
  EXPECT_EQ(GET_MWST_SATZ("999"), 0);
  EXPECT_EQ(GET_MWST_KZ(19), "001");  // the lower of two codes
  EXPECT_EQ(GET_MWST_KZ(7), "002");
  EXPECT_EQ(GET_MWST_KZ(0), "000");  // the head record reads as 0
  EXPECT_TRUE(answers().MessageLines().empty());
  EXPECT_EQ(GET_MWST_KZ(5), "");  // kind "MWT" is not looked at
  EXPECT_EQ(
      answers().MessageLines(),
      (std::vector<std::string>{"Fehler Stammdaten!", "MwSt-Satz:   5,00% nicht verschlüsselt!",
                                "Bitte Service anfordern!"}));
  EXPECT_EQ(GET_MWST_KZ(5, false), "");
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Selected(), "STEXTE");
}

TEST_F(VatTest, RateForAccount) {
  struct Case {
    const char* konto;
    double satz;
    bool found;
    const char* message;
  };
  const Case cases[] = {
      {"1000001", 19, true, nullptr},  // domestic
      {"1000004", 19, true, nullptr},  // EU without VAT id
      {"1000003", 0, true, nullptr},   // EU with an id, confirmed or not
      {"1000005", 0, true, nullptr},   // outside the EU
      {"5000000", 0, true, nullptr},   // RKUND
      {"1999999", 0, false, "Fehler Aufruf ::Get_MwSt_Satz_fuer_Konto( cKonto )!"},
      {"1000006", 0, false, "Fehler: KFZ-Kz unbekannt!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.konto);
    const size_t before = Boxes().size();
    const MwStFuerKonto result = Get_MwSt_Satz_fuer_Konto(c.konto);
    EXPECT_EQ(result.satz, c.satz);
    EXPECT_EQ(result.found, c.found);
    ASSERT_EQ(Boxes().size(), before + (c.message ? 1 : 0));
    if (c.message) {
      EXPECT_EQ(Boxes().back().lines[0], c.message);
    }
  }
  oMainWindow().nMwStHalbe.reset();
  const MwStFuerKonto missing = Get_MwSt_Satz_fuer_Konto("1000001", false);
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(Boxes().back().lines[0], "Fehler Konfiguration: nMwStHalbe fehlt!");
  EXPECT_EQ(Boxes().back().picture, kPictureError);
}

TEST_F(VatTest, InvoiceCheckDecisionTable) {
  struct Case {
    const char* konto;
    bool mwst;
    bool must_confirm;
    std::optional<double> satz;
    bool strict;
    bool ok;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"1999999", false, false, 19, false, false, {"23997"}},
      {"1000006", false, false, 19, false, false, {"23996"}},
      {"1000001", true, false, 19, false, true, {}},
      {"1000001", false, true, 0, false, true, {}},
      {"1000001", true, false, 12, false, false, {"23991"}},
      {"1000001", true, false, std::nullopt, false, true, {}},
      {"1000003", false, true, 0, false, false, {"23994"}},
      {"1000003", false, false, 0, false, true, {}},
      {"1000004", false, false, 0, false, false, {"23993"}},
      {"1000002", false, true, 0, false, true, {}},
      {"1000002", true, true, 19, false, true, {"W1"}},
      {"1000002", true, true, 19, true, false, {"W1"}},
      {"1000003", true, false, 19, false, true, {"W2"}},
      {"1000003", true, false, 19, true, false, {"W2"}},
      {"1000003", true, false, 12, false, false, {"W2", "23991"}},
      {"1000003", true, true, 19, false, true, {}},
      {"1000004", true, false, 19, false, true, {}},
      {"1000005", true, false, 19, false, false, {"23992"}},
      {"1000005", false, false, 0, false, true, {}},
  };
  ASSERT_TRUE(Area("SKUND").Goto(5).ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.konto) + (c.mwst ? " MwSt" : "") + (c.strict ? " strikt" : ""));
    Fresh();
    oMainWindow().lUST_ID_MussBestaetigtSein = c.must_confirm;
    EXPECT_EQ(MWST_Berechnung_OK(c.mwst, "SKUND", c.konto, c.satz, true, c.strict), c.ok);
    EXPECT_EQ(Ids(), c.ids);
    EXPECT_EQ(Recno("SKUND"), 5);
    EXPECT_FALSE(MWST_Berechnung_OK(c.mwst, "SKUND", c.konto, c.satz, false, true) && !c.ok);
  }
}

TEST_F(VatTest, DomesticCheckNeedsTheBlankCountryRow) {
  ASSERT_TRUE(Tables().Close("SLAND").ok());
  Make("SLAND", {{"KFZ", 'C', 3}, {"EUMITGL", 'C', 1}}, {{"A  ", "J"}}, {"KFZ"});
  EXPECT_EQ(Get_MwSt_Satz_fuer_Konto("1000001").satz, 19);
  EXPECT_FALSE(MWST_Berechnung_OK(false, "SKUND", "1000001", std::nullopt));
  EXPECT_EQ(Boxes().back().title, " Fehler #23996");
}

TEST(VatFormulaTest, NetAmountAndServiceDate) {
  EXPECT_EQ(JUV_GetNetto_Betrag(119, 19, 2), 100);
  EXPECT_EQ(JUV_GetNetto_Betrag(100, 19, 1), 84.03);
  EXPECT_EQ(JUV_GetNetto_Betrag(100, 19, 5), 84.03);
  EXPECT_EQ(JUV_GetNetto_Betrag(100, 19, 4), 84.0336);
  struct Case {
    int y, m, d;
    double satz;
    const char* expected;
  };
  const Case cases[] = {
      {2020, 7, 1, 19, "30062020"}, {2020, 12, 31, 7, "30062020"},  {2020, 6, 30, 19, ""},
      {2020, 8, 15, 16, ""},        {2021, 12, 31, 16, "31122020"}, {2021, 1, 1, 5.001, "31122020"},
      {2022, 1, 1, 16, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(GetLeistungsdatumTTMMJJJ(plat::Date::FromYmd(c.y, c.m, c.d), c.satz), c.expected);
  }
  EXPECT_EQ(GetLeistungsdatumTTMMJJJ(plat::Date(), 19), "");
}

// A damaged index under the code list (the rightmost child of the root
// points back to the root): the walk over the kind ends instead of turning
// on the record where the step failed. Run in a child process so that a
// hang is seen as one.
TEST_F(VatTest, DamagedIndexEndsTheWalkOverTheCodes) {
  (void)Tables().Close("STEXTE");
  std::vector<std::vector<plat::Value>> rows;
  for (int i = 1; i <= 300; ++i) {
    char kz[4];
    std::snprintf(kz, sizeof kz, "%03d", i);
    rows.push_back({"MWS", kz, "19,00"});
  }
  MakeStexte(rows);
  (void)Tables().Close("STEXTE");
  const std::filesystem::path ntx = plat::os::HostPath(R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)");
  std::fstream file(ntx, std::ios::in | std::ios::out | std::ios::binary);
  auto le = [&](std::streamoff at, int bytes) {
    unsigned char b[4] = {};
    file.seekg(at);
    file.read(reinterpret_cast<char*>(b), bytes);
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[i];
    return v;
  };
  const uint32_t root = le(plat::table::ntx::kOffRoot, 4);
  const uint32_t n = le(root, 2);
  ASSERT_GT(n, 1u);  // two levels
  const uint32_t last_slot = le(root + 2 + 2 * n, 2);
  const char back[4] = {static_cast<char>(root & 0xFF), static_cast<char>(root >> 8 & 0xFF),
                        static_cast<char>(root >> 16 & 0xFF), static_cast<char>(root >> 24)};
  file.seekp(root + last_slot);
  file.write(back, 4);
  file.close();
  ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "SHARED", kData));

  const char outcome = OutcomeOrHang([] { return GET_MWST_KZ(7, false).empty() ? 'y' : 'n'; });
  EXPECT_EQ(outcome, 'y') << "0: still running after 20 s";
}

}  // namespace
}  // namespace juv
