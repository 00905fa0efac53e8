// The rebuild of the ISMN/ISBN look-up table with all its index files.
#include "util/jobs/service/visbmn_aufbau.h"

#include <sstream>

#include "platform/table/table_dump.h"
#include "util/jobs/service/service_test_fixture.h"

namespace juv {
namespace {

namespace fs = std::filesystem;

class VisbmnAufbauTest : public ServiceJobTest {
 protected:
  void MakeFixture() {
    const auto row = [](const char* nr, const char* ismn, const char* isbn) {
      return std::vector<std::pair<std::string, plat::Value>>{
          {"ARTIKELNR", plat::Value(nr)}, {"ISMN", plat::Value(ismn)}, {"ISBN", plat::Value(isbn)}};
    };
    Fill("VARTIK", {row("A5", "   ", "978-3-16-1"), row("A1", "979-0-001", ""), row("A3", "", ""),
                    row("A2", "", "978-3-16-2"), row("A4", "979-0-001", "")});
    Fill("VISBMN", {row("ALT1", "979-9-999", ""), row("ALT2", "", "978-9-999")});
  }

  // The record sequence of every order ("seq" lines of the dump).
  static std::string Sequences(const fs::path& dbf, const std::vector<fs::path>& indexes) {
    plat::Result<std::string> dump = plat::table::DumpTable(dbf, indexes);
    EXPECT_TRUE(dump.ok());
    if (!dump.ok()) return {};
    std::istringstream in(*dump);
    std::string out;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("seq ", 0) == 0) out += line + "\n";
    }
    return out;
  }

  // The orders of VISBMN as they are, and as a fresh build of the same keys
  // over a copy of the table gives them.
  std::pair<std::string, std::string> OrdersAndFresh() {
    const fs::path folder = root_ / "F" / "ABTVERT" / "DATEN";
    const fs::path fresh = root_ / "fresh";
    fs::create_directories(fresh);
    fs::copy_file(folder / "VISBMN.DBF", fresh / "VISBMN.DBF",
                  fs::copy_options::overwrite_existing);
    std::vector<fs::path> live;
    std::vector<fs::path> rebuilt;
    plat::table::OpenOptions options;
    options.path = fresh / "VISBMN.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok());
    dbcopy::DdfDescription d;
    EXPECT_TRUE(dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\VISBMN.DDF", d));
    for (const dbcopy::DdfKey& key : d.aKeys) {
      live.push_back(folder / (key.name + ".NTX"));
      rebuilt.push_back(fresh / (key.name + ".NTX"));
      plat::table::IndexCreateOptions index;
      index.file = rebuilt.back();
      index.key_expression = key.expression;
      EXPECT_TRUE((*area)->CreateIndex(index).ok());
    }
    EXPECT_TRUE((*area)->Close().ok());
    return {Sequences(folder / "VISBMN.DBF", live), Sequences(fresh / "VISBMN.DBF", rebuilt)};
  }
};

TEST_F(VisbmnAufbauTest, RebuildKeepsAllFourOrdersCurrent) {
  MakeFixture();
  ASSERT_EQ(Keys("VISBMN").size(), 4u);
  ASSERT_EQ(Drive("H_VISBMN_Aufbau", "10\n277\n13\n", [] { (void)H_VISBMN_AUFBAU(); }),
            kJobTestDone)
      << protocol_;
  EXPECT_EQ(Records("VISBMN", {"ARTIKELNR", "ISMN", "ISBN"}),
            (std::vector<std::string>{"A1        |979-0-001        |                 ",
                                      "A2        |                 |978-3-16-2       ",
                                      "A4        |979-0-001        |                 ",
                                      "A5        |                 |978-3-16-1       "}));
  const auto [orders, fresh] = OrdersAndFresh();
  EXPECT_EQ(orders, fresh);
  EXPECT_NE(orders.find("seq 4:"), std::string::npos) << orders;
  ExpectGolden("visbmn_aufbau_protocol.txt", protocol_);
}

TEST_F(VisbmnAufbauTest, WithoutAFourthIndexFile) {
  MakeFixture();
  fs::remove(root_ / "F/ABTVERT/DATEN/VISBMNK4.NTX");
  responder_.AnswerKey(10);
  Service();
  responder_.AnswerKey(13);
  EXPECT_EQ(H_VISBMN_AUFBAU(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Ende der Verarbeitung", "Gelesen: 5", "Geschrieben: 4"}));
  EXPECT_FALSE(Exists("F/ABTVERT/DATEN/VISBMNK4.NTX"));
}

TEST_F(VisbmnAufbauTest, TestRunCountsAndChangesNothing) {
  MakeFixture();
  const std::string before = TableBytes("VISBMN");
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  EXPECT_EQ(H_VISBMN_AUFBAU(), JobOutcome::kDoneTest);
  EXPECT_EQ(TableBytes("VISBMN"), before);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Ende der Verarbeitung", "Gelesen: 5", "Geschrieben: 4",
                                      "Testlauf: nichts geändert"}));
}

TEST_F(VisbmnAufbauTest, NoAnswerOrNoServiceKeyOrTableInUseChangesNothing) {
  MakeFixture();
  const std::string before = TableBytes("VISBMN");
  responder_.AnswerKey(27);
  EXPECT_EQ(H_VISBMN_AUFBAU(), JobOutcome::kDeclined);
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // not the service key
  EXPECT_EQ(H_VISBMN_AUFBAU(), JobOutcome::kDeclined);
  EXPECT_TRUE(LightGreen());
  ASSERT_TRUE(Use("VISBMN", "SHARED", std::string("VISBMN_X")));
  responder_.AnswerKey(10);
  Service();
  responder_.AnswerKey(13);  // the table layer's own message
  responder_.AnswerKey(13);
  EXPECT_GT(Ending([] { (void)H_VISBMN_AUFBAU(); }), 0);
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Öffnen VISBMN gescheitert - Abbruch!"});
  Close("VISBMN_X");
  EXPECT_EQ(TableBytes("VISBMN"), before);
}

}  // namespace
}  // namespace juv
