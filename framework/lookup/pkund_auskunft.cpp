#include "framework/lookup/pkund_auskunft.h"

#include <algorithm>

#include "framework/access/record_primitives.h"
#include "framework/access/sort_tables.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/lookup/lookup_sequence.h"
#include "framework/lookup/rkund_auskunft.h"
#include "framework/lookup/sql_pre_dialog.h"
#include "framework/lookup/standard_lookups.h"
#include "platform/sql/sql_functions.h"
#include "platform/table/table_context.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;
using plat::xbase::AllTrim;
using plat::xbase::Left;
using plat::xbase::Upper;

constexpr char kFullTextHint[] = "Info_Volltextrecherche.txt";
constexpr char kSqlTitle[] = "SQL-Abfrage Kundenstamm [juv]";
constexpr int kKurzWidth = 20;

std::string P(std::string_view field) { return FieldText("PKUND", field); }

std::vector<DbPreSortRow> PreSearchRows() {
  return {
      {.caption = "KontoNummer", .label1 = "KontoNummer:", .value1 = P("KONTO")},
      {.caption = "Suchbegriff", .label1 = "Suchbegriff:", .value1 = Upper(P("KURZ"))},
      {.caption = "KFZ/PLZ",
       .label1 = "KFZ:",
       .value1 = P("KFZ"),
       .label2 = "PLZ:",
       .value2 = P("PLZ"),
       .lookup1 = std::string(kCountryLookupExpression)},
      {.caption = "KFZ/Ort",
       .label1 = "KFZ:",
       .value1 = P("KFZ"),
       .label2 = "Ort:",
       .value2 = Upper(Left(P("ORT"), 10)),
       .lookup1 = std::string(kCountryLookupExpression)},
      {.caption = "Kundenart/Suchbegriff",
       .label1 = "Kundenart:",
       .value1 = P("KART"),
       .label2 = "Suchbegriff:",
       .value2 = Upper(Left(P("KURZ"), 10)),
       .lookup1 = std::string(kCustomerKindLookupExpression)},
  };
}

std::vector<PickerColumn> CustomerColumns(bool result_table) {
  const std::string p = result_table ? "PKUND->" : "";
  return {{.value = "KONTO", .start = 1, .length = 7, .heading = "Konto", .picture = "fix"},
          {.value = p + "KURZ", .start = 1, .length = 30, .heading = "Suchbegriff"},
          {.value = p + "KFZ", .start = 1, .length = 3, .heading = "KFZ", .picture = "fix"},
          {.value = p + "PLZ", .start = 1, .length = 10, .heading = "PLZ", .picture = "fix"},
          {.value = p + "ORT", .start = 1, .length = 15, .heading = "Ort"},
          {.value = p + "STR", .start = 1, .length = 20, .heading = "Strasse"},
          {.value = p + "KART", .start = 1, .length = 3, .heading = "Art", .picture = "fix"}};
}

bool FullTextOffered() {
  return HasMainDictionary() && !oMainWindow().cSQL_Sort_Kundenstamm.empty();
}

// Runs a statement on the main dictionary session: its rows, or nullopt
// when there is no session or the session refused it (and said why).
std::optional<std::vector<SqlRow>> RunOnDictionary(const std::string& statement,
                                                   const std::vector<Value>& values) {
  std::optional<std::vector<SqlRow>> rows;
  (void)WithMainDictionary(
      [&](DictionarySession& session) { rows = session.Query(statement, values); });
  return rows;
}

// The result table is closed at the end, however the look-up ends.
class ResultTable {
 public:
  ~ResultTable() {
    if (!name.empty()) CloseAlias(name);
  }
  std::string name;
};

}  // namespace

std::vector<SqlCriterion> CustomerCriteria() {
  return {{"Suchbegriff:", "C", 40, 0, "PKUND", "KURZ"},
          {"Name (1-4):", "C", 40, 0, "PKUND", "NAME1 + NAME2 + NAME3 + NAME4 "},
          {"Strasse:", "C", 40, 0, "PKUND", "STR"},
          {"PLZ/Ort:", "C", 40, 0, "PKUND", "PLZ + ORT"},
          {"Ansprechpartner:", "C", 40, 0, "PKUND", "APARTNER"},
          {"Info (MEMO):", "C", 40, 0, "PKUND", "INFO"}};
}

std::vector<SqlCodeCriterion> CustomerCodeCriteria() { return {{"Kunden-Art:", "KDA", "KART"}}; }

std::optional<std::string> CustomerFullTextTerm(const std::string& typed) {
  std::string term = AllTrim(typed);
  if (term.empty() || term.find('\'') != std::string::npos) return std::nullopt;
  if (term.front() != '*') term = "*" + term;
  if (term.back() != '*') term += "*";
  term = Upper(term);
  if (!plat::sql::ContainsPattern::Parse(term).ok()) return std::nullopt;
  return term;
}

std::string CustomerFullTextStatement(const std::string& term, bool bound) {
  std::string statement = "SELECT KONTO FROM PKUND WHERE CONTAINS( UPPER( KURZ ) + UPPER( NAME1 )";
  for (const char* field : {"NAME2", "NAME3", "NAME4", "STR", "PLZ", "ORT", "KFZ", "KART", "USTID",
                            "TELEFON", "FAX", "EMAIL", "HOMEPAGE", "APARTNER", "INFO"}) {
    statement += std::string(" + ' ' + UPPER( ") + field + " )";
  }
  statement += bound ? ", ? )" : ", '" + term + "' )";
  return statement + "ORDER BY KONTO";
}

std::optional<int> FillCustomerResultTable(const std::vector<SqlRow>& rows, int max_hits) {
  const std::string table = oMainWindow().cSQL_Sort_Kundenstamm;
  SORTANLAGE({.table = table,
              .structure = {{"KONTO", 'C', 7, 0}, {"KURZ", 'C', kKurzWidth, 0}},
              .key1 = "KURZ + KONTO",
              .alias = table});
  Ampel("ROT", "SQL-Auswertung...");
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  int copied = 0;
  for (const SqlRow& row : rows) {
    if (copied >= max_hits) break;
    ++copied;
    const Value konto_value = row.Get("KONTO");
    const std::string konto = konto_value.IsChar() ? konto_value.AsString() : std::string();
    // An account PKUND lacks still counts, with an empty name.
    if (!LESEN("PKUND", 1, konto)) GoPastEnd("PKUND");
    const std::string kurz = P("KURZ");
    plat::table::WorkArea* result = tables.Find(table);
    if (result == nullptr || !SATZNEU(table) || !result->Put("KONTO", konto).ok() ||
        !result->Put("KURZ", kurz).ok()) {
      Ampel("GRÜN");
      CloseAlias(table);
      MELDUNG({.lines = {"Fehler SatzNeu( " + table + " )", "Abbruch!"},
               .picture = kPictureError});
      return std::nullopt;
    }
  }
  if (plat::table::WorkArea* result = tables.Find(table)) {
    (void)result->Commit();
    (void)result->Unlock();
  }
  Ampel("GRÜN");
  CloseAlias(table);
  if (!JUV_USE(table, table, {table + "K1"}, "READONLY", oMainWindow().JUV_Local_Temp)) {
    return std::nullopt;
  }
  return copied;
}

int PKUND_AUSKUNFT(std::string& konto, std::optional<long> recno, int direct,
                   const std::string& key, int first_choice, plat::gui::Object* call_window) {
  EnsureStandardLookups();
  int max_hits = kPkundDefaultMaxHits;
  if (recno) {
    if (*recno == 0) {
      GoPastEnd("PKUND");
    } else {
      (void)GotoChosen("PKUND", *recno);
    }
  }

  int choice = direct;
  std::string search_key = key;
  if (direct == 0) {
    JuvDbPreArgs pre;
    pre.SortAr = PreSearchRows();
    pre.nRadioAktiv = first_choice;
    pre.title = " Suche nach Konten";
    if (FullTextOffered()) {
      pre.SortAr.push_back({.caption = "Volltext-Suche",
                            .label1 = "Begriff:",
                            .value1 = std::string(20, ' '),
                            .label2 = "max. Treffer:",
                            .value2 = plat::xbase::Str(max_hits, 4)});
      pre.cHinweisDatei = kFullTextHint;
      pre.lSQL_Button = true;
    } else if (first_choice == kPkundFullText) {
      pre.nRadioAktiv = 2;
    }
    const DbPreResult answer = LookupPreSearch(pre);
    if (answer.choice < 1) return 0;
    choice = answer.choice;
    if (choice != kDbPreSql) {
      if (choice > static_cast<int>(pre.SortAr.size())) return 0;
      const DbPreSortRow& row = pre.SortAr[static_cast<size_t>(choice - 1)];
      search_key = PadTo(answer.first, StartLength(row.value1));
      if (choice == kPkundFullText) {
        max_hits = static_cast<int>(
            plat::xbase::Val(answer.second.IsChar() ? answer.second.AsString() : std::string()));
      } else if (row.value2.IsChar()) {
        search_key += PadTo(answer.second, row.value2.AsString().size());
      }
      if (choice == 1) search_key = AccountSearchKey(search_key);
    }
  }

  ResultTable result_table;
  std::string alias = "PKUND";
  std::string title;
  std::vector<PickerRelation> related;
  int order = choice;
  if (choice == kDbPreSql || choice == kPkundFullText) {
    std::optional<std::vector<SqlRow>> rows;
    if (choice == kDbPreSql) {
      const std::vector<Value> values =
          SQL_PREFENSTER(kSqlTitle, CustomerCriteria(), CustomerCodeCriteria(), max_hits);
      if (values.empty()) return 0;
      max_hits = values.back().IsNumeric() ? static_cast<int>(values.back().AsNumber()) : 0;
      const SqlStatement statement =
          BuildSqlStatement("KONTO", values, CustomerCriteria(), CustomerCodeCriteria());
      if (statement.text.empty()) return 0;
      rows = RunOnDictionary(statement.bound, statement.values);
    } else {
      const std::optional<std::string> term = CustomerFullTextTerm(search_key);
      if (!term) {
        MELDUNG({.lines = {"Ungültiger Suchbegriff!"}});
        return 0;
      }
      Ampel("ROT", "SQL-Abfrage...");
      rows = RunOnDictionary(CustomerFullTextStatement(*term, true), {*term});
    }
    // Fewer than ten would hardly ever hold the customer sought.
    max_hits = std::max(max_hits, kPkundMinMaxHits);
    if (!rows) {
      Ampel("GRÜN");
      return 0;
    }
    const std::optional<int> copied = FillCustomerResultTable(*rows, max_hits);
    if (!copied) return 0;
    alias = result_table.name = oMainWindow().cSQL_Sort_Kundenstamm;
    title = std::to_string(*copied) + " Treffer";
    related = {{.alias = "PKUND", .order = 1, .key = alias + "->KONTO"}};
    order = 1;
    search_key.clear();
  }

  JuvDbInfoArgs args = SequencePickerArgs(alias, CustomerColumns(alias != "PKUND"), order,
                                          search_key, std::move(related), call_window);
  args.cKopfzeile = title;
  args.aSpecialColor = std::vector<PickerColorRule>{
      {.expression = "PKUND->SPERRKZ", .value = "1", .color = kPkundBlockedColor}};
  const int chosen = LookupPicker(args);
  if (chosen == 0 || !GotoChosen(alias, chosen)) return 0;
  if (!LESEN("PKUND", 1, FieldText(alias, "KONTO"))) {
    MsgBox("Auskunft-Fehler ret = " + std::to_string(chosen) + " Bitte Service informieren!");
    return 0;
  }
  konto = P("KONTO");
  return static_cast<int>(RecordNumber("PKUND"));
}

}  // namespace juv
