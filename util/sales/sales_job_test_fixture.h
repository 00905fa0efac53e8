#pragma once
// Test fixture of the sales jobs and windows: the shared job fixture, with
// the sales tables made from their descriptions in F:\ABTVERT\DATEN\ and the
// code list in F:\ALLGEM\DATEN\, and runs through the job-test driver.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/cp1252.h"
#include "util/batch/job_test_driver.h"
#include "util/batch/testing/job_table_test.h"

namespace juv {

inline constexpr char kVertriebDaten[] = R"(F:\ABTVERT\DATEN\)";

class SalesJobTest : public JobTableTest {
 protected:
  SalesJobTest() : JobTableTest("util_sales_jobs") {}

  // The sales table `name` from its description, empty, below
  // F:\ABTVERT\DATEN\.
  void MakeSalesTable(const std::string& name, const std::vector<std::string>& fields_left_out = {},
                      const std::vector<std::pair<std::string, int>>& widths = {}) {
    MakeTable(name, fields_left_out, widths);
    const std::filesystem::path from = root_ / "F" / "ALLGEM" / "DATEN";
    const std::filesystem::path to = root_ / "F" / "ABTVERT" / "DATEN";
    std::filesystem::create_directories(to);
    std::vector<std::string> files = {name + ".DBF"};
    for (const std::string& key : Keys(name)) files.push_back(key + ".NTX");
    for (const std::string& file : files) std::filesystem::rename(from / file, to / file);
  }

  bool UseSales(const std::string& name, const std::string& mode = "EXCLUSIVE",
                const std::string& alias = {}) {
    return JUV_USE(name, alias.empty() ? name : alias, Keys(name), mode, kVertriebDaten);
  }

  // The bytes of the DBF and NTX files of the sales table `name`.
  std::string SalesBytes(const std::string& name) const {
    std::string bytes = Get("F/ABTVERT/DATEN/" + name + ".DBF");
    for (const std::string& key : Keys(name)) bytes += "|" + Get("F/ABTVERT/DATEN/" + key + ".NTX");
    return bytes;
  }

  // Runs `job` through the job-test driver with the answer script `answers`;
  // `start` plays the menu item. The protocol lands in protocol_.
  int Drive(const std::string& job, const std::string& answers,
            const std::function<void(JobTestSession&)>& start) {
    Put("answers.txt", plat::text::Cp1252ToUtf8(answers));  // scripts are UTF-8
    const std::vector<std::string> args = {"--root",     (root_ / "F").string(),
                                           "--work",     root_.string(),
                                           "--answers",  (root_ / "answers.txt").string(),
                                           "--protocol", (root_ / "protocol.txt").string(),
                                           "--clock",    "2026-12-16 14:03:22",
                                           job};
    const int status = JobTestMain(args, [&](JobTestSession& session) {
      PublicVars().Tonvera = "F:";
      start(session);
      return JobStart::kRan;
    });
    protocol_ = Get("protocol.txt");
    return status;
  }

  // The protocol is UTF-8; `text` is program text (1252).
  bool ProtocolHas(const std::string& text) const {
    return protocol_.find(plat::text::Cp1252ToUtf8(text)) != std::string::npos;
  }

  std::string protocol_;
};

}  // namespace juv
