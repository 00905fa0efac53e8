#include "util/jobs/quistar_zivo/akm_statement_file.h"

#include <cctype>

#include "framework/util/low_level_file.h"
#include "framework/util/text_file.h"
#include "platform/xbase/text_functions.h"

namespace juv {

namespace {

using plat::xbase::AllTrim;
using plat::xbase::At;
using plat::xbase::PadR;
using plat::xbase::Rat;
using plat::xbase::Upper;

constexpr int kKurzLaenge = 228;  // kinds 6 and 9: the long title and composer
constexpr std::string_view kKunde = "QUISTAR";

std::string Num(int64_t n) { return std::to_string(n); }

// The file and the record a refusal names.
void NameFileAndRecord(AkmFileFault& fault, std::string_view name, long number) {
  fault.lines.push_back("Datei: " + std::string(name));
  fault.lines.push_back("Satz: " + Num(number));
}

AkmFileFault KindFault(const std::string& record, int length, std::string_view name, long number) {
  AkmFileFault fault;
  fault.lines = {
      "-> FEHLER Datei enthält eine unbekannte/ungültige Satz-Art: " + record.substr(0, 1),
      "Satzlänge: " + Num(length), "Programm bricht ab - bitte Service anfordern!"};
  fault.errors = 1;
  NameFileAndRecord(fault, name, number);
  return fault;
}

AkmFileFault LengthFault(int kind, int expected, size_t got, std::string_view name, long number) {
  AkmFileFault fault;
  fault.lines = {"-> FEHLER Unerwartete Datensatz-Länge für die Satz-Art " + Num(kind),
                 "Erwartet: " + Num(expected), "Gelesen: " + Num(static_cast<int64_t>(got)),
                 "Programm bricht ab - bitte Service anfordern!"};
  fault.errors = 1;
  NameFileAndRecord(fault, name, number);
  return fault;
}

// The kind of a first record: column 1's digit, a kind 5 of 228 bytes as
// kind 9; 0 when the kind table has no row of that kind and this length.
int KindOf(const std::string& record, const std::vector<AkmSatzArt>& kinds) {
  const int length = static_cast<int>(record.size());
  int kind = std::isdigit(static_cast<unsigned char>(record[0])) ? record[0] - '0' : 0;
  if (kind == 5 && length == kKurzLaenge) kind = 9;
  for (const AkmSatzArt& row : kinds) {
    if (row.kind.size() == 1 && row.kind[0] - '0' == kind) return row.length == length ? kind : 0;
  }
  return 0;
}

}  // namespace

const std::vector<AkmSatzArt>& AkmSatzArtenStandard() {
  static const std::vector<AkmSatzArt> kArten{{"1", 233}, {"2", 230}, {"3", 230},
                                              {"5", 233}, {"9", 228}, {"6", 229}};
  return kArten;
}

AkmSatzFelder AkmStatementFile::Felder(const std::string& record) const {
  AkmSatzFelder felder;
  if (kind == 6 || kind == 9) {
    felder.title = record.substr(25, 60);
    felder.composer = record.substr(85, 40);
  } else {
    felder.title = record.substr(28, 30);
    felder.composer = record.substr(58, 14);
    if (kind == 5) felder.society = record.substr(158, 3);
  }
  return felder;
}

AkmReadResult ReadAkmStatementFile(std::string_view path, std::string_view name,
                                   const std::vector<AkmSatzArt>& kinds, int& handle) {
  AkmReadResult result;
  handle = FOpen(path, kOpenRead);
  if (handle < 0) {
    result.open_error = FError();
    if (result.open_error == 0) result.open_error = 5;
    return result;
  }
  struct Closer {
    int& h;
    ~Closer() {
      if (h >= 0) (void)FClose(h);
      h = -1;
    }
  } closer{handle};

  AkmStatementFile file;
  file.size = FSeek(handle, 0, kSeekEnd);
  if (file.size < 0 || FSeek(handle, 0, kSeekStart) != 0) {
    result.open_error = FError() ? FError() : 5;
    return result;
  }
  if (file.size > kMaxAkmFileBytes) {
    result.fault.lines = {"-> FEHLER Datei zu groß: " + Num(file.size) + " Byte",
                          "Erlaubt: " + Num(kMaxAkmFileBytes) + " Byte"};
    result.fault.errors = 1;
    NameFileAndRecord(result.fault, name, 0);
    return result;
  }
  file.satz_ende = GET_CSATZENDEZEICHEN(handle);
  RecordOptions options;
  options.record_end = file.satz_ende;

  long number = 0;
  long first_empty = 0;  // an empty record is a fault only when another follows
  for (;;) {
    std::optional<std::vector<std::string>> read = LOWLEVEL_SATZ_LESEN(handle, options);
    if (!read) break;
    std::string record = read->empty() ? std::string() : std::move(read->front());
    ++number;
    if (record.empty()) {
      if (first_empty == 0) first_empty = number;
      continue;
    }
    if (first_empty != 0) {
      result.fault = LengthFault(file.kind, file.length, 0, name, first_empty);
      return result;
    }
    if (file.kind == 0) {
      file.length = static_cast<int>(record.size());
      file.kind = KindOf(record, kinds);
      if (file.kind == 0) {
        if (static_cast<int64_t>(record.size()) == file.size) {
          // The whole file came back as one record: it holds no record end.
          result.fault.lines = {"-> FEHLER Kein Satzende (CR LF oder LF) in der Datei gefunden!",
                                "Programm bricht ab - bitte Service anfordern!"};
          result.fault.errors = 1;
          NameFileAndRecord(result.fault, name, number);
        } else {
          result.fault = KindFault(record, file.length, name, number);
        }
        return result;
      }
    } else if (static_cast<int>(record.size()) != file.length) {
      result.fault = LengthFault(file.kind, file.length, record.size(), name, number);
      return result;
    }
    file.records.push_back(std::move(record));
  }
  if (file.records.empty()) {
    result.fault.lines = {"-> FEHLER ACHTUNG, bitte Prüfen: Differenz Anzahl gelesen/berechnet!",
                          "gelesen  :       0", "ermittelt:       1"};
    result.fault.errors = 1;
    NameFileAndRecord(result.fault, name, 1);
    return result;
  }
  result.file = std::move(file);
  return result;
}

std::string AkmStatementNumber(std::string_view file_name) {
  size_t i = 0;
  while (i < file_name.size() && file_name[i] == ' ') ++i;
  while (i < file_name.size() && file_name[i] == '0') ++i;
  std::string digits;
  while (i < file_name.size() && std::isdigit(static_cast<unsigned char>(file_name[i]))) {
    digits += file_name[i++];
  }
  return digits.empty() ? "0" : digits;
}

double GetBetrag(std::string_view amount, std::string_view sign) {
  size_t i = 0;
  while (i < amount.size() && amount[i] == ' ') ++i;
  bool negative = false;
  if (i < amount.size() && (amount[i] == '-' || amount[i] == '+')) negative = amount[i++] == '-';
  double value = 0;
  while (i < amount.size() && std::isdigit(static_cast<unsigned char>(amount[i]))) {
    value = value * 10 + (amount[i++] - '0');
  }
  if (i < amount.size() && amount[i] == '.') {
    double scale = 0.1;
    for (++i; i < amount.size() && std::isdigit(static_cast<unsigned char>(amount[i])); ++i) {
      value += (amount[i] - '0') * scale;
      scale /= 10;
    }
  }
  value /= 100;
  if (negative) value = -value;
  if (!sign.empty() && sign.front() == 'D') value = -value;
  return value;
}

std::string GetInfoFromFileName(std::string_view name, int length) {
  std::string rest = AllTrim(name);
  if (int p = Rat("\\", rest); p > 0) rest = rest.substr(p);
  if (int p = Rat(".", rest); p > 0) rest = rest.substr(0, p - 1);
  if (int p = At("_", rest); p > 0) rest = AllTrim(rest.substr(p));
  // The customer's name and then its short form, wherever they stand.
  for (std::string_view cut : {kKunde, kKunde.substr(0, kKunde.size() - 2)}) {
    if (int p = At(cut, Upper(rest)); p > 0) rest.erase(p - 1, cut.size());
  }
  return PadR(AllTrim(rest), length);
}

}  // namespace juv
