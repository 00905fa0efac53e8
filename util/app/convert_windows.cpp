#include "util/app/convert_windows.h"

#include <optional>

#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/convert/converter_window.h"
#include "util/convert/kill_chr10_job.h"
#include "util/convert/ntx_to_cdx_window.h"

namespace juv {
namespace {

void ToFront(const void* window) {
  // The registry holds the window's Dialog address.
  auto* dialog = static_cast<plat::gui::Dialog*>(const_cast<void*>(window));
  dialog->SetFrameState(plat::gui::kFrameNormal);
  dialog->Show();
  dialog->ToFront();
  (void)plat::gui::SetAppFocus(dialog);
}

void OpenConverter(convert::ConverterVariant variant) {
  // Service tools: nothing opens without the special-functions key.
  if (!convert::ConverterGate(variant)) return;
  const convert::ConverterVariantTexts& texts = convert::TextsOf(variant);
  (void)OpenRegisteredWindow(texts.row, texts.function,
                             {.make =
                                  [variant] {
                                    plat::gui::Dialog* form = convert::ConverterMake(variant);
                                    return static_cast<const void*>(form);
                                  },
                              .to_front = ToFront});
}

}  // namespace

void WIN_DBF_TO_TXT() { OpenConverter(convert::ConverterVariant::kExport); }
void WIN_TXT_TO_DBF() { OpenConverter(convert::ConverterVariant::kImport); }
void WIN_KILL_CHR236_INMEMO() { OpenConverter(convert::ConverterVariant::kMemoCleaner); }

void JUV_NTX_TO_CDX() {
  if (!convert::NtxToCdxWarning()) return;
  (void)OpenRegisteredWindow("Win_NTX_to_CDX", "JUV_NTX_TO_CDX",
                             {.make =
                                  [] {
                                    plat::gui::Dialog* form = convert::NtxToCdxMake();
                                    return static_cast<const void*>(form);
                                  },
                              .to_front = ToFront});
}

void RegisterConvertWindows() {
  RegisterMenuFunction("Win_DBF_to_TXT",
                       [](const std::optional<plat::Value>&) { WIN_DBF_TO_TXT(); });
  RegisterMenuFunction("Win_TXT_to_DBF",
                       [](const std::optional<plat::Value>&) { WIN_TXT_TO_DBF(); });
  RegisterMenuFunction("JUV_NTX_to_CDX",
                       [](const std::optional<plat::Value>&) { JUV_NTX_TO_CDX(); });
  RegisterMenuFunction("Win_KILL_CHR236_inMEMO",
                       [](const std::optional<plat::Value>&) { WIN_KILL_CHR236_INMEMO(); });
  RegisterMenuFunction("U_KILL_CHR10_inChars", [](const std::optional<plat::Value>&) {
    (void)convert::U_KILL_CHR10_INCHARS();
  });
}

}  // namespace juv
