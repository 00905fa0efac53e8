// Removal of the GEMA collective-notification markers of one date.
#include "util/jobs/service/gema_sammelmerker.h"

#include "util/jobs/service/service_test_fixture.h"

namespace juv {
namespace {

const std::string kHeader = "[15.07.2024] GEMA-Sammelmeldung:";
const std::string kOld = "[01.06.2024] GEMA-Sammelmeldung:\r\n03.05.2024 Berlin (D) Philharmonie";

TEST(MerkerEntfernen, OnlyTheSectionOfTheDate) {
  struct Case {
    std::string name;
    std::string memo;
    std::vector<std::string> lines;
    std::string result;
    std::vector<std::string> removed;
  };
  const std::string berlin = "\r\n03.05.2024 Berlin (D) Philharmonie";
  const std::string wien = "\r\n10.06.2024 Wien (A)";
  const Case cases[] = {
      {"two dated sections",
       kOld + "\r\n" + kHeader + berlin + wien + "\r\n[20.07.2024] Rechnung",
       {berlin, wien},
       kOld + "\r\n\r\n[20.07.2024] Rechnung",
       {berlin, wien}},
      {"header is the last entry", "Notiz" + kHeader + wien, {wien}, "Notiz", {wien}},
      {"no performance line found",
       kHeader + "\r\n11.11.2024 Bonn",
       {wien},
       "\r\n11.11.2024 Bonn",
       {}},
      {"a longer line is no match",
       kHeader + wien + " Staatsoper",
       {wien},
       wien + " Staatsoper",
       {}},
      {"other date only", kOld, {berlin}, kOld, {}},
      {"duplicate rows remove once", kHeader + wien, {wien, wien}, "", {wien}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> removed;
    EXPECT_EQ(MerkerEntfernen(c.memo, kHeader, c.lines, removed), c.result) << c.name;
    EXPECT_EQ(removed, c.removed) << c.name;
  }
}

class GemaSammelmerkerTest : public ServiceJobTest {
 protected:
  void MakeFixture() {
    Fill("SBAUF1",
         {{{"AUFTR", plat::Value("00000001")},
           {"PROT_MEMO", plat::Value(kOld + "\r\n" + kHeader +
                                     "\r\n03.05.2024 Berlin (D) Philharmonie\r\n10.06.2024 Wien "
                                     "(A)\r\n[20.07.2024] Rechnung gedruckt")}},
          {{"AUFTR", plat::Value("00000002")}, {"PROT_MEMO", plat::Value(kOld)}},
          {{"AUFTR", plat::Value("00000003")},
           {"PROT_MEMO", plat::Value("Notiz\r\n" + kHeader + "\r\n01.07.2024 Graz Oper")}}});
    Fill("AUFTAG", {{{"QAUFTRAG", plat::Value("L00000001")},
                     {"AUFDAT", D("10.06.2024")},
                     {"ORT", plat::Value("Wien")},
                     {"KFZ", plat::Value("A")}},
                    {{"QAUFTRAG", plat::Value("L00000001")},
                     {"AUFDAT", D("03.05.2024")},
                     {"ORT", plat::Value("Berlin")},
                     {"KFZ", plat::Value("D")},
                     {"BUEHNE", plat::Value("Philharmonie")}},
                    {{"QAUFTRAG", plat::Value("L00000003")},
                     {"AUFDAT", D("01.07.2024")},
                     {"ORT", plat::Value("Graz")},
                     {"BUEHNE", plat::Value("Oper")}}});
  }

  std::vector<std::string> Memos() { return Records("SBAUF1", {"PROT_MEMO"}); }
};

TEST_F(GemaSammelmerkerTest, RemovesOnlyTheChosenSectionThroughTheDriver) {
  MakeFixture();
  ASSERT_EQ(Drive("H_DEL_DMEASammelMerker", "text 15.07.2024\n277\n13\n",
                  [] { (void)H_DEL_DMEASAMMELMERKER(); }),
            kJobTestDone)
      << protocol_;
  EXPECT_EQ(Memos(), (std::vector<std::string>{kOld + "\r\n\r\n[20.07.2024] Rechnung gedruckt",
                                               kOld, "Notiz\r\n"}));
  ExpectGolden("h_del_gemasammelmerker.txt", Get("C/Temp/H_DEL_GEMASammelMerker.txt"));
  ExpectGolden("gema_sammelmerker_protocol.txt", protocol_);
}

TEST_F(GemaSammelmerkerTest, TestRunReportsTheSameAndChangesNothing) {
  MakeFixture();
  const std::vector<std::string> before = Memos();
  const std::string bytes = TableBytes("SBAUF1");
  plat::os::SetTestClock({.date = plat::Date::FromYmd(2024, 7, 15), .hour = 8});
  responder_.AnswerKey(14);  // "~Test" with the proposed date
  responder_.AnswerKey(13);
  EXPECT_EQ(H_DEL_DMEASAMMELMERKER(), JobOutcome::kDoneTest);
  EXPECT_EQ(Memos(), before);
  EXPECT_EQ(TableBytes("SBAUF1"), bytes);
  const std::string report = Get("C/Temp/H_DEL_GEMASammelMerker.txt");
  EXPECT_NE(report.find("00000001 " + kHeader +
                        "\r\n         03.05.2024 Berlin (D) "
                        "Philharmonie\r\n         10.06.2024 Wien (A)\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("       -geändert    :       2\r\nTestlauf: nichts geändert\r\n"),
            std::string::npos);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Sätze gelesen:       3", "geändert:       2",
                                                     "Ende der Verarbeitung"}));
}

TEST_F(GemaSammelmerkerTest, OwnWordsStayWholeWithOemTables) {
  MakeFixture();
  oMainWindow().lCharset_ANSI = false;
  SetCharsetSettings({.lCharset_ANSI = false, .cAnsiWaehrung = '\x80'});
  plat::os::SetTestClock({.date = plat::Date::FromYmd(2024, 7, 15), .hour = 8});
  responder_.AnswerKey(14);  // "~Test" with the proposed date
  responder_.AnswerKey(13);
  EXPECT_EQ(H_DEL_DMEASAMMELMERKER(), JobOutcome::kDoneTest);
  const std::string report = Get("C/Temp/H_DEL_GEMASammelMerker.txt");
  EXPECT_NE(report.find("\r\nAnzahl gelesen      :       3\r\n       -geändert    :       2\r\n"
                        "Testlauf: nichts geändert\r\n"),
            std::string::npos)
      << report;
}

TEST_F(GemaSammelmerkerTest, AnotherDateChangesNothing) {
  MakeFixture();
  const std::vector<std::string> before = Memos();
  responder_.AnswerText("16.07.2024");
  Service();
  responder_.AnswerKey(13);
  EXPECT_EQ(H_DEL_DMEASAMMELMERKER(), JobOutcome::kDoneReal);
  EXPECT_EQ(Memos(), before);
  EXPECT_EQ(LastMeldung()[1], "geändert:       0");
}

TEST_F(GemaSammelmerkerTest, LockedOrderCanBeSkippedWithAReportLine) {
  MakeFixture();
  ASSERT_TRUE(Use("SBAUF1", "SHARED", std::string("SBAUF1_X")));
  plat::table::WorkArea& other = *plat::table::CurrentTableContext().Find("SBAUF1_X");
  ASSERT_TRUE(other.GoTop().ok());
  ASSERT_TRUE(other.LockRecord().ok());
  responder_.AnswerText("15.07.2024");
  Service();
  responder_.AnswerKey(27);  // "~Abbruch" in the conflict message
  responder_.AnswerKey(13);
  EXPECT_EQ(H_DEL_DMEASAMMELMERKER(), JobOutcome::kDoneReal);
  Close("SBAUF1_X");
  const std::vector<std::string> memos = Memos();
  EXPECT_NE(memos[0].find(kHeader), std::string::npos) << "the locked order keeps its marker";
  EXPECT_EQ(memos[2], "Notiz\r\n");
  const std::string report = Get("C/Temp/H_DEL_GEMASammelMerker.txt");
  EXPECT_NE(report.find("00000001 " + kHeader + " - Satz gesperrt, nicht geändert!\r\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(LastMeldung()[1], "geändert:       1");
}

// Another workstation that holds the order takes the marker out itself and
// releases the record while the lock conflict is shown.
class MarkerTakenMeanwhile : public TestResponder {
 public:
  explicit MarkerTakenMeanwhile(plat::table::WorkArea* holder) : holder_(holder) {}
  int Meldung(const MeldungArgs& args) override {
    if (!args.lines.empty() && args.lines[0].starts_with("Konflikt SatzSperre(")) {
      (void)holder_->Put("PROT_MEMO", plat::Value(kOld));
      (void)holder_->Unlock();
    }
    return TestResponder::Meldung(args);
  }

 private:
  plat::table::WorkArea* holder_;
};

TEST_F(GemaSammelmerkerTest, MarkerTakenOutWhileWaitingIsNeitherCountedNorReported) {
  MakeFixture();
  ASSERT_TRUE(Use("SBAUF1", "SHARED", std::string("SBAUF1_X")));
  plat::table::WorkArea& other = *plat::table::CurrentTableContext().Find("SBAUF1_X");
  ASSERT_TRUE(other.GoTop().ok());
  ASSERT_TRUE(*other.LockRecord());
  MarkerTakenMeanwhile responder(&other);
  ResponderScope scope(responder);
  responder.AnswerText("15.07.2024");
  responder.AnswerKey(kKeySpecialFunctions);
  responder.AnswerKey(kKeyReturn);  // the conflict: try again
  responder.AnswerKey(13);
  EXPECT_EQ(H_DEL_DMEASAMMELMERKER(), JobOutcome::kDoneReal);
  Close("SBAUF1_X");
  EXPECT_EQ(Memos()[0], kOld);
  const std::string report = Get("C/Temp/H_DEL_GEMASammelMerker.txt");
  EXPECT_EQ(report.find("00000001 "), std::string::npos) << report;
  EXPECT_NE(report.find("00000003 " + kHeader), std::string::npos) << report;
  const std::vector<std::string> lines = responder.MessageLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "geändert:       1");
}

TEST_F(GemaSammelmerkerTest, EscOrNoServiceKeyOpensNothing) {
  MakeFixture();
  const std::string bytes = TableBytes("SBAUF1");
  responder_.AnswerCancel();
  EXPECT_EQ(H_DEL_DMEASAMMELMERKER(), JobOutcome::kDeclined);
  responder_.AnswerText("15.07.2024");
  responder_.AnswerKey(13);  // not the service key
  EXPECT_EQ(H_DEL_DMEASAMMELMERKER(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("SBAUF1"), bytes);
  EXPECT_FALSE(Exists("C/Temp/H_DEL_GEMASammelMerker.txt"));
  EXPECT_TRUE(LightGreen());
}

}  // namespace
}  // namespace juv
