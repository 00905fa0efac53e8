#include "util/jobs/service/service_common.h"

#include <optional>

#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/text/case_1252.h"
#include "platform/text/case_858.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"

namespace juv {

void OpenOrQuit(const std::string& table, const std::vector<std::string>& indexes,
                std::string_view mode, std::string_view folder) {
  if (JUV_USE(table, table, indexes, mode, PublicVars().Tonvera + std::string(folder))) return;
  MELDUNG({.lines = {"Öffnen " + table + " gescheitert - Abbruch!"}});
  JobQuit();
}

std::vector<std::string> Indexdateien(std::string_view table, std::vector<std::string> listed) {
  if (std::optional<TableRegistryRow> row = FindRegisteredTable(table); row && row->key_count > 0) {
    return NtxIndexNames(*row);
  }
  return listed;
}

bool EchtlaufBestaetigt(std::vector<std::string> lines) {
  lines.push_back("ECHTLAUF!!! (Service-Funktion!)");
  return MELDUNG({.lines = lines, .picture = kPictureQuestion}) == kKeySpecialFunctions;
}

std::string Zahl(long count) { return std::to_string(count); }

std::string Zahl7(long count) {
  return plat::xbase::Transform(plat::Value(static_cast<double>(count)), "@E 999,999");
}

std::string TabellenUpper(std::string_view text) {
  return oMainWindow().lCharset_ANSI ? plat::text::Upper1252(text) : plat::text::Upper858(text);
}

JobOutcome Outcome(JobOutcome outcome) {
  NoteJobOutcome(outcome);
  return outcome;
}

}  // namespace juv
