#include "util/convert/kill_chr10_job.h"

#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_run.h"

namespace juv::convert {
namespace {

constexpr long kCommitStep = 20;

std::vector<Chr10Entry> WorkList() {
  return {{"TUMSA2", {"IN_TITEL1", "IN_TITEL2"}}, {"TRECOD", {"TT_TITEL", "TT_KURZ"}}};
}

// The first index's key of the current record, or its number.
std::string RecordKey(plat::table::WorkArea& area) {
  if (area.order_count() == 0 || area.KeptOrderAt(1) != nullptr) {
    return "Satz " + std::to_string(area.recno());
  }
  std::string key;
  if (area.SetOrder(1).ok()) {
    plat::Result<std::string> value = area.KeyValue();
    if (value.ok()) key = *value;
  }
  (void)area.SetOrder(0);
  return key;
}

}  // namespace

JobSpec KillChr10Spec() {
  JobSpec description;
  description.prompt.lines = {"Löschen 'h0A'CHR(10) in ausgewählten C-Feldern:",
                              "TUMSA2 (IN_TITEL1/2) und TRECOD (TT_TITEL/TT_KURZ)",
                              "Programm muss bei Bedarf entsprechend angepasst werden!",
                              "Tonvera= " + PublicVars().Tonvera, " Service - Start!"};
  description.service = ServiceConfirmation::kOnPrompt;
  description.report.path = kKillChr10Report;
  description.report.title = "Löschen CHR(10) aus bestimmten Char-Feldern ";
  description.report.manner = DeleteManner::kReplaceAfterAsking;
  description.counter_labels = {"Sätze gelesen    ", "Felder korrigiert"};
  description.end.lines_before = {"Ende der Verarbeitung", "Protokolldatei:"};
  description.end.with_counters = false;
  description.end.lines_after = {kKillChr10Report};
  return description;
}

U_Kill_Chr10_Class::U_Kill_Chr10_Class() : BatchJob(KillChr10Spec()), aDateien(WorkList()) {}

U_Kill_Chr10_Class::~U_Kill_Chr10_Class() {
  // Dateien_Schliessen: both tables, also when the run broke off.
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  for (const std::string& alias : opened_) {
    if (tables.Find(alias) != nullptr) (void)tables.Close(alias);
  }
}

void U_Kill_Chr10_Class::Tabellen_Oeffnen() {
  for (const Chr10Entry& entry : aDateien) {
    if (!JUV_DBF_USE(entry.table, entry.table, "EXCLUSIVE")) {
      MELDUNG({.lines = {"Exclusives Open " + entry.table + " fehlgeschlagen - Abbruch!"},
               .picture = kPictureError});
      JobQuit();
    }
    opened_.push_back(entry.table);
  }
}

void U_Kill_Chr10_Class::Verarbeitung() {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  // Head lines 2 and 3: the work list.
  for (const Chr10Entry& entry : aDateien) {
    std::string line = "Tabelle: " + plat::xbase::PadR(entry.table, 8) + " Felder: ";
    for (const std::string& field : entry.fields) line += plat::xbase::PadR(field, 12);
    Protokoll("WRITE", line);
  }
  Protokoll("WRITE", kTrennlinie);
  for (const Chr10Entry& entry : aDateien) {
    Protokoll("WRITE", "Start Tabelle: " + entry.table);
    plat::table::WorkArea* area = tables.Find(entry.table);
    if (area == nullptr) continue;
    (void)tables.Select(entry.table);
    (void)area->SetOrder(0);
    // A record that cannot be written ends the job: the report must not
    // list changes as made that never reached the table.
    const auto stop = [&entry](std::string_view why) {
      MELDUNG(
          {.lines = {"Fehler beim Schreiben ( " + entry.table + " )", std::string(why), "Abbruch!"},
           .picture = kPictureError});
      JobQuit();
    };
    plat::Status s = area->GoTop();
    for (; s.ok() && !area->eof(); s = area->Skip()) {
      ++aCounter[0];
      const long corrected_before = aCounter[1];
      for (const std::string& field : entry.fields) {
        plat::Result<plat::Value> value = area->Get(field);
        if (!value.ok()) continue;
        const std::string& stored = value->AsString();
        std::string cleaned = stored;
        for (char& c : cleaned) {
          if (c == '\n') c = ' ';
        }
        if (cleaned == stored) continue;
        Protokoll("WRITE", CONV_BEDINGT_TOANSICP(RecordKey(*area)) + " " +
                               CONV_BEDINGT_TOANSICP(stored) + " -> " +
                               CONV_BEDINGT_TOANSICP(cleaned));
        if (!writer().Put(entry.table, field, plat::Value(cleaned))) stop(field);
        ++aCounter[1];
      }
      // Committed every 20 corrections, not after every record read.
      if (aCounter[1] != corrected_before && aCounter[1] % kCommitStep == 0) {
        s = area->Commit();
        if (!s.ok()) break;
      }
    }
    if (s.ok()) s = area->Commit();
    if (!s.ok()) stop(s.message());
  }
}

JobOutcome U_KILL_CHR10_INCHARS() {
  return RunBatchJob(KillChr10Spec(), [] {
    auto job = std::make_unique<U_Kill_Chr10_Class>();
    job->Tabellen_Oeffnen();
    return job;
  });
}

}  // namespace juv::convert
