#pragma once
// Golden files of the standard jobs' tests: reports, export rows and the
// job-test driver's protocols, kept in testdata/ as UTF-8 with LF line ends. With
// JUV_UPDATE_GOLDEN set a golden file is written from the actual text.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/base/public_vars.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_test_driver.h"

namespace juv {

inline std::string StandardGoldenPath(const std::string& name) {
  return JUV_SOURCE_DIR "/util/jobs/standard/testdata/" + name;
}

// The golden file `name` as the program writes it: 1252, CR LF.
inline std::string StandardGolden(const std::string& name) {
  std::ifstream in(StandardGoldenPath(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string out;
  for (char c : text.str()) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return plat::text::Utf8ToCp1252(out);
}

// `actual` (1252, CR LF) against the golden file `name`.
inline std::string StandardGoldenOf(const std::string& actual, const std::string& name) {
  if (std::getenv("JUV_UPDATE_GOLDEN") != nullptr) {
    std::string text;
    for (char c : plat::text::Cp1252ToUtf8(actual)) {
      if (c != '\r') text += c;
    }
    std::ofstream(StandardGoldenPath(name), std::ios::binary) << text;
  }
  return StandardGolden(name);
}

// Runs a job through the job-test driver on the data root `root`/F (work
// folder `root`) with the answer script `answers` (program text, 1252);
// `start` plays the menu item. Returns the driver's exit status and puts
// its protocol (UTF-8) into `protocol`. The driver's clock stands at
// 16.12.2026 14:03:22 and is cleared at its end.
inline int DriveStandardJob(const std::filesystem::path& root, const std::string& job,
                            const std::string& answers, const std::function<void()>& start,
                            std::string& protocol) {
  std::ofstream(root / "answers.txt", std::ios::binary) << plat::text::Cp1252ToUtf8(answers);
  const std::vector<std::string> args = {
      "--root",    (root / "F").string(),           "--work",     root.string(),
      "--answers", (root / "answers.txt").string(), "--protocol", (root / "protocol.txt").string(),
      "--clock",   "2026-12-16 14:03:22",           job};
  const int status = JobTestMain(args, [&](JobTestSession&) {
    PublicVars().Tonvera = "F:";
    start();
    return JobStart::kRan;
  });
  std::ifstream in(root / "protocol.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  protocol = text.str();
  return status;
}

// A driver protocol (UTF-8, LF) against the golden file `name`.
inline std::string ProtocolGoldenOf(const std::string& protocol, const std::string& name) {
  if (std::getenv("JUV_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(StandardGoldenPath(name), std::ios::binary) << protocol;
  }
  std::ifstream in(StandardGoldenPath(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every record of `area` in `order`: the named fields as stored (memo
// fields: their text), joined by "|".
inline std::vector<std::string> StoredRows(plat::table::WorkArea& area, int order,
                                           const std::vector<std::string>& fields) {
  std::vector<std::string> rows;
  if (!area.SetOrder(order).ok()) return {"<no order>"};
  for (plat::Status s = area.GoTop(); s.ok() && !area.eof(); s = area.Skip()) {
    std::string row;
    for (const std::string& name : fields) {
      if (!row.empty()) row += "|";
      const std::optional<int> at = area.FieldPosition(name);
      if (!at) {
        row += "<" + name + ">";
      } else if (area.header().fields[*at - 1].type == 'M') {
        plat::Result<plat::Value> v = area.Get(*at);
        row += v.ok() ? v->AsString() : "<memo>";
      } else {
        row += std::string(area.FieldBytes(*at));
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// The rows of the export table `name` on drive C: below `root` ("C:\temp\"
// and "C:\Temp\" are one folder to the program), the fields trimmed and
// joined by "|", CR LF after each row.
inline std::string ExportRows(const std::filesystem::path& root, const std::string& name) {
  plat::table::OpenOptions options;
  options.path = root / "C" / "temp" / name;
  if (!std::filesystem::exists(options.path)) options.path = root / "C" / "Temp" / name;
  options.mode = plat::table::ShareMode::kReadOnly;
  auto area = plat::table::WorkArea::Open(options);
  if (!area.ok()) return "<no export>";
  std::string out;
  for (plat::Status s = (*area)->GoTop(); s.ok() && !(*area)->eof(); s = (*area)->Skip()) {
    for (int f = 1; f <= (*area)->field_count(); ++f) {
      out += (f > 1 ? "|" : "") + plat::xbase::Trim((*area)->FieldBytes(f));
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace juv
