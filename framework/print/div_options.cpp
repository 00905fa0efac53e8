// SetDivOptions of DruckStandard: the preview and export options of a job.

#include <string>

#include "framework/base/main_window_config.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr int kOptStrMailAddress = 24;
constexpr int kOptStrPreviewName2 = 27;
constexpr int kOptStrSavePath = 28;
constexpr int kOptStrPreviewName = 46;
constexpr int kOptStrExportFormats = 47;

// The save path of the preview loses the preview name's extension (and with
// it the code-0 padding after the name).
std::string WithoutExtension(std::string path) {
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos) path.resize(dot);
  return path;
}

}  // namespace

void DruckStandard::SetDivOptions(std::string& cPreviewName) {
  const int job = hJob.value_or(0);
  if (!c_DR_STD_PreviewDateiName.empty()) {
    cPreviewName = c_DR_STD_PreviewDateiName;
    (void)LL_JUV_ALLVER_SETOPTIONSTRING(job, kOptStrPreviewName, cPreviewName);
    (void)LL_JUV_ALLVER_SETOPTIONSTRING(job, kOptStrPreviewName2, cPreviewName);
  }
  if (!c_DR_STD_PreviewPfad.empty()) {
    if (c_DR_STD_PreviewPfad.back() != '\\') c_DR_STD_PreviewPfad.push_back('\\');
    (void)LL_JUV_ALLVER_SETOPTIONSTRING(job, kOptStrSavePath,
                                        WithoutExtension(c_DR_STD_PreviewPfad + cPreviewName));
  } else if (const std::string& folder = oMainWindow().cPfadVorschauSpeichern;
             !plat::xbase::AllTrim(folder).empty()) {
    (void)LL_JUV_ALLVER_SETOPTIONSTRING(job, kOptStrSavePath,
                                        WithoutExtension(folder + cPreviewName));
  }
  if (!c_DR_STD_EMailAdresse.empty()) {
    (void)LL_JUV_ALLVER_SETOPTIONSTRING(job, kOptStrMailAddress, c_DR_STD_EMailAdresse);
  }
  if (!c_DR_STD_ExportFormats.empty()) {
    (void)LL_JUV_ALLVER_SETOPTIONSTRING(job, kOptStrExportFormats, c_DR_STD_ExportFormats);
  }
}

}  // namespace juv
