#pragma once
// Test fixture of the Frankfurt jobs that run through the job-test driver:
// the Quistar fixture, a run by the menu name with an answer script, and
// the driver's protocol compared with a golden file of testdata/.

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/cp1252.h"
#include "util/batch/job_test_driver.h"
#include "util/jobs/quistar_ffm/quistar_test_fixture.h"

namespace juv {

class FfmDriveTest : public QuistarJobTest {
 protected:
  // Runs `start` (the menu item) through the job-test driver with the answer
  // script `answers` (program text); the protocol lands in protocol_.
  int Drive(const std::string& job, const std::string& answers,
            const std::function<void()>& start) {
    Put("answers.txt", plat::text::Cp1252ToUtf8(answers));
    const std::vector<std::string> args = {"--root",     (root_ / "F").string(),
                                           "--work",     root_.string(),
                                           "--answers",  (root_ / "answers.txt").string(),
                                           "--protocol", (root_ / "protocol.txt").string(),
                                           "--clock",    "2026-12-16 14:03:22",
                                           job};
    const int status = JobTestMain(args, [&](JobTestSession&) {
      PublicVars().Tonvera = "F:";
      start();
      return JobStart::kRan;
    });
    protocol_ = Get("protocol.txt");
    return status;
  }

  // The golden file `name` of testdata/ (UTF-8); with JUV_UPDATE_GOLDEN set
  // it is written from `actual` first.
  static std::string GoldenOf(const std::string& actual, const std::string& name) {
    const std::string path = JUV_SOURCE_DIR "/util/jobs/quistar_ffm/testdata/" + name;
    if (std::getenv("JUV_UPDATE_GOLDEN") != nullptr) {
      std::ofstream(path, std::ios::binary) << actual;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A report (1252, CR LF) as UTF-8 with LF, for a golden file.
  static std::string AsUtf8Lines(const std::string& report) {
    std::string text;
    for (char c : plat::text::Cp1252ToUtf8(report)) {
      if (c != '\r') text += c;
    }
    return text;
  }

  std::string protocol_;
};

}  // namespace juv
