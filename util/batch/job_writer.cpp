#include "util/batch/job_writer.h"

#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "util/batch/batch_job.h"

namespace juv {
namespace {

plat::table::WorkArea* Find(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

}  // namespace

bool JobWriter::Lock(std::string_view alias, LockManner manner, bool in_test_run) {
  if (test_run_ && !in_test_run) return true;
  if (manner == LockManner::kConflictLoop) return LockForWrite(alias);
  return SATZSPERRE(alias);
}

bool JobWriter::Put(std::string_view alias, std::string_view field, const plat::Value& value) {
  if (test_run_) return true;
  plat::table::WorkArea* area = Find(alias);
  return area != nullptr && area->Put(field, value).ok();
}

void JobWriter::Append(std::string_view alias) {
  if (test_run_) return;
  if (SATZNEU(alias)) return;
  MELDUNG({.lines = {"Fehler SatzNeu( " + std::string(alias) + " )", "Abbruch!"},
           .picture = kPictureError});
  JobQuit();
}

bool JobWriter::Delete(std::string_view alias) {
  if (test_run_) return true;
  plat::table::WorkArea* area = Find(alias);
  return area != nullptr && area->Delete().ok();
}

bool JobWriter::CommitAndUnlock(std::string_view alias) {
  if (test_run_) {
    Unlock(alias);
    return true;
  }
  return juv::CommitAndUnlock(alias);
}

void JobWriter::Unlock(std::string_view alias) {
  plat::table::WorkArea* area = Find(alias);
  // Nothing was changed, so there is nothing pending that could fail.
  if (area != nullptr) (void)area->Unlock();
}

}  // namespace juv
