#include "framework/business/documents/order_links.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_file.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr const char* kLinksFolder = R"(F:\ALLGEM\DATEN\)";

class OrderLinksTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    saved_settings_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;
    plat::CurrentSettings().deleted_hidden = true;
    MakeTable(R"(F:\ALLGEM\DATEN\AUFVRB.DBF)",
              {{"AUFTRAG1", 'C', 8}, {"AUFTRAG2", 'C', 8}, {"KOMMENTAR", 'C', 40}});
    MakeNtx(R"(F:\ALLGEM\DATEN\AUFVRB.DBF)", R"(F:\ALLGEM\DATEN\AUFVRBK1.NTX)",
            "AUFTRAG1+AUFTRAG2");
    ASSERT_TRUE(JUV_USE("AUFVRB", "AUFVRB_S", {"AUFVRBK1"}, "SHARED", kLinksFolder));
    MakeTable(R"(F:\ALLGEM\DATEN\STEXTE.DBF)",
              {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 20}, {"BEZ2", 'C', 40}},
              {{"PAR", "AR1", "Leihauftrag"},
               {"PAR", "BR2", "Abo"},
               {"PAR", "CR1", "Lizenz"},
               {"PAR", "NR1", "Noten"},
               {"PAR", "KR1", "Kauf"}});
    MakeNtx(R"(F:\ALLGEM\DATEN\STEXTE.DBF)", R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", kLinksFolder));
  }
  void TearDown() override {
    (void)Tables().CloseAll();
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  // Visible rows as "AUFTRAG1>AUFTRAG2:KOMMENTAR" in key order.
  std::vector<std::string> Links() {
    std::vector<std::string> rows;
    plat::table::WorkArea* area = Tables().Find("AUFVRB_S");
    if (!area->SetOrder(1).ok() || !area->GoTop().ok()) return rows;
    while (!area->eof()) {
      rows.push_back(area->Get("AUFTRAG1")->AsString() + ">" + area->Get("AUFTRAG2")->AsString() +
                     ":" + plat::xbase::Trim(area->Get("KOMMENTAR")->AsString()));
      if (!area->Skip(1).ok()) break;
    }
    return rows;
  }

  plat::ThreadSettings saved_settings_;
};

TEST_F(OrderLinksTest, LinksAreWrittenChangedAndRemovedInBothDirections) {
  ASSERT_TRUE(AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", "", "R3076518", "L0000017", "Paket"));
  EXPECT_EQ(Links(),
            (std::vector<std::string>{"L0000017>R3076518:Paket", "R3076518>L0000017:Paket"}));
  ASSERT_TRUE(AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", "löschen", "R3076518", "L0000017", "Neu"));
  EXPECT_EQ(Links(), (std::vector<std::string>{"L0000017>R3076518:Neu", "R3076518>L0000017:Neu"}));
  ASSERT_TRUE(AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", "LÖSCHEN", "L0000017", "R3076518", ""));
  EXPECT_TRUE(Links().empty());
  ASSERT_TRUE(AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", "LÖSCHEN", "L0000017", "R3076518", ""));
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(OrderLinksTest, HalfLinkIsRepairedAndShortReferencesPadded) {
  ASSERT_TRUE(AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", "", "V41809", "A1", "x"));
  plat::table::WorkArea* area = Tables().Find("AUFVRB_S");
  ASSERT_TRUE(*area->Seek(plat::Value("A1      V41809  ")));
  ASSERT_TRUE(*area->LockRecord());
  ASSERT_TRUE(area->Delete().ok());
  ASSERT_TRUE(area->Unlock().ok());
  ASSERT_TRUE(AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", "", "V41809", "A1", "y"));
  EXPECT_EQ(Links(), (std::vector<std::string>{"A1      >V41809  :y", "V41809  >A1      :y"}));
  EXPECT_FALSE(AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", "", "V418092500", "A1", "z"));
  EXPECT_EQ(Links().size(), 2u);
}

TEST_F(OrderLinksTest, GivingUpOnALockedRowEndsWithFalse) {
  ASSERT_TRUE(AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", "", "R3076518", "L0000017", "Paket"));
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const std::filesystem::path host = plat::os::HostPath(R"(F:\ALLGEM\DATEN\AUFVRB.DBF)");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    plat::table::OpenOptions options;
    options.path = host;
    auto other = plat::table::WorkArea::Open(options);
    // Record 1 is R3076518>L0000017, the first row handled.
    char ok = other.ok() && (*other)->Goto(1).ok() && *(*other)->LockRecord() ? 1 : 0;
    (void)!::write(ready[1], &ok, 1);
    char c;
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  responder_.AnswerKey(kKeyEsc);
  EXPECT_FALSE(AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", "LÖSCHEN", "R3076518", "L0000017", ""));
  ::close(done[1]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(responder_.MessageLines().front(), "Konflikt SatzSperre(AUFVRB)!");
  EXPECT_EQ(Links().size(), 2u);
}

// The table refusing every write: neither writing nor removing a link
// passes for done.
TEST_F(OrderLinksTest, RefusedWriteEndsWithFalse) {
  for (const char* mode : {"", "LÖSCHEN"}) {
    SCOPED_TRACE(mode);
    TearDown();
    SetUp();
    ASSERT_TRUE(AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", "", "R3076518", "L0000017", "Paket"));
    responder_.AnswerKey(kKeyReturn);
    plat::table::TableFile::FailNthWrite(1);
    bool done = true;
    try {
      done = AUFVRB_SCHREIBEN_LOESCHEN("AUFVRB_S", mode, "R3076518", "L0000017", "Neu");
    } catch (...) {
      plat::table::TableFile::FailNthWrite(0);
      throw;
    }
    plat::table::TableFile::FailNthWrite(0);
    EXPECT_FALSE(done);
    ASSERT_FALSE(responder_.shown().empty());
    EXPECT_EQ(responder_.shown().back().lines.at(0), "Fehler beim Schreiben in AUFVRB!");
  }
}

TEST_F(OrderLinksTest, OrderKindNames) {
  struct Case {
    const char* department;
    const char* kind;
    const char* name;
  };
  const Case cases[] = {
      {"L", "1", "Leihauftrag         "},  // BEZ as stored
      {"B", "1", "Leihauftrag         "},
      {"LX", "1", "Leihauftrag         "},
      {"A", "2", "Abo                 "},
      {"R", "1", "Lizenz              "},
      {"N", "1", "Noten               "},
      {"K", "1", "Kauf                "},
      {"R", "9", ""},
      {"V", "1", ""},
      {"AX", "2", "Abteilung ungültig: AX"},
      {"Z", "1", "Abteilung ungültig: Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.department);
    EXPECT_EQ(GETAUFTRAGSART(c.department, c.kind), c.name);
  }
}

}  // namespace
}  // namespace juv
