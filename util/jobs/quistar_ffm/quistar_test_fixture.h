#pragma once
// Test fixture of the Quistar jobs: the job fixture over the tables, each
// table in the department folder its description names.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/public_vars.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/testing/job_table_test.h"
#include "util/tabletools/ddf_reader.h"

namespace juv {

class QuistarJobTest : public JobTableTest {
 protected:
  QuistarJobTest() : JobTableTest("util_jobs_quistar") {}

  // The department folder of `name` from its description ("ABTRECHT/DATEN").
  static std::string Folder(const std::string& name) {
    // Read once per table and data root: the tests ask for a table's folder
    // at each look at it, and the descriptions do not change during a run.
    static std::mutex mutex;
    static std::map<std::string, std::optional<std::string>> read;
    std::optional<std::string> pfad;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto [at, added] = read.try_emplace(name + "|" + PublicVars().Tonvera);
      if (added) {
        dbcopy::DdfDescription d;
        if (dbcopy::READ_DDF(JUV_SOURCE_DIR "/resources/ddf\\" + name + ".DDF", d, false)) {
          at->second = d.cPfad;
        }
      }
      pfad = at->second;
    }
    if (!pfad) return {};
    std::string path = *pfad;
    for (const std::string& root : {std::string("%TONVERA%"), PublicVars().Tonvera}) {
      if (!root.empty() && path.rfind(root, 0) == 0) path = path.substr(root.size());
    }
    while (!path.empty() && path.front() == '\\') path.erase(0, 1);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path;
  }

  std::string TableFolder(const std::string& name) const override { return Folder(name); }

  void Close(const std::string& alias) { (void)plat::table::CurrentTableContext().Close(alias); }

  // Appends one record of field values (text; dates as "dd.mm.yyyy", numbers
  // as text are converted by field type) to the table open under `alias`.
  void Add(const std::string& alias,
           const std::vector<std::pair<std::string, plat::Value>>& values) {
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->AppendBlank().ok());
    for (const auto& [field, value] : values) {
      ASSERT_TRUE(area->Put(field, value).ok()) << field;
    }
    ASSERT_TRUE(area->Commit().ok());
  }

  // Every record of `alias` in record order: the deleted mark ("*" or " ")
  // and the named fields, joined by "|".
  std::vector<std::string> Rows(const std::string& alias, const std::vector<std::string>& fields) {
    std::vector<std::string> rows;
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
    if (area == nullptr || !area->SetOrder(0).ok()) return {"<not open>"};
    for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip()) {
      std::string row = area->deleted() ? "*" : " ";
      for (const std::string& f : fields) {
        plat::Result<plat::Value> v = area->Get(f);
        if (!v.ok()) {
          row += "|<" + f + ">";
        } else {
          // Dates as DTOS, numbers with two decimals.
          row +=
              "|" + (v->IsDate()      ? plat::xbase::Dtos(v->AsDate())
                     : v->IsNumeric() ? plat::xbase::AllTrim(plat::xbase::Str(v->AsNumber(), 20, 2))
                                      : v->AsString());
        }
      }
      rows.push_back(row);
    }
    return rows;
  }

  // The first line of every box and input shown, in order.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const auto& shown : responder_.shown()) {
      if (shown.kind == BoxKind::kMeldung || shown.kind == BoxKind::kMsgBox ||
          shown.kind == BoxKind::kCdInput) {
        boxes.push_back(shown.lines.empty() ? "" : shown.lines.front());
      }
    }
    return boxes;
  }
};

}  // namespace juv
