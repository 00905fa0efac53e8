#include "framework/business/orders/performances.h"

#include <functional>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::table::WorkArea;
using plat::xbase::AllTrim;

WorkArea* PerformanceArea(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

plat::Value Field(std::string_view alias, std::string_view field) {
  WorkArea* area = PerformanceArea(alias);
  if (area == nullptr || area->eof()) return {};
  plat::Result<plat::Value> value = area->Get(field);
  return value.ok() ? *value : plat::Value();
}

std::string PerformanceText(std::string_view field) { return Field("AUFTAG", field).AsString(); }

plat::Date DateOf(std::string_view field) {
  const plat::Value v = Field("AUFTAG", field);
  return v.IsDate() ? v.AsDate() : plat::Date();
}

bool Set(std::string_view flag) { return PerformanceText(flag) == "J"; }
bool Production() { return Set("R_PROD_JN") || Set("F_PROD_JN") || Set("TT_PROD_JN"); }
bool Broadcast() { return Set("R_SEND_JN") || Set("F_SEND_JN"); }

// Runs `row` on each row of the order in order 1 until it returns false.
void ScanOrder(std::string_view key, const std::function<bool()>& row) {
  (void)LESEN("AUFTAG", 1, plat::Value(key));
  WorkArea* auftag = PerformanceArea("AUFTAG");
  while (auftag != nullptr && !auftag->eof() && PerformanceText("QAUFTRAG").starts_with(key)) {
    if (!row()) return;
    if (!plat::table::CurrentTableContext().Select("AUFTAG").ok() || !auftag->SetOrder(1).ok() ||
        !auftag->Skip(1).ok()) {
      return;
    }
  }
}

// Notes a table's record and puts it back when the scope ends.
class KeepRecord {
 public:
  explicit KeepRecord(std::string_view alias) : alias_(alias) {
    if (WorkArea* area = PerformanceArea(alias_)) recno_ = area->recno();
  }
  ~KeepRecord() {
    if (WorkArea* area = PerformanceArea(alias_)) (void)area->Goto(recno_);
  }
  KeepRecord(const KeepRecord&) = delete;
  KeepRecord& operator=(const KeepRecord&) = delete;

 private:
  std::string alias_;
  plat::table::RecNo recno_ = 0;
};

plat::Date FirstDated(std::string_view key, bool (*qualifies)()) {
  KeepRecord keep("AUFTAG");
  plat::Date found;
  ScanOrder(key, [&] {
    if (qualifies() && !DateOf("AUFDAT").empty()) {
      found = DateOf("AUFDAT");
      return false;
    }
    return true;
  });
  return found;
}

plat::Date FirstDatedOfMainOrder(std::string_view main_order, bool (*qualifies)()) {
  KeepRecord keep_auftag("AUFTAG");
  KeepRecord keep_rbauf1("RBAUF1");
  (void)LESEN("RBAUF1", 2, plat::Value(main_order));
  if (PerformanceArea("RBAUF1") == nullptr || PerformanceArea("RBAUF1")->eof() ||
      !Field("RBAUF1", "HAUPTAUFTR").AsString().starts_with(main_order)) {
    return {};  // RBAUF1 stays selected
  }
  // Only the first work line counts.
  return FirstDated("R" + Field("RBAUF1", "AUFTR").AsString(), qualifies);
}

std::string Joined(const std::vector<std::string>& codes, std::string_view none) {
  if (codes.empty()) return std::string(none);
  std::string text;
  for (const std::string& c : codes) text += (text.empty() ? "" : "/") + c;
  return text;
}

std::string DateText(plat::Date d) { return plat::xbase::Dtoc(d); }

}  // namespace

plat::Date STAT_GET_PRODUKTIONSDATUM(std::string_view key) { return FirstDated(key, Production); }
plat::Date STAT_GET_SENDEDATUM(std::string_view key) { return FirstDated(key, Broadcast); }

plat::Date STAT_GET_RBAUF0_PRODUKTIONSDATUM(std::string_view main_order) {
  return FirstDatedOfMainOrder(main_order, Production);
}
plat::Date STAT_GET_RBAUF0_SENDEDATUM(std::string_view main_order) {
  return FirstDatedOfMainOrder(main_order, Broadcast);
}

std::array<std::string, 3> STAT_GET_PRODUKTIONSINFO(std::string_view key) {
  KeepRecord keep("AUFTAG");
  std::array<std::string, 3> info;
  ScanOrder(key, [&] {
    if (!Production()) return true;
    const std::array<std::string, 3> row = {AllTrim(PerformanceText("ORT")),
                                            AllTrim(PerformanceText("BUEHNE")),
                                            AllTrim(PerformanceText("RG_TEXT"))};
    if (row[0].empty() && row[1].empty() && row[2].empty()) return true;
    info = row;
    return false;
  });
  return info;
}

std::vector<plat::Date> STAT_GET_ARRAY_SENDEDATUM(std::string_view key) {
  KeepRecord keep("AUFTAG");
  std::vector<plat::Date> dates;
  ScanOrder(key, [&] {
    if (Broadcast()) dates.push_back(DateOf("AUFDAT"));
    return true;
  });
  return dates;
}

std::vector<std::pair<std::string, plat::Date>> STAT_GET_ARRAY_KFZ_SENDEDATUM(
    std::string_view key) {
  KeepRecord keep("AUFTAG");
  std::vector<std::pair<std::string, plat::Date>> pairs;
  ScanOrder(key, [&] {
    if (Broadcast()) pairs.emplace_back(PerformanceText("KFZ"), DateOf("AUFDAT"));
    return true;
  });
  return pairs;
}

std::vector<std::string> AuffKuerzelCodes() {
  // Tables from before the performance flag hold performances only.
  if (!FIELD_EXIST_IN_TABLE("AUFF_JN", "AUFTAG")) return {"A"};
  std::vector<std::string> codes;
  if (Set("AUFF_JN")) codes.push_back("A");
  if (Production()) codes.push_back("P");
  if (Broadcast()) codes.push_back("S");
  if (Set("STREAM_JN")) codes.push_back("W");
  if (codes.empty()) codes.push_back("?");
  return codes;
}

std::vector<std::string> AuffDetailKuerzelCodes() {
  std::vector<std::string> codes;
  const std::pair<const char*, const char*> flags[] = {
      {"AUFF_JN", "A"},    {"R_PROD_JN", "RP"}, {"F_PROD_JN", "FP"}, {"TT_PROD_JN", "TP"},
      {"R_SEND_JN", "RS"}, {"F_SEND_JN", "FS"}, {"STREAM_JN", "W"}};
  for (const auto& [flag, code] : flags) {
    if (Set(flag)) codes.push_back(code);
  }
  if (codes.empty()) codes.push_back("?");
  return codes;
}

std::string STAT_GET_AUFFKUERZEL() {
  std::vector<std::string> codes = AuffKuerzelCodes();
  if (codes == std::vector<std::string>{"?"}) codes.clear();
  return Joined(codes, "???");
}

std::string STAT_GET_AUFFDETAILKUERZEL() {
  std::vector<std::string> codes = AuffDetailKuerzelCodes();
  if (codes == std::vector<std::string>{"?"}) codes.clear();
  return Joined(codes, "???");
}

std::string GETTEXTZEILE_TERMINTYP(std::string_view language, bool brackets) {
  struct Words {
    const char* flag;
    const char* de;
    const char* en;
    const char* fr;
  };
  static constexpr Words kWords[] = {
      {"AUFF_JN", "Aufführung", "Performance", "Exécution"},
      {"R_PROD_JN", "Hörfunkproduktion", "radio production", "radio production"},
      {"F_PROD_JN", "Fernsehproduktion", "TV production", "TV production"},
      {"TT_PROD_JN", "Tonträgerproduktion", "tape/CD-recording", "production d'un support de son"},
      {"R_SEND_JN", "Rundfunksendung", "radio broadcast", "radio émission"},
      {"F_SEND_JN", "Fernsehsendung", "TV broadcast", "TV émission"},
      {"STREAM_JN", "WEB-Stream", "WEB-Stream", "WEB-Stream"},
  };
  std::string line;
  for (const Words& w : kWords) {
    if (!Set(w.flag)) continue;
    if (!line.empty()) line += ", ";
    line += language == "F" ? w.fr : language == "E" ? w.en : w.de;
  }
  if (!line.empty() && brackets) line = "(" + line + ")";
  return line;
}

std::array<std::string, 4> GET_AUFFUEHRUNGEN_FUER_AUFTRAG(std::string_view key, bool all_rows,
                                                          bool all_rows2, bool type_line,
                                                          std::string_view language) {
  std::array<std::string, 4> texts;
  ScanOrder(key, [&] {
    const plat::Date date = DateOf("AUFDAT");
    const std::string date_part = date.empty() ? std::string() : DateText(date);
    std::string place = AllTrim(PerformanceText("ORT"));
    const std::string kfz = PerformanceText("KFZ");
    if (kfz != "   ") place += " (" + AllTrim(kfz) + ")";
    if (const std::string stage = AllTrim(PerformanceText("BUEHNE")); !stage.empty())
      place += ", " + stage;
    if (!(Set("AUFF_JN") || all_rows || all_rows2)) return true;
    const std::string type = type_line ? " " + GETTEXTZEILE_TERMINTYP(language, true) : "";
    const std::string free_text = AllTrim(PerformanceText("RG_TEXT"));
    const std::string free_part = free_text.empty() ? std::string() : "\r\n" + free_text;
    if (!texts[0].empty()) {
      texts[0] += "\r\n";
      texts[1] += "\r\n";
    }
    texts[0] += place + " " + date_part + type;
    texts[1] += date_part + " " + place + type;
    texts[2] += place + " " + date_part + type + free_part + "\r\n";
    texts[3] += date_part + " " + place + type + free_part + "\r\n";
    return true;
  });
  return texts;
}

plat::Value GET_TERMINE_FUER_AUFTRAG(std::string_view key, std::string_view type_word,
                                     std::optional<std::string_view> form) {
  constexpr std::string_view kForms = "STRING*ARRAY";
  const bool as_text =
      form && !form->empty() && kForms.find(*form) != std::string_view::npos && *form != "ARRAY";
  const std::string word = plat::xbase::Upper(type_word);
  const char* flag = word == "RDF_PRODUKTION"  ? "R_PROD_JN"
                     : word == "RDF_SENDUNG"   ? "R_SEND_JN"
                     : word == "TV_PRODUKTION" ? "F_PROD_JN"
                     : word == "TV_SENDUNG"    ? "F_SEND_JN"
                     : word == "TT_PRODUKTION" ? "TT_PROD_JN"
                     : word == "WEB_STREAM"    ? "STREAM_JN"
                                               : nullptr;
  std::vector<plat::Date> dates;
  if (flag != nullptr) {
    ScanOrder(key, [&] {
      if (Set(flag)) dates.push_back(DateOf("AUFDAT"));
      return true;
    });
  }
  if (!as_text) {
    plat::ValueArray array;
    // GCC 12 sees the moved-from memo alternative of the value as uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    for (plat::Date d : dates) array.push_back(plat::Value(d));
#pragma GCC diagnostic pop
    return plat::Value(std::move(array));
  }
  std::string text;
  for (plat::Date d : dates) text += (text.empty() ? "" : ", ") + DateText(d);
  return plat::Value(text);
}

plat::Value READ_AUFF(std::string_view cAuftrag, std::optional<std::string_view> cAction,
                      bool all_rows, bool detailed) {
  const bool has_veran = FIELD_EXIST_IN_TABLE("VERAN", "AUFTAG");
  plat::ValueArray rows;
  plat::Date first;
  plat::Date last;
  ScanOrder(cAuftrag, [&] {
    if (!Set("AUFF_JN") && !all_rows) return true;
    const plat::Date date = DateOf("AUFDAT");
    if (!date.empty()) {
      if (first.empty() || date < first) first = date;
      if (last.empty() || date > last) last = date;
    }
    rows.push_back(plat::Value(plat::ValueArray{
        plat::Value(date), plat::Value(PerformanceText("ORT")), plat::Value(PerformanceText("KFZ")),
        plat::Value(PerformanceText("BUEHNE")),
        plat::Value(detailed ? STAT_GET_AUFFDETAILKUERZEL() : STAT_GET_AUFFKUERZEL()),
        plat::Value(PerformanceText("AUFF_JN")), plat::Value(PerformanceText("R_PROD_JN")),
        plat::Value(PerformanceText("R_SEND_JN")), plat::Value(PerformanceText("F_PROD_JN")),
        plat::Value(PerformanceText("F_SEND_JN")), plat::Value(PerformanceText("TT_PROD_JN")),
        plat::Value(PerformanceText("STREAM_JN")),
        plat::Value(has_veran ? PerformanceText("VERAN") : std::string())}));
    return true;
  });
  if (cAction) {
    if (*cAction == "DATUM_FIRST") return plat::Value(first);
    if (*cAction == "DATUM_LAST") return plat::Value(last);
    MsgBox("Function Read_Auff( cAuftrag, cAction ) - action ungültig: " + std::string(*cAction) +
           " Bitte Service informieren!");
  }
  return plat::Value(std::move(rows));
}

}  // namespace juv
