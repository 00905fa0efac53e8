// The reference forms of the GVL files and the forms a GVL number and an
// ISRC must have, as tables of cases.
#include "util/jobs/veo/gvl_regeln.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace juv::veo {
namespace {

struct Case {
  std::string reference;
  std::string shown;  // katalog.track.version
  std::string status;
};

TEST(GvlRegeln, ExportReferences) {
  const std::vector<Case> cases = {
      {"KX450.7.1", "KX450          .007.01", ""},
      {"KX450.7", "KX450          .000.00", ""},
      {"KX450", "               .000.00", ""},
      {"GOR_GOR_0456_045", "GOR0456        .045.00", ""},
      {"KET_NUB_0007_x_012", "NUB07          .012.00", ""},
      {"UKA0815.1.1", "UKA-IGNORE!    .000.00", "UKA ignoriert!"},
      {"TEQ1.1.1", "TEQ-IGNORE!    .000.00", "TEQ ignoriert!"},
      {"OZBAT1", "OZBAT-IGNORE!  .000.00", "OZBAT ignoriert!"},
      {"MYL", "MYL-IGNORE!    .000.00", "MYL ignoriert!"},
      {"FAW.1.1", "FAW-IGNORE!    .000.00", "FAW ignoriert!"},
      {"YQ7.1.1", "YQ-IGNORE!     .000.00", "YQ ignoriert!"},
      {"DWOL 7.1.0", "DWOL7          .001.00", ""},
      {"VQI 12.2.1", "VQI12          .002.01", ""},
      {"KIRF 3.1.1", "KIRF3          .001.01", ""},
      {"VARN12.1.1", "VARN 12        .001.01", ""},
      {"VARN125.1.1", "VARN125        .001.01", ""},
      {"varn12.1.1", "VARN12         .001.01", ""},
      {"AB47.1.5.5", "AB47           .001.06", ""},
      {" ab 47 . 3 . 1", "AB 47          .003.01", ""},
      {"ABCDEFGHIJKLMNOPQ.1.1", "ABCDEFGHIJKLMNO.001.01", ""},
  };
  for (const Case& c : cases) {
    const GvlSchluessel key = GvlExportReferenz(c.reference);
    EXPECT_EQ(key.Shown(), c.shown) << c.reference;
    EXPECT_EQ(key.status, c.status) << c.reference;
    EXPECT_EQ(key.Key().size(), 20u) << c.reference;
  }
}

TEST(GvlRegeln, StatementReferencesWithTheLabelRewrites) {
  const std::vector<Case> cases = {
      {"BELQ-0815.2.1", "BELQ0815       .002.01", ""},
      {"VARN012.1.1", "VARN 012       .001.01", ""},
      {"VARN125.1.1", "VARN125        .001.01", ""},
      {"VARN 012.1.1", "VARN 012       .001.01", ""},
      {"BX-12.3.1", "BX012          .003.01", ""},
      {"BX-471.1.1", "BX-471         .001.01", ""},
      {"belq-0815.2.1", "BELQ-0815      .002.01", ""},
      {"AB47.3", "AB47           .000.00", ""},
      {"AB47", "               .000.00", ""},
      {"---", "-IGNORE!       .000.00", "UKA ignoriert!"},
      {"7OLT-1.1.1", "7OLT1          .001.01", ""},
      {"KIRF 1.1.1", "KIRF1          .001.01", ""},
      {"DWOL 1.1.1", "DWOL1          .001.01", ""},
      {"TAZU-1.1.1", "TAZU1          .001.01", ""},
      {"NOBR-1.1.1", "NOBR1          .001.01", ""},
      {"GEXS-1.1.1", "GEXS1          .001.01", ""},
      {"FYR-1.1.1", "FYR1           .001.01", ""},
      {"O&U-1.1.1", "O&U1           .001.01", ""},
      {"VQI 1.1.1", "VQI1           .001.01", ""},
      {"UKA1.1.1", "UKA1           .001.01", ""},
  };
  for (const Case& c : cases) {
    const GvlSchluessel key = GvlAbrechnungReferenz(c.reference);
    EXPECT_EQ(key.Shown(), c.shown) << c.reference;
    EXPECT_EQ(key.status, c.status) << c.reference;
  }
  // Each rule sees the result of the ones before.
  EXPECT_EQ(LabelPraefix("VARN12"), "VARN 12");
  EXPECT_EQ(LabelPraefix("BX-12 "), "BX012 ");
}

TEST(GvlRegeln, NumberAndIsrcForms) {
  struct Form {
    std::string cell;
    bool gvl_bad;
    bool isrc_bad;
    std::string nummer;
  };
  const std::vector<Form> forms = {
      {"", false, false, "00000000000"},
      {"  ", false, false, "00000000000"},
      {" 47110 ", false, true, "00000047110"},
      {"12345678901", false, true, "12345678901"},
      {"123456789012", true, false, "************"},
      {"47-11", true, true, "00000000047"},
      {"DE-XY4-19-00057", true, false, "00000000000"},
      {"DEXY41900057", true, false, "00000000000"},
      {"DEXY4190005", true, true, "00000000000"},
      {"DE XY41900057", true, true, "00000000000"},
      {"DE-XY4-19-0005!", true, true, "00000000000"},
  };
  for (const Form& f : forms) {
    EXPECT_EQ(GvlNummerFehlerhaft(f.cell), f.gvl_bad) << f.cell;
    EXPECT_EQ(IsrcFehlerhaft(f.cell), f.isrc_bad) << f.cell;
    if (!f.gvl_bad) {
      EXPECT_EQ(GvlNummer(f.cell), f.nummer) << f.cell;
    }
  }
  EXPECT_EQ(Gezeigt(std::string("a\tb") + std::string(100, 'x')).size(), 60u);
  EXPECT_EQ(Gezeigt("a\tb"), "a?b");
}

}  // namespace
}  // namespace juv::veo
