#pragma once
// Test fixture of the GVL number jobs: a TARCE2 of three tracks, runs
// through the job-test driver with an answer script and a golden protocol,
// the rows of an export table as another program reads them, and the table
// bytes to compare before and after.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/public_vars.h"
#include "platform/os/process.h"
#include "util/batch/job_test_driver.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {

// For the seeded runs: every box takes its default, but the question that
// would open the result answers `no_key` (its first line `question`).
class NoOpenResponder : public TestResponder {
 public:
  NoOpenResponder(std::string question, int no_key)
      : TestResponder(Policy::kTakeDefault), question_(std::move(question)), no_key_(no_key) {}
  int Meldung(const MeldungArgs& args) override {
    if (!args.lines.empty() && args.lines.front() == question_) return no_key_;
    return TestResponder::Meldung(args);
  }

 private:
  std::string question_;
  int no_key_;
};

class GvlJobTest : public VeoJobTest {
 protected:
  using Record = std::vector<std::pair<std::string, std::string>>;

  static Record Track(const std::string& katalog, const std::string& track,
                      const std::string& version, const std::string& titel, const std::string& isrc,
                      const std::string& gvl) {
    return {{"KATALOGNR", katalog}, {"TRACK_NR", track}, {"VERSION_NR", version},
            {"TRK_TITEL", titel},   {"ISRC_NR", isrc},   {"GVL_NR", gvl},
            {"WERKNR", "0000001"}};
  }

  void SetUp() override {
    VeoJobTest::SetUp();
    MakeTable("TARCE2");
    opener_ =
        plat::os::SetDesktopOpener([](const std::string&) { return plat::os::OsStatus::Ok(); });
  }
  void TearDown() override {
    plat::os::SetDesktopOpener(opener_);
    VeoJobTest::TearDown();
  }

  // Runs `job` through the job-test driver with the answer script; the
  // protocol (UTF-8) is returned.
  template <typename Job>
  std::string Drive(Job job, const std::string& answers, int expected_status = kJobTestDone) {
    Put("answers.txt", answers);
    JobTestOptions options;
    options.root = (root_ / "F").string();
    options.work = root_.string();
    options.answers = (root_ / "answers.txt").string();
    options.protocol = (root_ / "protocol.txt").string();
    options.clock = "2026-12-16 14:03:22";
    options.job = "GVL";
    const int status = RunJobTest(options, [&](JobTestSession&) {
      PublicVars().Tonvera = "F:";
      (void)job();
      return JobStart::kRan;
    });
    const std::string protocol = Get("protocol.txt");
    EXPECT_EQ(status, expected_status) << protocol;
    return protocol;
  }

  // The golden file `name` of testdata/ as it stands (UTF-8); with
  // JUV_UPDATE_GOLDEN set it is written from `actual` first.
  static std::string GoldenUtf8(const std::string& actual, const std::string& name) {
    const std::string path = JUV_SOURCE_DIR "/util/jobs/veo/testdata/" + name;
    if (std::getenv("JUV_UPDATE_GOLDEN") != nullptr) {
      std::ofstream(path, std::ios::binary) << actual;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The records of a DBF below the sandbox as python3-dbfread reads them:
  // one line each, the values joined by "|" (UTF-8); empty without dbfread.
  std::string DbfRows(const std::string& relative) {
    if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0) return {};
    const std::string cmd =
        "PYTHONIOENCODING=utf-8 /usr/bin/python3 -c \"import dbfread,sys; "
        "t=dbfread.DBF(sys.argv[1], encoding='cp1252'); "
        "[print('|'.join(str(v) for v in r.values())) for r in t]\" '" +
        (root_ / relative).string() + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return "<no pipe>";
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
  }

  static bool HasDbfread() {
    return std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") == 0;
  }

  // Each track's fields, in key order.
  std::vector<std::string> Tracks() {
    return Rows("TARCE2", 1, {"KATALOGNR", "TRACK_NR", "VERSION_NR", "ISRC_NR", "GVL_NR"});
  }

  plat::os::DesktopOpener opener_;
};

}  // namespace juv
