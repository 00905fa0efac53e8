#include "util/bankdata/bankdaten_loeschen.h"

#include <memory>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/business/identifiers/iban.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr const char* kDaten = R"(\ALLGEM\DATEN\)";
const char* const kTables[] = {"RKUND", "SKUND", "VKUND"};

bool TableExists(const std::string& table) {
  return plat::os::FileExists(PublicVars().Tonvera + R"(\Allgem\Daten\)" + table + ".dbf");
}

JobSpec WipeSpec() {
  JobSpec description;
  description.prompt.lines = {"Möchten Sie wirklich alle Kreditkartendaten",
                              "und Bankverbindungen aller Kunden und Beteiligten", "löschen?",
                              "Tonvera-Root: " + PublicVars().Tonvera, "Service-Start!"};
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.service = ServiceConfirmation::kOnPrompt;
  for (const char* table : kTables) {
    if (!TableExists(table)) continue;
    description.tables.push_back({.table = table,
                                  .alias = table,
                                  .indexes = {std::string(table) + "K1"},
                                  .mode = "EXCLUSIVE",
                                  .folder = kDaten});
  }
  description.report.kind = JobReport::Kind::kNone;
  description.counter_labels = {"gelesen", "korrigiert"};
  description.progress_step = 100;
  return description;
}

// The dummy values of the fields beyond the bank group, in the order they
// are written.
std::vector<std::pair<std::string, std::string>> FieldDummies() {
  const int year = plat::os::Today().year() + 2;
  return {{"KTO_INH", kDummyKontoinhaber},
          {"SWIFT_ADR", "SWIFT-Adresse"},
          {"AB_NAME_1", "Name 1"},
          {"AB_NAME_2", "Name 2"},
          {"AB_NAME_3", "Name 3"},
          {"AB_NAME_4", "Name 4"},
          {"AB_KTO", "AB-Konto"},
          {"AB_KFZ", "KFZ"},
          {"AB_IBAN", "IBAN"},
          {"KK_FIRMA", "VISTA"},
          {"KK_NR", "1234 4565 1231 2132"},
          {"KK_INH", kDummyKarteninhaber},
          {"KK_JJMM", xb::StrZero(year % 100, 2) + "01"},
          {"KK_PZ", "554"},
          // What the list above leaves: the IBAN holds the account number,
          // KK_CRYPTNR the card number.
          {"BANK_IBAN", IBAN_Check(std::string("DE??") + kDummyBlz + kDummyKonto, false)},
          {"BANK_SWIFT", kDummySwift},
          {"KK_CRYPTNR", ""}};
}

class WipeJob : public BatchJob {
 public:
  using BatchJob::BatchJob;

  void Verarbeitung() override {
    for (const JobTable& table : description().tables) Walk(table.alias);
  }

 private:
  std::string Text(plat::table::WorkArea& area, std::string_view field) {
    plat::Result<plat::Value> v = area.Get(field);
    return v.ok() ? v->AsString() : std::string();
  }

  int Width(plat::table::WorkArea& area, std::string_view field) {
    const std::optional<int> pos = area.FieldPosition(field);
    return pos ? area.header().fields[*pos - 1].length : 0;
  }

  // Writes `value` when the field holds data that differs from it.
  bool Replace(const std::string& alias, plat::table::WorkArea& area, const std::string& field,
               const std::string& value) {
    const std::string old = Text(area, field);
    if (xb::Empty(old)) return false;
    if (old == xb::PadR(xb::Left(value, Width(area, field)), Width(area, field))) return false;
    Put(alias, area, field, value);
    return true;
  }

  // A value the table refuses stops the run: an account must never be
  // counted as wiped while its bank or card data is still in the table.
  void Put(const std::string& alias, plat::table::WorkArea& area, const std::string& field,
           const std::string& value) {
    if (!writer().Put(alias, field, plat::Value(value))) WriteFailed(alias, area, field);
  }

  [[noreturn]] void WriteFailed(const std::string& alias, plat::table::WorkArea& area,
                                const std::string& what) {
    MELDUNG(
        {.lines = {"Fehler beim Schreiben in " + alias + "!", "Konto: " + Text(area, "KONTO"), what,
                   "Die Bankdaten sind nicht vollständig gelöscht!", "Funktion wird abgebrochen!"},
         .picture = kPictureError});
    JobQuit();
  }

  void Walk(const std::string& alias) {
    plat::table::WorkArea& area = Area(alias);
    std::vector<std::pair<std::string, std::string>> present;
    const std::vector<std::pair<std::string, std::string>> dummies = FieldDummies();
    for (const auto& [field, value] : dummies) {
      if (FIELD_EXIST_IN_TABLE(field, alias)) present.emplace_back(field, value);
    }
    (void)plat::table::CurrentTableContext().Select(alias);
    if (!area.SetOrder(1).ok() || !area.GoTop().ok()) return;
    while (!area.eof()) {
      ++aCounter[0];
      bool corrected = false;
      const std::vector<std::pair<std::string, std::string>> group = {
          {"BANKBLZ", kDummyBlz}, {"BANKNAME", kDummyBankname}, {"BANKKTO", kDummyKonto}};
      bool filled = false;
      for (const auto& [field, value] : group) filled = filled || !xb::Empty(Text(area, field));
      if (filled) {
        // The whole group at once, so an account that had any bank data
        // shows all three dummies.
        for (const auto& [field, value] : group) {
          const std::string old = Text(area, field);
          if (old != xb::PadR(value, Width(area, field))) {
            Put(alias, area, field, value);
            corrected = true;
          }
        }
      }
      for (const auto& [field, value] : present) {
        corrected = Replace(alias, area, field, value) || corrected;
      }
      if (corrected) ++aCounter[1];
      (void)Fortschritt(aCounter[0], alias + ": " + std::to_string(aCounter[0]) + "/" +
                                         std::to_string(aCounter[1]));
      (void)plat::table::CurrentTableContext().Select(alias);
      // The skip writes the record: a failure there is a lost wipe.
      if (!area.SetOrder(1).ok() || !area.Skip().ok()) WriteFailed(alias, area, "Satzwechsel");
    }
    if (!area.Commit().ok()) WriteFailed(alias, area, "Commit");
  }
};

}  // namespace

JobOutcome JUV_BANKDATENLOESCHEN() {
  const JobSpec description = WipeSpec();
  return RunBatchJob(description, [description] { return std::make_unique<WipeJob>(description); });
}

}  // namespace juv
