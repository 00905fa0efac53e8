#include "framework/business/works/work_shares.h"

#include "framework/business/works/works_test_fixture.h"

namespace juv {
namespace {

class WorkSharesTest : public WorksTest {
 protected:
  void SetUp() override {
    WorksTest::SetUp();
    Table("SMAT01", {{"WERKNR", 'C', 7}, {"VERLAG", 'C', 3}},
          {{"1000001", "JUV"}, {"1000002", "SUB"}, {"1000003", "XXX"}, {"1000004", "ACC"}},
          {"WERKNR"});
    Table("SMATGM", {{"WERKNR", 'C', 7}, {"GEMANR", 'C', 12}, {"FASSUNG_NR", 'C', 3}},
          {{"1000001", "1234567-001", "001"},
           {"1000001", "7654321", "002"},
           {"1000002", "999", "001"}},
          {"WERKNR+FASSUNG_NR"});
    Stexte({{"VLN", "JUV", "", "5000020"},
            {"VLN", "SUB", "", "5000021"},
            {"VLN", "ACC", "", "5999999"}});
    Table("RKUND", {{"KONTO", 'C', 7}}, {{"5000020"}, {"5000021"}, {"5000030"}}, {"KONTO"});
    Table("RBET", {{"WERKNR", 'C', 7}, {"ART", 'C', 1}, {"BETNR", 'C', 7}, {"ZENR", 'C', 2}},
          {{"1000001", "v", "5000020", "01"},
           {"1000002", "w", "5000021", "01"},
           {"1000001", "K", "5000030", "01"},
           {"1000009", "K", "5000040", "01"}},
          {"WERKNR+ART+BETNR+ZENR", "BETNR+WERKNR"});
    Table("RBET01",
          {{"WERKNR", 'C', 7},
           {"ART", 'C', 1},
           {"BETNR", 'C', 7},
           {"ZENR", 'C', 2},
           {"EINART", 'C', 3},
           {"NETMIND", 'N', 6, 2},
           {"ANTEIL", 'N', 6, 2},
           {"SALDOVERR", 'C', 1}},
          {// work table of 5000030 on 1000001, and a general table for it
           {"1000001", "K", "5000030", "01", "AUF", 60, 33.33, "J"},
           {"0000000", "0", "5000030", "01", "AUF", 100, 50, "N"},
           {"0000000", "0", "5000030", "01", "SEN", 100, 25, "N"},
           {"0000000", "0", "5000040", "01", "AUF", 100, 40, "N"},
           {"0000000", "0", "5000040", "01", "Z1 ", 100, 10, "X"}},
          {"WERKNR+ART+BETNR+ZENR+EINART"});
    Table("AUFBES",
          {{"AUFTRNR", 'C', 7},
           {"ART", 'C', 1},
           {"BETNR", 'C', 7},
           {"ZENR", 'C', 2},
           {"NETMIND", 'N', 6, 2},
           {"ANTEIL", 'N', 6, 2}},
          {{"3076518", "K", "5000040", "01", 80, 12.5}}, {"AUFTRNR+ART+BETNR+ZENR"});
  }
};

TEST_F(WorkSharesTest, PublisherCodeOfAWork) {
  EXPECT_EQ(Get_VerlagKz_zu_Werk("1000002"), "SUB");
  EXPECT_EQ(Get_VerlagKz_zu_Werk("1000099"), "   ");
  EXPECT_TRUE(Tables().Find("SMAT01")->eof());
}

TEST_F(WorkSharesTest, GemaRegistrationsKeepTheirBlanks) {
  EXPECT_EQ(JUV_GET_GEMA_DBWS("1000001"), "1234567-001 .001<Zeilenumbruch>7654321     .002");
  EXPECT_EQ(JUV_GET_GEMA_DBWS("1000001", ", "), "1234567-001 .001, 7654321     .002");
  EXPECT_EQ(GemaRegistrations("1000001"),
            (std::vector<std::string>{"1234567-001 .001", "7654321     .002"}));
  EXPECT_EQ(JUV_GET_GEMA_DBWS("1000005"), "");
  EXPECT_TRUE(GemaRegistrations("1000005").empty());
}

TEST_F(WorkSharesTest, GoverningShareTable) {
  struct Case {
    plat::table::RecNo rbet_row;
    const char* type;
  };
  const Case cases[] = {
      {3, "W"},  // work table and general table: the work table governs
      {4, "A"},  // general rows only
      {1, "X"},  // none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rbet_row);
    ASSERT_TRUE(Tables().Find("RBET")->Goto(c.rbet_row).ok());
    EXPECT_EQ(GET_BETEILTABTYP("RBET"), c.type);
  }
}

TEST_F(WorkSharesTest, HousePublisherAsOriginalOrSubPublisher) {
  ASSERT_TRUE(Tables().Find("SMAT01")->Goto(4).ok());
  ASSERT_TRUE(Tables().Find("RKUND")->Goto(2).ok());
  ASSERT_TRUE(Tables().Find("RBET")->Goto(3).ok());
  struct Case {
    const char* werknr;
    const char* answer;
  };
  const Case cases[] = {
      {"1000001", "O"}, {"1000002", "S"}, {"1000003", "U"},  // no VLN row for its publisher
      {"1000004", "U"},                                      // the mapped account is not in RKUND
      {"1000099", "U"},                                      // no such work
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.werknr);
    EXPECT_EQ(JUV_WERK_IST_ORI_SUB_WERK_OS(c.werknr), c.answer);
    EXPECT_EQ(RecNo("SMAT01"), 4u);
    EXPECT_EQ(RecNo("RKUND"), 2u);
    EXPECT_EQ(RecNo("RBET"), 3u);
    EXPECT_EQ(Selected(), "RBET");
  }
}

TEST_F(WorkSharesTest, ShareOfAParticipation) {
  struct Case {
    const char* betnr;
    const char* einart;
    ShareTriple triple;
  };
  const Case cases[] = {
      {"5000030", "AUF", {60, 33.33, "J"}},
      // The work table lacks SEN: the general table is not consulted.
      {"5000030", "SEN", {0, 0, " "}},
      {"5000040", "AUF", {100, 40, "N"}},  // general rows only
      {"5000040", "SEN", {0, 0, " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.betnr) + c.einart);
    EXPECT_EQ(
        BETEILLIGUNGSTABELLE_LESEN(
            {.werknr = "1000001", .betnr = c.betnr, .zenr = "01", .art = "K", .einart = c.einart}),
        c.triple);
  }
}

TEST_F(WorkSharesTest, ComputedShareHasTwoOrFourDecimals) {
  const ShareQuery query{
      .werknr = "1000001", .betnr = "5000030", .zenr = "01", .art = "K", .einart = "AUF"};
  EXPECT_DOUBLE_EQ(ComputedShare(query), 20.00);
  oMainWindow().lTantGEMA_4_NK_Stellen = false;
  EXPECT_DOUBLE_EQ(ComputedShare(query), 20.00);
  oMainWindow().lTantGEMA_4_NK_Stellen = true;
  EXPECT_DOUBLE_EQ(ComputedShare(query), 19.998);
  ShareQuery overridden = query;
  overridden.netmind = 100;
  EXPECT_DOUBLE_EQ(ComputedShare(overridden), 33.33);
}

TEST_F(WorkSharesTest, SpecialParticipationComesFromTheSourceOrder) {
  ShareQuery query{.werknr = "1000008",
                   .betnr = "5000040",
                   .zenr = "01",
                   .art = "K",
                   .einart = "Z1 ",
                   .quellauftrag = "3076518"};
  EXPECT_EQ(BETEILLIGUNGSTABELLE_LESEN(query), (ShareTriple{80, 12.5, "X"}));
  // No AUFBES row: 0 and 0, SALDOVERR of the share row; an override of
  // NETMIND cannot make a share of it.
  query.quellauftrag = "3076519";
  query.netmind = 100;
  EXPECT_EQ(BETEILLIGUNGSTABELLE_LESEN(query), (ShareTriple{100, 0, "X"}));
  EXPECT_DOUBLE_EQ(ComputedShare(query), 0);
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(WorkSharesTest, SpecialParticipationWithoutSourceOrderIsReported) {
  responder_.AnswerKey(kKeyReturn);
  EXPECT_DOUBLE_EQ(
      ComputedShare(
          {.werknr = "1000008", .betnr = "5000040", .zenr = "01", .art = "K", .einart = "Z1 "}),
      0);
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Programmfehler: Funktion Beteilligungstabelle_Lesen!",
                                      "Der Quellauftrag für die Ermittlung der besonderen "
                                      "Beteiligung",
                                      "ist NICHT angegeben!", "Bitte Service informieren!"}));
}

}  // namespace
}  // namespace juv
