// The demo preparation run through the job-test driver: the Brelvan
// variant on a fixture root with the clock on 10.03.2027, and the Zelmora
// variant on a root whose second demo account is missing; the protocols
// are compared with golden files.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "framework/access/table_registry.h"
#include "util/batch/job_test_driver.h"
#include "util/jobs/service/demo_preparation.h"
#include "util/jobs/service/demo_test_fixture.h"

namespace juv {
namespace {

using plat::Value;

std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class DemoDriverTest : public DemoTest {
 protected:
  void Seed(const std::string& table, const std::vector<std::string>& konten,
            const std::string& key_field) {
    ASSERT_TRUE(Use(table));
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(table);
    for (const std::string& konto : konten) {
      ASSERT_TRUE(area->AppendBlank().ok());
      ASSERT_TRUE(area->Put(key_field, Value(konto)).ok());
    }
    ASSERT_TRUE(area->Commit().ok());
    CloseAlias(table);
  }

  // Runs JUV_UTIL_DEMO with the choice `row` and `answers`; the exit status,
  // the protocol in `protocol_`.
  int Drive(int row, const std::string& answers) {
    const std::filesystem::path script = root_ / "answers.txt";
    std::ofstream(script, std::ios::binary) << answers;
    JobTestOptions options;
    options.root = (root_ / "F").string();
    options.work = root_.string();
    options.answers = script.string();
    options.protocol = (root_ / "protocol.txt").string();
    options.clock = "2027-03-10 09:00:00";
    options.progress = true;
    options.job = "JUV_UTIL_DEMO";
    const std::vector<TableRegistryRow> rows = aJUVTables();
    const int status = RunJobTest(options, [&](JobTestSession&) {
      PublicVars().Tonvera = "F:";
      oMainWindow().lSuperUser = true;  // the service key comes without its prompt
      SetTableRegistry(rows);
      JUV_UTIL_DEMO([row](FensterChoiceArgs&) { return row; });
      return JobStart::kRan;
    });
    protocol_ = ReadHost(root_ / "protocol.txt");
    return status;
  }

  static std::string Golden(const std::string& name) {
    return ReadHost(std::string(JUV_SOURCE_DIR) + "/util/jobs/service/testdata/" + name);
  }

  // Answer scripts are UTF-8: "ü" is written as its two bytes.
  std::string protocol_;
};

TEST_F(DemoDriverTest, BrelProtocol) {
  MakeTables();
  Seed("RKUND", {"5020827", "5020138"}, "KONTO");
  Seed("SKUND", {"1000105"}, "KONTO");
  Seed("ASBET", {"5020827"}, "ZENR");
  Seed("VARTAS", {"5020138"}, "ZENR");
  Seed("VSTATM", {"S1", "S2"}, "ARTIKELNR");
  ASSERT_EQ(Drive(1, "277\nexpect \"Daten verst\xC3\xBCmmelt!!\"\n13\n"), kJobTestDone)
      << protocol_;
  EXPECT_EQ(protocol_, Golden("demo_brel.protocol"));
}

TEST_F(DemoDriverTest, ZelmoraWithoutItsSecondAccountChangesNoByte) {
  MakeTables();
  Seed("SKUND", {"1001247"}, "KONTO");
  Seed("VSTATM", {"S1", "S2"}, "ARTIKELNR");
  ASSERT_TRUE(Use("VSTATM"));
  ASSERT_TRUE(plat::table::CurrentTableContext().Find("VSTATM")->Put("I_WVK_DM", Value(8)).ok());
  CloseAlias("VSTATM");
  const std::string before = AllBytes();
  ASSERT_EQ(Drive(2, "277\nexpect \"Konto 1006288 nicht vorhanden - Abbruch!\"\n13\n"),
            kJobTestFailed)
      << protocol_;
  EXPECT_EQ(protocol_, Golden("demo_zelmora_missing.protocol"));
  EXPECT_EQ(AllBytes(), before);
}

}  // namespace
}  // namespace juv
