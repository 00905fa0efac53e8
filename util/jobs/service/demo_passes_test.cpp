// The table passes on their own (progress on the busy light) and the demo
// contact data file the deliverable ships.

#include "util/jobs/service/demo_passes.h"

#include <gtest/gtest.h>

#include "util/jobs/service/demo_kontakt.h"
#include "util/jobs/service/demo_test_fixture.h"

namespace juv {
namespace {

class DemoPassTest : public DemoTest {
 protected:
  // The busy-light hints a share pass over `records` records shows.
  std::vector<std::string> Hints(int records) {
    MakeTable("RBET01");
    EXPECT_TRUE(Use("RBET01"));
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("RBET01");
    for (int i = 0; i < records; ++i) {
      EXPECT_TRUE(area->AppendBlank().ok());
    }
    EXPECT_TRUE(area->Commit().ok());
    const size_t shown_before = responder_.shown().size();
    DemoPassState state;
    EXPECT_TRUE(DemoPassLaufen(DemoPass::kAnteilZyklisch, *area, state).ok());
    CloseAlias("RBET01");
    std::vector<std::string> hints;
    const std::vector<TestResponder::Shown> shown = responder_.shown();
    for (size_t i = shown_before; i < shown.size(); ++i) {
      if (shown[i].kind == BoxKind::kBusyLight) hints.push_back(shown[i].lines.at(0));
    }
    return hints;
  }
};

TEST_F(DemoPassTest, ProgressEveryTwoHundredRecords) {
  struct Case {
    int records;
    std::vector<std::string> hints;
  };
  const Case cases[] = {
      {0, {"RBET01..."}},
      {199, {"RBET01..."}},
      {200, {"RBET01...", "RBET01...200"}},
      {401, {"RBET01...", "RBET01...200", "RBET01...400"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    EXPECT_EQ(Hints(c.records), c.hints);
  }
}

TEST(DemoKontaktTest, ShippedFileIsCompleteAndFictional) {
  const DemoKontaktRead read = ReadDemoKontakt(DemoKontaktPath());
  ASSERT_TRUE(read.kontakt.has_value()) << read.error;
  const DemoKontakt& k = *read.kontakt;
  EXPECT_EQ(k.verlag, "DEM");
  EXPECT_TRUE(k.email.ends_with("@example.org"));
  EXPECT_TRUE(k.homepage.ends_with("example.org"));
  // No German bank code begins with 0.
  EXPECT_EQ(k.bank1.blz[0], '0');
  EXPECT_EQ(k.bank2.blz[0], '0');
  EXPECT_EQ(k.geboren, plat::Date::FromYmd(1970, 4, 1));
}

TEST(DemoKontaktTest, IncompleteFilesAreRefusedNamingTheEntry) {
  std::string full =
      "[DEMO_KONTAKT]\nKurzname=A, B\nName=B A\nFirma=F\nStrasse=S\nPLZ=1\n"
      "Ort=O\nTelefon=1\nFax=2\nEMail=a@example.org\nHomepage=example.org\n"
      "SteuerNr=0\nGeboren=01.02.1990\nBank1_BLZ=00000000\nBank1_Name=N\n"
      "Bank1_Konto=1\nBank2_BLZ=00000001\nBank2_Name=M\nBank2_Konto=2\n"
      "Verlag=DEM\n";
  ASSERT_TRUE(ParseDemoKontakt(full).kontakt.has_value()) << ParseDemoKontakt(full).error;
  struct Case {
    std::string from, to, error;
  };
  const Case cases[] = {
      {"[DEMO_KONTAKT]", "[ANDERS]", "Abschnitt [DEMO_KONTAKT] fehlt"},
      {"Fax=2\n", "", "Eintrag fehlt: FAX"},
      {"Verlag=DEM", "Verlag=DEMO", "Verlag nicht dreistellig: DEMO"},
      {"Bank2_BLZ=00000001", "Bank2_BLZ=0000", "Bankleitzahl nicht achtstellig: 0000"},
      {"Geboren=01.02.1990", "Geboren=31.02.1990", "Eintrag fehlt: GEBOREN (tt.mm.jjjj)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::string text = full;
    text.replace(text.find(c.from), c.from.size(), c.to);
    const DemoKontaktRead read = ParseDemoKontakt(text);
    EXPECT_FALSE(read.kontakt.has_value());
    EXPECT_EQ(read.error, c.error);
  }
}

}  // namespace
}  // namespace juv
