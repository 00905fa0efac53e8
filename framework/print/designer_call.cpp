// Layout of DruckStandard: the form choice and the designer.

#include <string>

#include "framework/base/meldung.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "framework/util/file_ops.h"
#include "platform/report/report_codes.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr int kOptionListProject = 20;
constexpr int kOptionNoVariableCheck = 21;
constexpr int kNameBuffer = 255;

}  // namespace

void DruckStandard::Layout() {
  using namespace plat::report;  // NOLINT: the engine's numbers
  if (auto* hook = dynamic_cast<JuvInitHook*>(this)) hook->JUV_Init("DESIGNER");
  const bool label =
      plat::xbase::Upper(cFRM_Maske).find(".LBL") != std::string::npos;
  const int type = label ? kProjectLabel : kProjectList;
  std::string name = plat::xbase::AllTrim(cFRMPath);
  (void)JUV_CHECKPATH(name);
  (void)JUV_CHECKPATH(cPrinterPath);
  if (name.empty() || name.back() != '\\') name.push_back('\\');
  name += cFRM_Maske;
  name.resize(kNameBuffer, '\0');

  LL_JUV_ALLVER_MODULEINIT();
  hJob = LL_JUV_ALLVER_JOBOPEN(-1);
  if (!hJob || *hJob <= 0) {
    MsgBox("Formularauswahl gescheitert: " + plat::xbase::Str(hJob.value_or(kErrBadJob)));
    LL_JUV_ALLVER_MODULEEXIT();
    return;
  }
  const int job = *hJob;
  // The dialogs belong to the main window (the active one); the print object
  // itself need not be a window.
  const EngineOwner main_window = nullptr;
  if (!label) (void)LlSetOption(job, kOptionListProject, 1);
  (void)LlSetOption(job, kOptionNoVariableCheck, 1);
  const int chosen = LlSelectFileDlgTitleEx(job, main_window, "Auswahl Formular",
                                            type + kAllowNewFile, name, kNameBuffer)
                         .value_or(kErrBadJob);
  if (chosen == kOk) {
    LL_JUV_ALLVER_DEFINEVARIABLESTART(job);
    DefineVariablen(true);
    if (!label) {
      (void)LlDefineFieldStart(job);
      Des_DefineFelder();
    }
    (void)LlSetPrinterDefaultsDir(job, cPrinterPath);
    (void)LlDefineLayout(job, main_window, "Designer", type, name);
  } else if (chosen != kCancelled) {
    MsgBox("Formularauswahl gescheitert: " + plat::xbase::Str(chosen));
  }
  (void)LlJobClose(job);
  LL_JUV_ALLVER_MODULEEXIT();
}

}  // namespace juv
