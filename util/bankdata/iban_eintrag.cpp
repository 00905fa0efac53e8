#include "util/bankdata/iban_eintrag.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/business/identifiers/iban.h"
#include "framework/util/conversions.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr const char* kIbanEintragDaten = R"(\ALLGEM\DATEN\)";

std::string Digits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

bool AllZero(std::string_view digits) { return digits.find_first_not_of('0') == std::string::npos; }

std::string Count(long n) {
  return xb::Transform(plat::Value(static_cast<double>(n)), "@E 999,999");
}

JobSpec IbanSpec() {
  JobSpec description;
  description.prompt.lines = {"Berechnung und Eintrag IBAN/SWIFT für deutsche",
                              "Bankverbindungen SKUND/RKUND", "Service-Start!"};
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.service = ServiceConfirmation::kOnPrompt;
  description.report.path = R"(C:\Temp\JUV_IBAN_Eintrag.txt)";
  description.report.manner = DeleteManner::kReplaceAfterAsking;
  description.report.before_tables = true;
  description.report.counter_lines = false;
  description.counter_labels = {"gelesen", "IBAN eingetragen", "SWIFT eingetragen"};
  description.progress_step = 100;
  return description;
}

class IbanJob : public BatchJob {
 public:
  using BatchJob::BatchJob;
  ~IbanJob() override { Close(); }

  void Verarbeitung() override {
    Line(PublicVars().PRN + " Berechnung/Eintrag IBAN Inlandskonten " +
         xb::Dtoc(plat::os::Today()) + " " + plat::os::TimeOfDay());
    Protokoll("WRITE", std::string(67, '-'));
    Open();
    for (const char* alias : {"SKUND", "RKUND"}) Walk(alias);
    Protokoll("WRITE", "Konten gelesen   : " + Count(aCounter[0]));
    Protokoll("WRITE", "IBAN eingetragen : " + Count(aCounter[1]));
    Protokoll("WRITE", "SWIFT eingetragen: " + Count(aCounter[2]));
    Protokoll("WRITE", std::string(60, '-'));
    Protokoll("WRITE", "- Verarbeitung Ende " + xb::Dtoc(plat::os::Today()) + " " +
                           plat::os::TimeOfDay() + " - ");
    Close();
  }

 private:
  // A finding line: table text, so converted.
  void Line(const std::string& text) { Protokoll("WRITE", CONV_BEDINGT_TOANSICP(text)); }

  void Use(const std::string& table, const std::string& alias,
           const std::vector<std::string>& indexes, const std::string& mode) {
    if (!JUV_USE(table, alias, indexes, mode, PublicVars().Tonvera + kIbanEintragDaten)) {
      MELDUNG({.lines = {"Öffnen " + table + " gescheitert - Abbruch!"}});
      JobQuit();
    }
    opened_.push_back(alias);
  }

  void Open() {
    if (plat::os::FileExists(PublicVars().Tonvera + kIbanEintragDaten + "VKUND.DBF")) {
      Use("VKUND", "SKUND", {"VKUNDK1"}, "SHARED");
    } else {
      Use("SKUND", "SKUND", {"SKUNDK1"}, "SHARED");
    }
    Use("RKUND", "RKUND", {"RKUNDK1"}, "SHARED");
    Use("SBLZ", "SBLZ", {"SBLZK1", "SBLZK2"}, "READONLY");
    const struct {
      const char* alias;
      std::vector<const char*> fields;
    } checks[] = {{"SKUND", {"BANKBLZ", "BANKKTO", "BANK_IBAN", "BANK_SWIFT"}},
                  {"RKUND", {"BANKBLZ", "BANKKTO", "BANK_IBAN", "BANK_SWIFT"}},
                  {"SBLZ", {"SWIFT_BIC"}}};
    for (const auto& check : checks) {
      for (const char* field : check.fields) {
        if (FIELD_EXIST_IN_TABLE(field, check.alias)) continue;
        MELDUNG(
            {.lines = {"Dateistruktir nicht vorbereitet:", std::string("Tabelle: ") + check.alias,
                       std::string("Feld: ") + field, "Programm bricht ab!"},
             .picture = kPictureError});
        JobQuit();
      }
    }
  }

  void Close() {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    for (const std::string& alias : opened_) {
      if (plat::table::WorkArea* area = tables.Find(alias)) {
        (void)area->Unlock();
        (void)tables.Close(alias);
      }
    }
    opened_.clear();
  }

  std::string Field(std::string_view alias, std::string_view field) {
    plat::Result<plat::Value> v = Area(alias).Get(field);
    return v.ok() ? v->AsString() : std::string();
  }

  void Walk(const std::string& alias) {
    plat::table::WorkArea& area = Area(alias);
    (void)plat::table::CurrentTableContext().Select(alias);
    if (!area.SetOrder(1).ok() || !area.GoTop().ok()) return;
    while (!area.eof()) {
      Account(alias);
      (void)plat::table::CurrentTableContext().Select(alias);
      if (!area.SetOrder(1).ok() || !area.Skip().ok()) WriteFailed(alias, Field(alias, "KONTO"));
    }
  }

  // What one account needs: its finding lines and the values to write.
  struct Plan {
    std::string konto;
    std::string prefix;
    std::string stored_iban;
    std::string stored_bic;
    std::vector<std::string> lines;
    std::string new_iban;
    std::string new_bic;
    bool changes() const { return !new_iban.empty() || !new_bic.empty(); }
  };

  // Works out the account the area of `alias` stands on; writes nothing.
  Plan Evaluate(const std::string& alias) {
    Plan plan;
    plan.konto = Field(alias, "KONTO");
    const std::string blz = Field(alias, "BANKBLZ");
    const std::string kto = Field(alias, "BANKKTO");
    plan.prefix = plan.konto + " " + Field(alias, "KURZ") + blz + " " + kto;
    plan.stored_iban = Field(alias, "BANK_IBAN");
    plan.stored_bic = Field(alias, "BANK_SWIFT");
    const std::string& prefix = plan.prefix;
    const std::string& stored_iban = plan.stored_iban;
    const std::string bank = Digits(blz);
    std::string account = Digits(kto);
    if (account.size() > 10) {
      plan.lines.push_back(plan.konto + " " + blz + " " + kto +
                           " -> FEHLER! Kontonummer ist zu lang (max. 10 Stellen!");
      account.clear();
    }

    const bool qualifies =
        bank.size() == 8 && !AllZero(bank) && !account.empty() && !AllZero(account);
    if (qualifies) {
      const auto compute = [&] {
        return IBAN_Check("DE??" + bank + std::string(10 - account.size(), '0') + account, false);
      };
      if (xb::Empty(stored_iban)) {
        const std::string iban = compute();
        if (iban != "FEHLER") plan.new_iban = iban;
      } else if (IBAN_Check(stored_iban, false) == "FEHLER") {
        const std::string old = xb::AllTrim(stored_iban);
        if (xb::Upper(xb::Left(old, 2)) != "DE") {
          plan.lines.push_back(prefix + " IBAN ungültig (Ausland) - nicht geändert: " + old);
        } else {
          const std::string iban = compute();
          if (iban != "FEHLER") {
            plan.new_iban = iban;
          } else {
            plan.lines.push_back(prefix + " FEHLER bei der IBAN-Berechnung");
          }
        }
      }
    }

    if (bank.size() == 8) {
      (void)LESEN("SBLZ", 1, plat::Value(bank));
      if (Area("SBLZ").eof() || Field("SBLZ", "BLZ") != bank) {
        plan.lines.push_back(prefix + " FEHLER - BLZ ungültig! ");
      } else if (xb::Empty(stored_iban)) {
        plan.new_bic = xb::AllTrim(Field("SBLZ", "SWIFT_BIC"));
        plat::table::WorkArea& sblz = Area("SBLZ");
        if (sblz.Skip().ok() && !sblz.eof() && Field("SBLZ", "BLZ") == bank &&
            !plan.new_bic.empty()) {
          plan.lines.push_back(prefix + " ohne Eintrag SWIFT-Code / BLZ mehrdeutig!");
          plan.new_bic.clear();
        }
      }
    }
    // The same code again is no change.
    if (plan.new_bic == xb::AllTrim(plan.stored_bic)) plan.new_bic.clear();
    return plan;
  }

  void Account(const std::string& alias) {
    ++aCounter[0];
    (void)Fortschritt(aCounter[0], alias + ": " + std::to_string(aCounter[0]) + "/" +
                                       std::to_string(aCounter[1]));
    Plan plan = Evaluate(alias);
    if (!plan.changes()) {
      for (const std::string& line : plan.lines) Line(line);
      return;
    }
    if (!Lock(alias, plan.konto)) {
      for (const std::string& line : plan.lines) Line(line);
      Line(plan.prefix + " Satz gesperrt - nicht geändert!");
      return;
    }
    // The lock reads the record again: a user who held it may have changed
    // the bank data meanwhile, and an IBAN of the old data must not go over it.
    plan = Evaluate(alias);
    for (const std::string& line : plan.lines) Line(line);
    if (!plan.changes()) {
      writer().Unlock(alias);
      return;
    }
    const std::string& prefix = plan.prefix;
    if (!plan.new_iban.empty()) {
      Line(prefix + " -> " + plan.new_iban +
           (xb::Empty(plan.stored_iban)
                ? ""
                : " Alte IBAN korrigiert: " + xb::AllTrim(plan.stored_iban)));
      if (writer().Put(alias, "BANK_IBAN", plat::Value(plan.new_iban))) ++aCounter[1];
    }
    if (!plan.new_bic.empty()) {
      Line(prefix + " -> " + plan.new_bic +
           (xb::Empty(plan.stored_bic)
                ? ""
                : " Alten SWIFT-Code korrigiert: " + xb::AllTrim(plan.stored_bic)));
      if (writer().Put(alias, "BANK_SWIFT", plat::Value(plan.new_bic))) ++aCounter[2];
    }
    if (!writer().CommitAndUnlock(alias)) {
      Line(prefix + " FEHLER beim Schreiben!");
      WriteFailed(alias, plan.konto);
    }
  }

  // A table that takes no more writes ends the run: going on would report
  // accounts as done that never reached the table.
  [[noreturn]] void WriteFailed(const std::string& alias, const std::string& konto) {
    MELDUNG({.lines = {"Fehler beim Schreiben in " + alias + "!", "Konto: " + konto,
                       "Funktion wird abgebrochen!"},
             .picture = kPictureError});
    JobQuit();
  }

  // The account's lock, asked for again while the user says "~OK".
  bool Lock(const std::string& alias, const std::string& konto) {
    (void)plat::table::CurrentTableContext().Select(alias);
    while (!SATZSPERRE(alias)) {
      if (MELDUNG({.lines = {"Konflikt SatzSperre(" + alias + ")!", "Konto: " + konto,
                             "Bitte klicken Sie so oft OK, bis diese Meldung nicht",
                             "mehr erscheint..."},
                   .buttons = {{13, "~OK"}, {27, "~Abbruch"}},
                   .picture = kPictureWarning}) != 13) {
        return false;
      }
    }
    return true;
  }

  std::vector<std::string> opened_;
};

}  // namespace

JobOutcome JUV_IBAN_Eintrag() {
  return RunBatchJob(IbanSpec(), [] { return std::make_unique<IbanJob>(IbanSpec()); });
}

}  // namespace juv
