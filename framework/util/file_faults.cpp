#include "framework/util/file_faults.h"

#include <cassert>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/case_1252.h"

namespace juv {
namespace {

struct Plan {
  FileOp op;
  std::string path;  // upper case
  int code;
  int times;         // < 0: unlimited
};

struct Plans {
  std::mutex mutex;
  bool active = false;                 // guarded by mutex
  std::vector<Plan> plans;             // guarded by mutex
  std::optional<uint64_t> free_space;  // guarded by mutex
};

Plans& ThePlans() {
  static Plans plans;
  return plans;
}

}  // namespace

FileFaultScope::FileFaultScope() {
  Plans& p = ThePlans();
  std::lock_guard lock(p.mutex);
  assert(!p.active);
  p.active = true;
}

FileFaultScope::~FileFaultScope() {
  Plans& p = ThePlans();
  std::lock_guard lock(p.mutex);
  p.active = false;
  p.plans.clear();
  p.free_space.reset();
}

void FileFaultScope::Fail(FileOp op, std::string_view path, int code, int times) {
  Plans& p = ThePlans();
  std::lock_guard lock(p.mutex);
  p.plans.push_back({op, plat::text::Upper1252(path), code, times});
}

void FileFaultScope::SetFreeSpace(uint64_t bytes) {
  Plans& p = ThePlans();
  std::lock_guard lock(p.mutex);
  p.free_space = bytes;
}

int PlannedFailure(FileOp op, std::string_view path) {
  Plans& p = ThePlans();
  std::lock_guard lock(p.mutex);
  if (!p.active) return 0;
  const std::string upper = plat::text::Upper1252(path);
  for (Plan& plan : p.plans) {
    if (plan.op != op || plan.path != upper || plan.times == 0) continue;
    if (plan.times > 0) --plan.times;
    return plan.code;
  }
  return 0;
}

std::optional<uint64_t> PlannedFreeSpace() {
  Plans& p = ThePlans();
  std::lock_guard lock(p.mutex);
  return p.free_space;
}

}  // namespace juv
