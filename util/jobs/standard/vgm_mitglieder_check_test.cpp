// The VGM member check: members with "VGM" lines (one account holding a
// quote), a line with share 0, a work missing in SMAT01, a non-member that
// is never asked; without a dictionary session and with a failing
// statement every member gets its one row and the check goes on.
#include "util/jobs/standard/vgm_mitglieder_check.h"

#include <memory>

#include "framework/access/server_connect.h"
#include "platform/xbase/number_format.h"
#include "util/jobs/standard/vgm_test_fixture.h"

namespace juv {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

Record Vgm(const std::string& werknr, const std::string& zenr, const std::string& anteil) {
  return {{"WERKNR", werknr}, {"ART", "K"},       {"BETNR", "1000001"}, {"ZENR", zenr},
          {"EINART", "VGM"},  {"ANTEIL", anteil}, {"NETMIND", "100"}};
}

// A dictionary whose statements fail; it keeps what it was asked.
class FailingDictionary : public DictionarySession {
 public:
  explicit FailingDictionary(std::vector<plat::Value>* binds) : binds_(binds) {}
  bool connected() const override { return true; }
  void Disconnect() override {}
  std::optional<std::vector<SqlRow>> Query(std::string_view statement,
                                           const std::vector<plat::Value>& binds) override {
    EXPECT_EQ(statement, kVgmZeilenAbfrage);
    binds_->insert(binds_->end(), binds.begin(), binds.end());
    return std::nullopt;
  }

 private:
  std::vector<plat::Value>* binds_;
};

class FailingConnector : public ServerConnector {
 public:
  std::unique_ptr<DbSession> ConnectSession(std::string_view) override { return nullptr; }
  std::unique_ptr<DictionarySession> ConnectDictionary(const DictionaryLogin&) override {
    return std::make_unique<FailingDictionary>(&binds);
  }
  std::vector<plat::Value> binds;
};

class VgmMitgliederCheckTest : public VgmJobsTest {
 protected:
  void SetUp() override {
    VgmJobsTest::SetUp();
    MakeTables({"SMAT01", "RKUND", "RBET01"});
    Fill("SMAT01", {{{"WERKNR", "1000001"},
                     {"KOMPONIST", "Muster"},
                     {"TITEL1", "Lied"},
                     {"TITEL2", "Fassung"}}});
    Fill("RKUND", {{{"KONTO", "1000010"}, {"KURZ", "Mitglied Eins"}, {"VGMITGL_JN", "J"}},
                   {{"KONTO", "1000020"}, {"KURZ", "Kein Mitglied"}, {"VGMITGL_JN", "N"}},
                   {{"KONTO", "1000030"}, {"KURZ", "Mitglied ohne"}, {"VGMITGL_JN", "J"}},
                   {{"KONTO", "12'4567"}, {"KURZ", "O'Neill"}, {"VGMITGL_JN", "J"}}});
    Fill("RBET01", {Vgm("1000002", "1000010", "10"),
                    Vgm("1000001", "1000010", "20"),
                    Vgm("1000003", "1000010", "0"),
                    Vgm("1000001", "1000020", "30"),
                    Vgm("1000001", "12'4567", "5"),
                    {{"WERKNR", "1000001"},
                     {"ART", "K"},
                     {"BETNR", "1000001"},
                     {"ZENR", "1000030"},
                     {"EINART", "LAD"},
                     {"ANTEIL", "50"}}});
  }

  void TearDown() override {
    SessionSet taken = TakeMainSessionSet();
    DisconnectSessionSet(taken);
    SetServerConnector(nullptr);
    VgmJobsTest::TearDown();
  }

  void Dictionary() {
    oMainWindow().cADS_DataDict_Server = "%TONVERA%";
    SetMainSessionSet(Connect_To_Server());
    ASSERT_TRUE(HasMainDictionary());
  }

  std::vector<std::string> Export() {
    if (!JUV_USE("Xandrel_VGM_Check", "EXPORT", {}, "READONLY", R"(C:\temp\)")) {
      return {"<not open>"};
    }
    std::vector<std::string> rows;
    plat::table::WorkArea& area = *plat::table::CurrentTableContext().Find("EXPORT");
    for (plat::Status s = area.GoTop(); s.ok() && !area.eof(); s = area.Skip()) {
      std::string row;
      for (int f = 1; f <= area.field_count(); ++f) {
        plat::Result<plat::Value> v = area.Get(area.header().fields[f - 1].name);
        if (!row.empty()) row += "|";
        if (v.ok()) {
          row += v->IsNumeric() ? plat::xbase::AllTrim(plat::xbase::Str(v->AsNumber(), 6, 2))
                                : plat::xbase::Trim(v->AsString());
        }
      }
      rows.push_back(row);
    }
    (void)plat::table::CurrentTableContext().Close("EXPORT");
    return rows;
  }
};

TEST_F(VgmMitgliederCheckTest, ListsTheMembersSharesFromTheDictionary) {
  Dictionary();
  const std::string rbet01 = TableBytes("RBET01");
  const std::string rkund = TableBytes("RKUND");
  ASSERT_EQ(Drive("XAN_CHECKVGM_MITGLIEDER", "13\n27\n", [] { (void)XAN_CHECKVGM_MITGLIEDER(); }),
            kJobTestDone)
      << protocol_;
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "xandrel_vgm_check.protocol", false));
  EXPECT_EQ(Export(), (std::vector<std::string>{
                          "1000010|Mitglied Eins|1000001|Muster|Lied|Fassung|20.00|100.00",
                          "1000010|Mitglied Eins|1000002||||10.00|100.00",
                          "12'4567|O'Neill|1000001|Muster|Lied|Fassung|5.00|100.00"}));
  EXPECT_EQ(TableBytes("RBET01"), rbet01);
  EXPECT_EQ(TableBytes("RKUND"), rkund);
}

TEST_F(VgmMitgliederCheckTest, WithoutDictionaryEveryMemberGetsItsRow) {
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(XAN_CHECKVGM_MITGLIEDER(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{
                               "Ende der Verarbeitung", "gelesen:       4", "geprüft:       0",
                               R"(Ausgabe: C:\temp\Xandrel_VGM_Check.dbf)", "Mit Excel öffnen?"}));
  EXPECT_EQ(Export(),
            (std::vector<std::string>{"1000010|Keine Abfrage möglich: 1000010|||||0.00|0.00",
                                      "1000030|Keine Abfrage möglich: 1000030|||||0.00|0.00",
                                      "12'4567|Keine Abfrage möglich: 12'4567|||||0.00|0.00"}));
}

TEST_F(VgmMitgliederCheckTest, AFailingStatementSkipsTheAccountOnly) {
  FailingConnector connector;
  SetServerConnector(&connector);
  Dictionary();
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(XAN_CHECKVGM_MITGLIEDER(), JobOutcome::kDoneReal);
  EXPECT_EQ(Export().size(), 3u);
  ASSERT_EQ(connector.binds.size(), 3u);
  EXPECT_EQ(connector.binds[2].AsString(), "12'4567");  // bound as it is stored
}

TEST_F(VgmMitgliederCheckTest, AbbruchAtThePromptWritesNothing) {
  responder_.AnswerKey(27);
  EXPECT_EQ(XAN_CHECKVGM_MITGLIEDER(), JobOutcome::kDeclined);
  EXPECT_FALSE(Exists("C/Temp/Xandrel_VGM_Check.dbf"));
}

}  // namespace
}  // namespace juv
