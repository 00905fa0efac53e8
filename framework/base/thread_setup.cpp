#include "framework/base/thread_setup.h"

#include "framework/base/main_window_config.h"
#include "platform/base/thread_settings.h"

namespace juv {

void ApplyThreadSetup() {
  plat::ThreadSettings& settings = plat::CurrentSettings();
  settings.collation = 1;
  settings.date_format = settings.century ? "dd.mm.yyyy" : "dd.mm.yy";
  settings.charset_ansi = oMainWindow().lCharset_ANSI;
  settings.german_sequence = oMainWindow().lSortfolge_Deutsch;
}

void BeginThread() {
  plat::AdoptMainSettings();
  ApplyThreadSetup();
}

}  // namespace juv
