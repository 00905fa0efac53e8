// The composer update of the Vienna work list.
#include "util/jobs/quistar_zivo/gtit01_komponist.h"

#include <functional>

#include "framework/base/test_responder.h"
#include "util/jobs/quistar_ffm/quistar_test_fixture.h"

namespace juv {
namespace {

TEST(NeuerKomponist, AddsTheArrangersBehindTheDoubleSlash) {
  struct Case {
    const char* komponist;
    std::vector<std::string> names;
    const char* neu;  // nullptr: unchanged
  };
  const Case cases[] = {
      {"MOZART", {"HUBER", "MAIER"}, "MOZART // HUBER / MAIER"},
      {"MOZART // HUBER", {"HUBER"}, nullptr},
      {"MOZART // HUBER", {"HUBER", "MAIER"}, "MOZART // HUBER / MAIER"},
      {"MOZART//HUBER", {"HUBER"}, nullptr},
      {"MOZART//HUBER", {"MAIER"}, "MOZART // HUBER / MAIER"},
      {"", {"HUBER"}, " // HUBER"},
      {"MOZART", {"HUBER", "HUBER"}, "MOZART // HUBER"},
      {"MOZART // Huber", {"Huber"}, nullptr},     // found without regard to case
      {"MOZART // HUBERTUS", {"HUBER"}, nullptr},  // part of a longer name
      {"MOZART", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.komponist);
    const std::optional<std::string> neu = NeuerKomponist(c.komponist, c.names);
    if (c.neu == nullptr) {
      EXPECT_FALSE(neu.has_value()) << *neu;
    } else {
      EXPECT_EQ(neu.value_or("<none>"), c.neu);
    }
  }
}

TEST(KomponistName, SurnameWithoutProtectedShares) {
  EXPECT_EQ(KomponistName("  HUBER, HANS  "), "HUBER");
  EXPECT_EQ(KomponistName("MAIER MUSIC (PROTECTED SHARES) "), "MAIER MUSIC");
  EXPECT_TRUE(ZaehltAlsBearbeiter("AR"));
  EXPECT_TRUE(ZaehltAlsBearbeiter("SA"));
  EXPECT_TRUE(ZaehltAlsBearbeiter("SR"));
  EXPECT_FALSE(ZaehltAlsBearbeiter("R/"));
  EXPECT_FALSE(ZaehltAlsBearbeiter("E "));
  EXPECT_FALSE(ZaehltAlsBearbeiter("C "));
}

class KomponistTest : public QuistarJobTest {
 protected:
  void SetUp() override {
    QuistarJobTest::SetUp();
    MakeTable("GTIT01");
    MakeTable("GTITIP");
  }
  void Titel(const std::string& nr, const std::string& komponist) {
    ASSERT_TRUE(Use("GTIT01", "SHARED"));
    Add("GTIT01", {{"QS_WRKNR", plat::Value(nr)},
                   {"QS_VERNR", plat::Value(std::string("01"))},
                   {"KOMPONIST", plat::Value(komponist)}});
    Close("GTIT01");
  }
  void Partei(const std::string& nr, const std::string& lfd, const std::string& typ,
              const std::string& name) {
    ASSERT_TRUE(Use("GTITIP", "SHARED"));
    Add("GTITIP", {{"QS_WRKNR", plat::Value(nr)},
                   {"QS_VERNR", plat::Value(std::string("01"))},
                   {"LFDNR", plat::Value(lfd)},
                   {"EMPF_TYP", plat::Value(typ)},
                   {"IPI_NAME", plat::Value(name)}});
    Close("GTITIP");
  }
  JobOutcome Run(int key) {
    responder_.AnswerKey(key);
    responder_.AnswerKey(27);  // Protokoll öffnen? ~Nein
    return QW_UPDATE_GTIT01_NACH_GTITIP();
  }
  std::vector<std::string> Komponisten() {
    EXPECT_TRUE(Use("GTIT01", "READONLY"));
    std::vector<std::string> rows = Rows("GTIT01", {"KOMPONIST"});
    Close("GTIT01");
    for (std::string& r : rows) r = plat::xbase::Trim(r.substr(2));
    return rows;
  }
  std::string Report() { return Get("C/Temp/QW_Update_GTIT01_nach_GTITIP.txt"); }
};

TEST_F(KomponistTest, SecondRunAddsNothingAndATooLongTextIsNotWritten) {
  Titel("0000001", "MOZART");
  Partei("0000001", "001", "AR", "HUBER, HANS");
  Partei("0000001", "002", "AR", "Maier Music (PROTECTED SHARES)");
  Partei("0000001", "003", "E ", "VERLAG");
  Titel("0000002", "SCHUBERT // HUBER");
  Partei("0000002", "001", "SA", "HUBER");
  Titel("0000003", std::string(90, 'X'));
  Partei("0000003", "001", "SR", "A VERY LONG ARRANGER NAME");

  // The test run reports what the real run does and changes nothing.
  EXPECT_EQ(Run(13), JobOutcome::kDoneTest);
  const std::string test_report = Report();
  EXPECT_EQ(Komponisten(),
            (std::vector<std::string>{"MOZART", "SCHUBERT // HUBER", std::string(90, 'X')}));

  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  const std::string eleven(11, ' ');
  const std::string want =
      "Protokoll Nachtrag Namen SR/AR/SA in Komponistenangabe 16.12.2026\r\n"
      "0000001.01 MOZART\r\n" +
      eleven + "MOZART // HUBER / Maier Music\r\n0000003.01 " + std::string(90, 'X') + "\r\n" +
      eleven + std::string(90, 'X') + " // A VERY LONG ARRANGER NAME\r\n" + eleven +
      "Komponist zu lang: 0000003.01\r\n"
      "GTIT01 gelesen:       3\r\n"
      "GTIT01 Updates:       1\r\n"
      "GTIT01 Fehler :       1\r\n";
  EXPECT_EQ(Report(), want);
  EXPECT_EQ(test_report, want);
  EXPECT_EQ(Komponisten(), (std::vector<std::string>{"MOZART // HUBER / Maier Music",
                                                     "SCHUBERT // HUBER", std::string(90, 'X')}));

  // Second run: the mixed-case name is found as well.
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  EXPECT_EQ(Report(),
            "Protokoll Nachtrag Namen SR/AR/SA in Komponistenangabe 16.12.2026\r\n"
            "0000003.01 " +
                std::string(90, 'X') + "\r\n" + eleven + std::string(90, 'X') +
                " // A VERY LONG ARRANGER NAME\r\n" + eleven +
                "Komponist zu lang: 0000003.01\r\n"
                "GTIT01 gelesen:       3\r\n"
                "GTIT01 Updates:       0\r\n"
                "GTIT01 Fehler :       1\r\n");
}

TEST_F(KomponistTest, SecondRunOverSoundTitlesHoldsOnlyTheTitleLineAndCounters) {
  Titel("0000001", "MOZART");
  Partei("0000001", "001", "AR", "HUBER");
  Partei("0000001", "002", "SR", "Maier");
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  EXPECT_EQ(Report(),
            "Protokoll Nachtrag Namen SR/AR/SA in Komponistenangabe 16.12.2026\r\n"
            "GTIT01 gelesen:       1\r\n"
            "GTIT01 Updates:       0\r\n"
            "GTIT01 Fehler :       0\r\n");
  EXPECT_EQ(Komponisten(), (std::vector<std::string>{"MOZART // HUBER / Maier"}));
}

TEST_F(KomponistTest, ATitleHeldElsewhereIsReportedAndLeftAsItIs) {
  Titel("0000001", "MOZART");
  Partei("0000001", "001", "AR", "HUBER");
  ASSERT_TRUE(Use("GTIT01", "SHARED", "GTIT01_HOLD"));
  plat::table::WorkArea* hold = plat::table::CurrentTableContext().Find("GTIT01_HOLD");
  ASSERT_TRUE(hold->Goto(1).ok());
  ASSERT_TRUE(*hold->LockRecord());
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);  // Konflikt SatzSperre(GTIT01)! ~Abbruch
  responder_.AnswerKey(27);  // Protokoll öffnen? ~Nein
  EXPECT_EQ(QW_UPDATE_GTIT01_NACH_GTITIP(), JobOutcome::kDoneReal);
  Close("GTIT01_HOLD");
  EXPECT_EQ(Report(),
            "Protokoll Nachtrag Namen SR/AR/SA in Komponistenangabe 16.12.2026\r\n"
            "0000001.01 MOZART\r\n" +
                std::string(11, ' ') + "MOZART // HUBER\r\n" + std::string(11, ' ') +
                "Fehler Update (Satzsperre)\r\n"
                "GTIT01 gelesen:       1\r\n"
                "GTIT01 Updates:       0\r\n"
                "GTIT01 Fehler :       1\r\n");
  EXPECT_EQ(Komponisten(), (std::vector<std::string>{"MOZART"}));
}

// The holder of a title changes its composer while the conflict box shows,
// then lets it go.
class HolderChangesWhileAsked : public TestResponder {
 public:
  explicit HolderChangesWhileAsked(std::function<void()> change) : change_(std::move(change)) {}
  int Meldung(const MeldungArgs& args) override {
    if (change_ && !args.lines.empty() && args.lines.front().starts_with("Konflikt")) {
      change_();
      change_ = nullptr;
    }
    return TestResponder::Meldung(args);
  }

 private:
  std::function<void()> change_;
};

TEST_F(KomponistTest, TheComposerIsCompletedAsStoredUnderTheLock) {
  Titel("0000001", "MOZART");
  Partei("0000001", "001", "AR", "HUBER");
  ASSERT_TRUE(Use("GTIT01", "SHARED", "GTIT01_HOLD"));
  plat::table::WorkArea* hold = plat::table::CurrentTableContext().Find("GTIT01_HOLD");
  ASSERT_TRUE(hold->Goto(1).ok());
  ASSERT_TRUE(*hold->LockRecord());
  HolderChangesWhileAsked user([hold] {
    ASSERT_TRUE(hold->Put("KOMPONIST", plat::Value(std::string("W. A. MOZART"))).ok());
    ASSERT_TRUE(hold->Commit().ok());
    ASSERT_TRUE(hold->Unlock().ok());
  });
  ResponderScope scope{user};
  user.AnswerKey(10);
  user.AnswerKey(13);  // Konflikt SatzSperre(GTIT01)! ~OK: try again
  user.AnswerKey(27);  // Protokoll öffnen? ~Nein
  EXPECT_EQ(QW_UPDATE_GTIT01_NACH_GTITIP(), JobOutcome::kDoneReal);
  EXPECT_TRUE(user.failures().empty());
  Close("GTIT01_HOLD");
  EXPECT_EQ(Komponisten(), (std::vector<std::string>{"W. A. MOZART // HUBER"}));
}

}  // namespace
}  // namespace juv
