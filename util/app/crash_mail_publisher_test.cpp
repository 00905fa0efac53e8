#include <gtest/gtest.h>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "util/app/crash_mail.h"

namespace juv {
namespace {

class CrashMailPublisherTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    MakeTable(kStexte, {{"ART", 'C', 3, 0}, {"KZ", 'C', 3, 0}, {"BEZ", 'C', 30, 0}},
              {{"PMT", "ZID", "Zidodod"}, {"VLN", "NRD", "Verlag Nord   "}});
    MakeNtx(kStexte, R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
    oMainWindow().User_Name = "Zidodod";
  }
  static constexpr const char* kStexte = R"(F:\ALLGEM\DATEN\STEXTE.DBF)";
};

TEST_F(CrashMailPublisherTest, OwnPublisherComesFromTheCodeList) {
  struct Case {
    const char* name;
    const char* customer;
    const char* code;
    bool open;
    const char* subject;
  };
  const Case cases[] = {
      {"found", "TONVERA_UXA", "NRD", true, "Fehlerprotokoll UXA - Verlag Nord"},
      {"no such publisher", "TONVERA_UXA", "SUD", true, "Fehlerprotokoll TONVERA_UXA-Zidodod"},
      {"code list not open", "TONVERA_UXA", "NRD", false, "Fehlerprotokoll TONVERA_UXA-Zidodod"},
      {"not the own publisher's program", "ZORQUIST", "NRD", true,
       "Fehlerprotokoll ZORQUIST-Zidodod"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.open) {
      ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
    }
    oMainWindow().cJUV_Kunde = c.customer;
    oMainWindow().cEigenes_Verlagskuerzel = c.code;
    EXPECT_EQ(BuildCrashMail({}, CurrentCrashMailIdentity()).subject, c.subject);
    if (c.open) (void)Tables().Close("STEXTE");
  }
}

}  // namespace
}  // namespace juv
