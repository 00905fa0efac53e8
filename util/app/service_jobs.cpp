#include "util/app/service_jobs.h"

#include <cstdlib>
#include <optional>

#include "util/app/main_menu.h"
#include "util/jobs/service/demo_preparation.h"

namespace juv {

void RegisterServiceJobFunctions() {
  // The menu item calls it without an argument. An argument (the row 1 to
  // 4) stands in for the choice list, so the job-test driver can run it.
  RegisterMenuFunction("JUV_UTIL_DEMO", [](const std::optional<plat::Value>& argument) {
    if (!argument) {
      JUV_UTIL_DEMO();
      return;
    }
    const int row = static_cast<int>(argument->IsChar() ? std::atoi(argument->AsString().c_str())
                                                        : argument->AsNumber());
    JUV_UTIL_DEMO([row](FensterChoiceArgs&) { return row; });
  });
}

}  // namespace juv
