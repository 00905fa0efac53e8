#include "util/jobs/quistar_zivo/dio_import.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/left_out.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "framework/util/memo_helpers.h"
#include "framework/util/starters.h"
#include "framework/util/text_file.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr char kGtit01[] = "GTIT01";
constexpr char kGtitip[] = "GTITIP";
constexpr char kGtit01S[] = "GTIT01_S";
constexpr char kGtitatS[] = "GTITAT_S";
constexpr char kGtitipS[] = "GTITIP_S";
constexpr char kGtitvtS[] = "GTITVT_S";
constexpr char kCiland[] = "CILAND";
constexpr char kDioImportReport[] = R"(C:\Temp\QW_Import_DIO.txt)";
// How long a writer waits for another workstation's file or record lock
// before it asks the user.
constexpr auto kLockPatience = std::chrono::seconds(5);

// Counter positions (the report's counters 1 to 7).
enum Zaehler {
  kTitel = 0,
  kParteien,
  kVertraege,
  kAltTitel,
  kDioImportFehler,
  kRueckmeldungen,
  kCobNr
};

const std::vector<std::string> kDatLabels = {
    "GTIT01 angelegt", "GTITIP angelegt", "GTITVT angelegt", "GTITAT angelegt",
    "Fehler         ", "Rückmeldungen  ", "Update CB-Nr.  "};

struct TableToOpen {
  const char* table;
  const char* alias;
  std::vector<std::string> indexes;
  const char* mode;
  const char* folder;
};

const std::vector<std::string> kGtit01Keys = {"GTIT01K1", "GTIT01K2", "GTIT01K3", "GTIT01K4",
                                              "GTIT01K5", "GTIT01K6", "GTIT01K7"};

const std::vector<TableToOpen>& Tables() {
  static const std::vector<TableToOpen> tables = {
      {"GTIT01", "GTIT01", kGtit01Keys, "READONLY", R"(\ABTAKM\DATEN\)"},
      {"GTITAT", "GTITAT", {"GTITATK1", "GTITATK2"}, "READONLY", R"(\ABTAKM\DATEN\)"},
      {"GTITIP", "GTITIP", {"GTITIPK1", "GTITIPK2"}, "READONLY", R"(\ABTAKM\DATEN\)"},
      {"STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", R"(\ALLGEM\DATEN\)"},
      {"GTIT01", "GTIT01_S", kGtit01Keys, "SHARED", R"(\ABTAKM\DATEN\)"},
      {"GTITAT", "GTITAT_S", {"GTITATK1", "GTITATK2"}, "SHARED", R"(\ABTAKM\DATEN\)"},
      {"GTITIP", "GTITIP_S", {"GTITIPK1", "GTITIPK2"}, "SHARED", R"(\ABTAKM\DATEN\)"},
      {"GTITVT", "GTITVT_S", {"GTITVTK1", "GTITVTK2"}, "SHARED", R"(\ABTAKM\DATEN\)"},
      {"CILAND", "CILAND", {"CILANDK1"}, "SHARED", R"(\COBOL\DATEN\)"},
  };
  return tables;
}

WorkArea& Wa(std::string_view alias) { return *plat::table::CurrentTableContext().Find(alias); }

// A field of the current record as the table holds it ("" when unreadable).
std::string DioImportRaw(std::string_view alias, std::string_view field) {
  plat::Result<plat::Value> v = Wa(alias).Get(field);
  return v.ok() ? v->AsString() : std::string();
}

// The same as report text.
std::string DioImportText(std::string_view alias, std::string_view field) {
  return CONV_BEDINGT_TOANSICP(DioImportRaw(alias, field));
}

plat::Date DateOf(std::string_view alias, std::string_view field) {
  plat::Result<plat::Value> v = Wa(alias).Get(field);
  return v.ok() && v->IsDate() ? v->AsDate() : plat::Date();
}

std::string Key(std::string_view alias) {
  return DioImportRaw(alias, "QS_WRKNR") + DioImportRaw(alias, "QS_VERNR");
}
std::string Nummer(std::string_view alias) {
  return DioImportRaw(alias, "QS_WRKNR") + "." + DioImportRaw(alias, "QS_VERNR");
}

// A seek of the former-system number that found its title.
bool CobolGefunden(std::string_view alias, const std::string& cb, const std::string& ver) {
  (void)LESEN(alias, 6, plat::Value(cb + ver));
  return !Wa(alias).eof() && DioImportRaw(alias, "CB_WRKNR") == cb &&
         DioImportRaw(alias, "CB_VERNR") == ver;
}

bool Passt(const std::vector<std::string>& texte, const std::string& name_upper) {
  for (const std::string& t : texte) {
    if (!t.empty() && name_upper.find(t) != std::string::npos) return true;
  }
  return false;
}

// Waits a while for a lock another work area holds, then asks; false after "~Abbruch".
bool Sperre(std::string_view alias, bool file) {
  WorkArea& area = Wa(alias);
  for (;;) {
    const auto until = std::chrono::steady_clock::now() + kLockPatience;
    do {
      plat::Result<bool> got = file ? area.LockFile() : area.LockRecord();
      if (got.ok() && *got) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < until);
    const int key =
        MELDUNG({.lines = {std::string(file ? "Konflikt DateiSperre(" : "Konflikt SatzSperre(") +
                           std::string(alias) + ")!"},
                 .buttons = {{13, "~OK"}, {27, "~Abbruch"}},
                 .picture = kPictureWarning});
    if (key != 13) return false;
  }
}

[[noreturn]] void Abbruch(std::vector<std::string> lines, int picture = 0) {
  MELDUNG({.lines = std::move(lines), .picture = picture});
  JobQuit();
}

std::vector<std::string> SplitAnyLineEnd(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// ---------------------------------------------------------------- rules file

std::string DioRegelnDatei() {
  return PublicVars().Tonvera + R"(\ALLGEM\INITS\QW_DIO_Vertragsregeln.txt)";
}

DioRegelnGelesen ParseDioRegeln(std::string_view text, std::string_view path) {
  DioRegelnGelesen out;
  const std::vector<std::string> lines = SplitAnyLineEnd(text);
  const auto refuse = [&](size_t n, const std::string& what) {
    out.regeln.clear();
    out.fehler = {"Fehler in den Vertragsregeln: " + what, "Datei: " + std::string(path),
                  "Zeile: " + std::to_string(n), "Abbruch!"};
    return out;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t n = i + 1;
    if (xb::AllTrim(lines[i]).empty()) continue;
    // A seventh field is enough to refuse the line; the rest stays unsplit.
    std::vector<std::string> cols =
        SplitFields(lines[i], {.separator = "\t", .field_count = 6, .max_fields = 7});
    if (cols.size() != 6) return refuse(n, "sechs Spalten erwartet");
    for (std::string& c : cols) c = xb::AllTrim(c);
    if (!AllDigits(cols[0]) || !AllDigits(cols[1])) return refuse(n, "Regelnummer nicht numerisch");
    DioRegel regel;
    regel.nummer = std::stoi(cols[0].substr(0, 6));
    const int unter = std::stoi(cols[1].substr(0, 6));
    if (cols[2].empty()) return refuse(n, "Suchtext fehlt");
    regel.texte.push_back(xb::Upper(cols[2]));
    if (!cols[3].empty()) regel.texte.push_back(xb::Upper(cols[3]));
    if (cols[4].size() > 3) return refuse(n, "Firmencode länger als 3 Zeichen");
    if (!cols[5].empty() && (cols[5].size() != 7 || !AllDigits(cols[5]))) {
      return refuse(n, "Vertragsschlüssel nicht siebenstellig");
    }
    regel.vt_key = cols[5];
    if (unter == 0) {
      if (cols[4].empty()) return refuse(n, "Firmencode fehlt");
      regel.firma = xb::PadR(cols[4], 3);
      out.regeln.push_back(regel);
    } else {
      if (out.regeln.empty() || out.regeln.back().nummer != regel.nummer) {
        return refuse(n, "Unterregel ohne ihre Regel davor");
      }
      if (regel.vt_key.empty()) return refuse(n, "Unterregel ohne Vertragsschlüssel");
      out.regeln.back().unterregeln.push_back(regel);
    }
  }
  return out;
}

DioRegelnGelesen LoadDioRegeln(std::string_view path) {
  if (!plat::os::FileExists(path)) {
    return {.regeln = {},
            .fehler = {"Vertragsregeln nicht gefunden!", "Datei: " + std::string(path), "Zeile: 0",
                       "Abbruch!"}};
  }
  // The rules are a page of lines, not an export.
  constexpr int64_t kMaxRegelnBytes = 1024 * 1024;
  const plat::os::OsResult<int64_t> size = plat::os::FileSize(path);
  if (size.ok() && *size > kMaxRegelnBytes) {
    return {.regeln = {},
            .fehler = {"Fehler in den Vertragsregeln: Quelldatei ist zu groß (mehr als 1 MB)!",
                       "Datei: " + std::string(path), "Zeile: 0", "Abbruch!"}};
  }
  return ParseDioRegeln(JUV_BINARYREADFILE(path), path);
}

// ---------------------------------------------------------------- job object

struct UTEMP_DIOIMPORT_DUMMYCLASS::Vertrag {
  std::string firma = "11 ";
  std::string key;
  double ar = 0;
  double mr = 0;
};

namespace {

JobSpec DioSpec() {
  JobSpec d;
  d.report.kind = JobReport::Kind::kText;
  d.report.path = kDioImportReport;
  d.report.title = "Protokoll Übernahme DIO-Daten Quistar Zivo ";
  d.report.manner = DeleteManner::kPlainDelete;
  d.report.counter_lines = false;
  d.counter_labels = kDatLabels;
  return d;
}

}  // namespace

UTEMP_DIOIMPORT_DUMMYCLASS::UTEMP_DIOIMPORT_DUMMYCLASS(std::vector<DioRegel> regeln)
    : BatchJob(DioSpec()), regeln_(std::move(regeln)) {}

UTEMP_DIOIMPORT_DUMMYCLASS::~UTEMP_DIOIMPORT_DUMMYCLASS() { Dateien_Schliessen(); }

void UTEMP_DIOIMPORT_DUMMYCLASS::DivInits() {
  aCounter.assign(7, 0);
  SetWerk(DioWerk{});
}

void UTEMP_DIOIMPORT_DUMMYCLASS::SetWerk(const DioWerk& w) {
  aTitel = w.aTitel;
  aAltTitel = w.aAltTitel;
  aBerechtigte = w.aBerechtigte;
  aVertragsdaten = w.aVertragsdaten;
  aVertragsgebiet = w.aVertragsgebiet;
  cDivInfo = w.cDivInfo;
  cR_AKM_Nummer = w.cR_AKM_Nummer;
  cR_AKM_Version = w.cR_AKM_Version;
  cR_ISWC_nummer = w.cR_ISWC_nummer;
  dR_Registrierung = w.dR_Registrierung;
  cCB_WRKNR = w.cCB_WRKNR;
  cCB_VERNR = w.cCB_VERNR;
}

void UTEMP_DIOIMPORT_DUMMYCLASS::Dateien_Oeffnen() {
  for (const TableToOpen& t : Tables()) {
    if (!JUV_USE(t.table, t.alias, t.indexes, t.mode, PublicVars().Tonvera + t.folder)) {
      Abbruch({"Öffnen " + std::string(t.table) + " gescheitert - Abbruch!"});
    }
    offen_.push_back(t.alias);
  }
}

void UTEMP_DIOIMPORT_DUMMYCLASS::Dateien_Schliessen() {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  for (const std::string& alias : offen_) {
    if (WorkArea* area = tables.Find(alias)) {
      (void)area->Unlock();
      (void)tables.Close(alias);
    }
  }
  offen_.clear();
}

std::vector<std::array<std::string, 3>> UTEMP_DIOIMPORT_DUMMYCLASS::GetIP_Info(
    std::string_view key) {
  std::vector<std::array<std::string, 3>> rows;
  (void)LESEN(kGtitip, 1, plat::Value(std::string(key)));
  WorkArea& area = Wa(kGtitip);
  while (!area.eof() && Key(kGtitip) == key) {
    rows.push_back({DioImportRaw(kGtitip, "EMPF_TYP"), DioImportRaw(kGtitip, "IPI_NAME"),
                    DioImportRaw(kGtitip, "IPI_NUMBER")});
    if (!area.Skip().ok()) break;
  }
  return rows;
}

void UTEMP_DIOIMPORT_DUMMYCLASS::Verarbeitung() {
  Protokoll("WRITE", "===> Quell-Pfad: " + cImportPfad);
  for (const char* mask : {"*.dat", "*.txt"}) {
    std::vector<std::string> files = JUV_FILESEEK(cImportPfad + mask);
    // The folder listing has no order of its own here; sorted, each run reads alike.
    std::sort(files.begin(), files.end());
    Quellen_Importieren(cImportPfad, files);
  }
  for (int i :
       {kTitel, kParteien, kVertraege, kAltTitel, kRueckmeldungen, kCobNr, kDioImportFehler}) {
    Protokoll("WRITE", BatchJob::CounterLine(static_cast<size_t>(i)));
  }
}

bool UTEMP_DIOIMPORT_DUMMYCLASS::Datenimport(std::string_view folder, std::string_view file) {
  cAktQuellDatei = DioQuellName(file);
  ImportFile lines = ImportFile::Read(std::string(folder) + std::string(file), kTextImportLimits);
  // A file refused whole is data the run left out.
  const std::string ignoriert = "DIO-Import: Datei ignoriert: " + std::string(file);
  if (lines.refusal() != ImportFile::Refusal::kNone) {
    for (const std::string& line : {lines.RefusalText(), "Datei: " + std::string(file),
                                    std::string("===> FEHLER - Datei wird ignoriert!")}) {
      Protokoll("WRITE", line);
    }
    NoteLeftOut(ignoriert);
    return true;
  }
  const std::vector<std::string> fehler = ParseDioFile(lines, file, [&](const DioWerk& werk) {
    SetWerk(werk);
    Check_Import_Titel();
  });
  for (const std::string& line : fehler) Protokoll("WRITE", line);
  if (!fehler.empty()) NoteLeftOut(ignoriert);
  return true;
}

// ---------------------------------------------------------------- writers

void UTEMP_DIOIMPORT_DUMMYCLASS::FileLock(std::string_view alias) {
  if (!Sperre(alias, true)) {
    Abbruch({"Fehler SatzNeu( " + std::string(alias) + " )", "Abbruch!"}, kPictureError);
  }
}

void UTEMP_DIOIMPORT_DUMMYCLASS::SchreibFehler(std::string_view alias) {
  const std::string zeile = "FEHLER beim Schreiben ( " + std::string(alias) + " ) - Abbruch!";
  if (block_ != nullptr) Protokoll("WRITE", JUV_ADDSTRINGTOMEMO(*block_, zeile));
  block_ = nullptr;
  Abbruch({"Fehler beim Schreiben ( " + std::string(alias) + " )", "Abbruch!"}, kPictureError);
}

void UTEMP_DIOIMPORT_DUMMYCLASS::Festschreiben(std::string_view alias) {
  if (!Wa(alias).Commit().ok()) SchreibFehler(alias);
}

namespace {

// After the append under the file lock: the file lock goes, the new record
// stays locked for the caller. False when the new record was not written.
[[nodiscard]] bool NurSatzGesperrt(std::string_view alias) {
  WorkArea& area = Wa(alias);
  const plat::table::RecNo recno = area.recno();
  if (!area.Commit().ok()) return false;
  (void)area.Unlock();
  (void)area.Goto(recno);
  if (!Sperre(alias, false)) {
    Abbruch({"Fehler SatzNeu( " + std::string(alias) + " )", "Abbruch!"}, kPictureError);
  }
  return true;
}

// The highest running number of the group `key` in order 1 of `alias`, 0 when none.
// The group is walked forward: a seek behind it and a step back missed, now
// and then, the number just given when another context had changed the order.
long LetzteNummer(std::string_view alias, const std::string& key) {
  (void)LESEN(alias, 1, plat::Value(key));
  WorkArea& area = Wa(alias);
  long last = 0;
  while (!area.eof() && Key(alias) == key) {
    last = std::max(last, static_cast<long>(xb::Val(DioImportRaw(alias, "LFDNR"))));
    if (!area.Skip().ok()) break;
  }
  return last;
}

}  // namespace

void UTEMP_DIOIMPORT_DUMMYCLASS::GTIT01_Neu() {
  FileLock(kGtit01S);
  WorkArea& area = Wa(kGtit01S);
  long next = 1;
  (void)plat::table::CurrentTableContext().Select(kGtit01S);
  if (area.SetOrder(1).ok() && area.GoBottom().ok() && !area.eof()) {
    next = static_cast<long>(xb::Val(DioImportRaw(kGtit01S, "QS_WRKNR"))) + 1;
  }
  if (next > 9999999) {
    (void)area.Unlock();
    Abbruch({"Die nächste freie Werk-Nummer wäre: " + xb::Str(static_cast<double>(next), 8),
             "...und die ist ungültig! Bitte Service anfordern!"});
  }
  if (!SATZNEU(kGtit01S)) {
    (void)area.Unlock();
    Abbruch({"Fehler SatzNeu( GTIT01_S )", "Abbruch!"}, kPictureError);
  }
  const plat::Date heute = plat::os::Today();
  (void)area.Put("QS_WRKNR", plat::Value(xb::PadL(std::to_string(next), 7, '0')));
  (void)area.Put("QS_VERNR", plat::Value(std::string("01")));
  (void)area.Put("ANL_DAT", plat::Value(heute));
  (void)area.Put("ANL_MITARB", plat::Value(cAktQuellDatei));
  (void)area.Put("AENDDAT", plat::Value(heute));
  (void)area.Put("PORT_ID", plat::Value(std::string("DIO")));
  if (!NurSatzGesperrt(kGtit01S)) SchreibFehler(kGtit01S);
  ++aCounter[kTitel];
}

void UTEMP_DIOIMPORT_DUMMYCLASS::GTITIP_Neu() {
  const std::string key = Key(kGtit01S);
  FileLock(kGtitipS);
  const long next = LetzteNummer(kGtitipS, key) + 1;
  if (next > 999) {
    (void)Wa(kGtitipS).Unlock();
    Abbruch({"Die nächste freie Nummer wäre: " + xb::Str(static_cast<double>(next), 4),
             "...und die ist ungültig! Bitte Service anfordern!"});
  }
  if (!SATZNEU(kGtitipS)) {
    (void)Wa(kGtitipS).Unlock();
    Abbruch({"Fehler SatzNeu( GTITIP_S )", "Abbruch!"}, kPictureError);
  }
  WorkArea& area = Wa(kGtitipS);
  (void)area.Put("QS_WRKNR", plat::Value(DioImportRaw(kGtit01S, "QS_WRKNR")));
  (void)area.Put("QS_VERNR", plat::Value(DioImportRaw(kGtit01S, "QS_VERNR")));
  (void)area.Put("LFDNR", plat::Value(xb::PadL(std::to_string(next), 3, '0')));
  if (!NurSatzGesperrt(kGtitipS)) SchreibFehler(kGtitipS);
  ++aCounter[kParteien];
}

void UTEMP_DIOIMPORT_DUMMYCLASS::GTITAT_Neu() {
  const std::string key = Key(kGtit01S);
  // Read under the lock through the write alias: the read alias could miss
  // a number another workstation has just given.
  FileLock(kGtitatS);
  const long next = LetzteNummer(kGtitatS, key) + 1;
  if (next > 999) {
    (void)Wa(kGtitatS).Unlock();
    Abbruch({"Die nächste freie Nummer wäre: " + xb::Str(static_cast<double>(next), 4),
             "...und die ist ungültig! Bitte Service anfordern!"});
  }
  if (!SATZNEU(kGtitatS)) {
    (void)Wa(kGtitatS).Unlock();
    Abbruch({"Fehler beim Anlegen eines neuen Datensatzes GTITAT - Abbruch!"}, kPictureError);
  }
  WorkArea& area = Wa(kGtitatS);
  (void)area.Put("QS_WRKNR", plat::Value(DioImportRaw(kGtit01S, "QS_WRKNR")));
  (void)area.Put("QS_VERNR", plat::Value(DioImportRaw(kGtit01S, "QS_VERNR")));
  (void)area.Put("LFDNR", plat::Value(xb::PadL(std::to_string(next), 3, '0')));
  if (!NurSatzGesperrt(kGtitatS)) SchreibFehler(kGtitatS);
  ++aCounter[kAltTitel];
}

void UTEMP_DIOIMPORT_DUMMYCLASS::GTITVT_Neu(std::string_view wrknr, std::string_view vernr,
                                            std::string_view vt_key) {
  if (!SATZNEU(kGtitvtS)) {
    Abbruch({"Fehler beim Anlegen eines neuen Datensatzes GTITVT - Abbruch!"}, kPictureError);
  }
  WorkArea& area = Wa(kGtitvtS);
  const plat::Date heute = plat::os::Today();
  (void)area.Put("QS_WRKNR", plat::Value(std::string(wrknr)));
  (void)area.Put("QS_VERNR", plat::Value(std::string(vernr)));
  (void)area.Put("VT_KEY", plat::Value(std::string(vt_key)));
  (void)area.Put("ANL_DAT", plat::Value(heute));
  (void)area.Put("AENDDAT", plat::Value(heute));
  (void)area.Put("PORT_ID", plat::Value(std::string("DIO")));
  Festschreiben(kGtitvtS);
  ++aCounter[kVertraege];
}

// ---------------------------------------------------------------- matching

bool UTEMP_DIOIMPORT_DUMMYCLASS::CheckUpdateCOBOL_Nummer(std::string& meldung) {
  if (aTitel.size() < 2) return false;
  const std::string titel = aTitel[1];
  if (CobolGefunden(kGtit01, cCB_WRKNR, cCB_VERNR)) return false;
  if (titel.size() < 5) return false;
  const std::string titel30 = xb::PadR(titel, 30);
  const std::string getrimmt = xb::AllTrim(titel);
  // Sought as the import seeks it, so that titles in mixed case are found.
  (void)LESEN(kGtit01, 3, plat::Value(xb::Upper(xb::PadR(getrimmt, 30))));
  WorkArea& titel_area = Wa(kGtit01);
  const auto titel_gleich = [&] { return xb::AllTrim(DioImportRaw(kGtit01, "TITEL")) == getrimmt; };
  if (titel_area.eof() || !titel_gleich()) return false;

  long anzahl = 0;
  plat::table::RecNo gefunden = 0;
  while (!titel_area.eof() && xb::PadR(DioImportRaw(kGtit01, "TITEL"), 30) == titel30) {
    if (titel_gleich() && xb::Val(DioImportRaw(kGtit01, "CB_WRKNR")) == 0) {
      const std::string key = Key(kGtit01);
      bool alle = true;
      for (const DioBerechtigter& partei : aBerechtigte) {
        std::string wort = xb::StrTran(xb::Upper(partei.name), ",", " ");
        wort = wort.substr(0, std::min(wort.find(' '), wort.size()));
        bool passt = false;
        (void)LESEN(kGtitip, 1, plat::Value(key));
        WorkArea& ip = Wa(kGtitip);
        while (!wort.empty() && !ip.eof() && Key(kGtitip) == key) {
          if (xb::Upper(DioImportRaw(kGtitip, "IPI_NAME")).find(wort) != std::string::npos) {
            passt = true;
            break;
          }
          if (!ip.Skip().ok()) break;
        }
        if (!passt) {
          alle = false;
          break;
        }
      }
      if (alle) {
        ++anzahl;
        gefunden = titel_area.recno();
      }
    }
    if (!titel_area.Skip().ok()) break;
  }

  if (anzahl == 0) {
    meldung =
        "Titel (ohne COBOL-Werknummerneintrag) nicht gefunden - kein Update COBOL-Werknummer!";
    return false;
  }
  if (anzahl > 1) {
    meldung = "Mehrere (" + std::to_string(anzahl) +
              ") identische Titel (ohne COBOL-Werknummerneintrag) gefunden - kein Update "
              "COBOL-Werknummer!";
    return false;
  }
  WorkArea& s = Wa(kGtit01S);
  (void)plat::table::CurrentTableContext().Select(kGtit01S);
  if (!s.Goto(gefunden).ok() || !writer().Lock(kGtit01S, LockManner::kConflictLoop, true)) {
    meldung = "FEHLER Update mit COBOL-Werknummer: " + Nummer(kGtit01S);
    return false;
  }
  const std::string grund =
      "Update mit COBOL-Werknummer: " + Nummer(kGtit01S) +
      " (genau ein identischer Tonvera-Titel ohne COBOL-Werknummer gefunden - incl. IPI-Info "
      "Vergleich: erstes 'Wort')";
  std::string bemerkung = grund + " - DIO-Import " + xb::Dtoc(plat::os::Today());
  const std::string alt = DioImportRaw(kGtit01S, "BEMERKUNG");
  if (!xb::AllTrim(alt).empty()) bemerkung += "\r\n" + alt;
  const std::vector<std::pair<const char*, plat::Value>> neu = {
      {"CB_WRKNR", plat::Value(cCB_WRKNR)},
      {"CB_VERNR", plat::Value(cCB_VERNR)},
      {"AENDDAT", plat::Value(plat::os::Today())},
      {"PORT_ID", plat::Value(std::string("DIO"))},
      {"BEMERKUNG", plat::Value(bemerkung)}};
  std::vector<std::pair<const char*, plat::Value>> vorher;
  for (const auto& [feld, wert] : neu) {
    plat::Result<plat::Value> v = s.Get(feld);
    if (v.ok()) vorher.emplace_back(feld, *v);
  }
  bool ok = true;
  for (const auto& [feld, wert] : neu) ok = ok && writer().Put(kGtit01S, feld, wert);
  if (!lTestlauf && (!ok || !writer().CommitAndUnlock(kGtit01S))) {
    // The record keeps what it could not write and tries again later: it
    // gets its old values back, so that no number goes in without its note.
    for (const auto& [feld, wert] : vorher) (void)s.Put(feld, wert);
    (void)writer().CommitAndUnlock(kGtit01S);
    meldung = "FEHLER Update mit COBOL-Werknummer: " + Nummer(kGtit01S);
    return false;
  }
  meldung = grund;
  ++aCounter[kCobNr];
  return true;
}

void UTEMP_DIOIMPORT_DUMMYCLASS::RegelnAnwenden(const DioBerechtigter& partei, bool nur_vertraege,
                                                Vertrag& v) const {
  const std::string name = xb::Upper(partei.name);
  for (const DioRegel& regel : regeln_) {
    // The back-fill looks only at the rules that lead to a contract.
    if (nur_vertraege && regel.vt_key.empty() && regel.unterregeln.empty()) continue;
    if (!Passt(regel.texte, name)) continue;
    v.firma = regel.firma;
    if (!regel.vt_key.empty()) {
      v.key = regel.vt_key;
      v.ar = partei.ar_anteil;
      v.mr = partei.mr_anteil;
    }
    for (const DioRegel& unter : regel.unterregeln) {
      if (!Passt(unter.texte, name)) continue;
      v.key = unter.vt_key;
      v.ar = partei.ar_anteil;
      v.mr = partei.mr_anteil;
    }
  }
}

void UTEMP_DIOIMPORT_DUMMYCLASS::VertragAnlegen(Vertrag& v, std::string& block) {
  GTITVT_Neu(DioImportRaw(kGtit01S, "QS_WRKNR"), DioImportRaw(kGtit01S, "QS_VERNR"), v.key);
  std::string welt, inc, exc;
  if (!aVertragsgebiet.empty() && !xb::AllTrim(aVertragsgebiet.front()[0]).empty()) {
    const auto& row = aVertragsgebiet.front();
    if (row[0] == "+00401") {
      welt = "J";
    } else {
      welt = "N";
      inc = "*A  *";
    }
    const auto land = [](const std::string& code) -> std::optional<std::string> {
      const std::string nummer = xb::SubStr(code, 2, 5);
      if (!LESEN(kCiland, 1, plat::Value(nummer)) || Wa(kCiland).eof()) return std::nullopt;
      return xb::AllTrim(DioImportRaw(kCiland, "LAND")) + "*";
    };
    for (size_t i = 1; i < 10; ++i) {
      const std::string& e = row[i];
      if (e.starts_with("+")) {
        welt = "N";
        if (e == "+00001") {
          inc += "A  *";
        } else if (auto l = land(e)) {
          inc += *l;
        }
      } else if (e.starts_with("-")) {
        if (auto l = land(e)) exc += *l;
      }
    }
  }
  if (!inc.empty() && inc[0] != '*') inc = "*" + inc;
  if (!exc.empty() && exc[0] != '*') exc = "*" + exc;
  (void)writer().Put(kGtitvtS, "TR_WELT_JN", plat::Value(welt));
  (void)writer().Put(kGtitvtS, "TR_KFZ_INC", plat::Value(inc));
  (void)writer().Put(kGtitvtS, "TR_KFZ_EXC", plat::Value(exc));
  block = JUV_ADDSTRINGTOMEMO(block, "- Vertrag verknüpft: " + v.key);
  if (v.ar != 0 || v.mr != 0) {
    (void)writer().Put(kGtitvtS, "INK_AR", plat::Value(v.ar));
    (void)writer().Put(kGtitvtS, "INK_MR", plat::Value(v.mr));
    block = JUV_ADDSTRINGTOMEMO(block, "- Inkasso aus Originalverlag übernommen");
    if (writer().Lock(kGtit01S, LockManner::kConflictLoop)) {
      const std::string notiz =
          "Inkasso Vertrag " + DioImportRaw(kGtitvtS, "VT_KEY") + " aus DIO übernommen.";
      const std::string alt = DioImportRaw(kGtit01S, "BEMERKUNG");
      if (!writer().Put(kGtit01S, "BEMERKUNG",
                        plat::Value(xb::AllTrim(alt).empty() ? notiz : notiz + "\r\n" + alt))) {
        SchreibFehler(kGtit01S);
      }
      Festschreiben(kGtit01S);
    } else {
      block = JUV_ADDSTRINGTOMEMO(
          block,
          "- Inkasso-Hinweis konnte beim Titel nicht gespeichert werden! (Fehler Satzsperre)");
    }
  }
  if (!writer().CommitAndUnlock(kGtitvtS)) SchreibFehler(kGtitvtS);
}

void UTEMP_DIOIMPORT_DUMMYCLASS::TitelImportieren(bool rueckmeldung, std::string& block) {
  Vertrag v;
  std::string komponist, codes, namen;
  for (const auto& row : aVertragsgebiet) {
    for (size_t i = 0; i < 10; ++i) {
      if (!xb::AllTrim(row[i]).empty()) codes += row[i] + "|";
    }
    const std::string name = xb::AllTrim(row[10]);
    if (!name.empty()) namen += (namen.empty() ? "Bezeichnung=" : " ") + name;
  }
  std::string gebiet = codes + namen;
  if (!gebiet.empty()) gebiet = "[GEBIET=" + gebiet + "/GEBIET]";

  GTIT01_Neu();
  WorkArea& titel = Wa(kGtit01S);
  (void)titel.Put("CB_WRKNR", plat::Value(cCB_WRKNR));
  (void)titel.Put("CB_VERNR", plat::Value(cCB_VERNR));
  (void)titel.Put("TITEL", plat::Value(aTitel[1]));
  (void)titel.Put("AKM_STAT", plat::Value(std::string("2")));
  // The note is the one field written to the memo file at once.
  if (!titel.Put("BEMERKUNG", plat::Value(cDivInfo + "\r\n" + gebiet)).ok()) {
    SchreibFehler(kGtit01S);
  }
  if (rueckmeldung) {
    (void)titel.Put("ISWC", plat::Value(cR_ISWC_nummer));
    (void)titel.Put("AKM_WRKNR", plat::Value(cR_AKM_Nummer));
    (void)titel.Put("AKM_VERNR", plat::Value(cR_AKM_Version));
    (void)titel.Put("AKM_REGIS", plat::Value(dR_Registrierung));
  }
  Festschreiben(kGtit01S);

  // A work without contract dates gets empty periods.
  const DioVertragsdaten daten = aVertragsdaten.empty() ? DioVertragsdaten{} : aVertragsdaten[0];
  for (const DioBerechtigter& partei : aBerechtigte) {
    GTITIP_Neu();
    WorkArea& ip = Wa(kGtitipS);
    (void)ip.Put("IPI_NAME", plat::Value(partei.name));
    (void)ip.Put("EMPF_TYP", plat::Value(partei.rolle));
    (void)ip.Put("AR_ANT", plat::Value(partei.ar_anteil));
    (void)ip.Put("MR_ANT", plat::Value(partei.mr_anteil));
    (void)ip.Put("VWGES_AR", plat::Value(std::string()));
    (void)ip.Put("VWGES_MR", plat::Value(std::string()));
    (void)ip.Put("VERR_VON", plat::Value(daten.beginn));
    (void)ip.Put("INKA_VON", plat::Value(daten.beginn));
    (void)ip.Put("VERR_BIS", plat::Value(daten.ende));
    (void)ip.Put("INKA_BIS", plat::Value(daten.ende));
    (void)ip.Put("VSCHUTZ_JN", plat::Value(std::string("J")));
    (void)ip.Put("ISCHUTZ_JN", plat::Value(std::string("J")));
    // Released at once: a workstation that holds a party while it waits for
    // the title table's file lock would block the other one for good.
    if (!CommitAndUnlock(kGtitipS)) SchreibFehler(kGtitipS);
    if (partei.rolle == "E ") RegelnAnwenden(partei, false, v);
    if (partei.rolle == "CA" || partei.rolle == "C ") {
      if (!komponist.empty()) komponist += " / ";
      komponist += xb::AllTrim(partei.name);
    }
  }
  (void)titel.Put("FIRMA", plat::Value(v.firma));
  (void)titel.Put("KOMPONIST", plat::Value(komponist));
  Festschreiben(kGtit01S);
  if (!v.key.empty()) VertragAnlegen(v, block);
  for (const auto& [typ, alt] : aAltTitel) {
    GTITAT_Neu();
    WorkArea& at = Wa(kGtitatS);
    (void)at.Put("ALT_TITEL", plat::Value(alt));
    (void)at.Put("TIT_TYP", plat::Value(typ));
    if (!CommitAndUnlock(kGtitatS)) SchreibFehler(kGtitatS);
    block = JUV_ADDSTRINGTOMEMO(block, "- Alternativ-Titel importiert: " + alt);
  }
  block = JUV_ADDSTRINGTOMEMO(
      block, "- Titel importiert: " + Nummer(kGtit01S) + "-" + DioImportRaw(kGtit01S, "FIRMA"));
}

void UTEMP_DIOIMPORT_DUMMYCLASS::Check_Import_Titel() {
  std::string block;
  block_ = &block;
  struct Vergessen {
    std::string*& block;
    ~Vergessen() { block = nullptr; }
  } vergessen{block_};
  const auto add = [&block](const std::string& line) { block = JUV_ADDSTRINGTOMEMO(block, line); };
  const std::string cb = cCB_WRKNR, ver = cCB_VERNR;
  const std::string nr = cb + "." + ver;
  bool importieren = true;
  bool rueckmeldung = false;

  add(std::string(60, '-'));
  if (aTitel.size() < 2 || xb::AllTrim(aTitel[1]).empty()) {
    add(nr + " FEHLER: kein Titel angegeben!");
    importieren = false;
  } else {
    add(nr + " [" + xb::AllTrim(aTitel[0]) + "] " + xb::AllTrim(aTitel[1]));
  }
  const std::string such = aTitel.size() < 2 ? std::string() : xb::AllTrim(aTitel[1]);

  std::string meldung;
  if (CheckUpdateCOBOL_Nummer(meldung)) importieren = false;
  if (!meldung.empty()) add(meldung);

  // Feedback values into the title of the former-system number. A blank
  // number names no title (titles entered by hand all have one).
  if (!cR_ISWC_nummer.empty() || !cR_AKM_Nummer.empty() || !dR_Registrierung.empty()) {
    rueckmeldung = true;
    if (xb::AllTrim(cb).empty() || !CobolGefunden(kGtit01S, cb, ver)) {
      add("RÜCKMELDUNG! COBOL-Werknummer nicht gefunden: " + nr);
    } else if (!writer().Lock(kGtit01S, LockManner::kConflictLoop, true)) {
      add("FEHLER RÜCKMELDUNG! Kein Update, Datensatz gesperrt: " + nr + " " +
          xb::AllTrim(DioImportText(kGtit01S, "TITEL")));
      ++aCounter[kDioImportFehler];
    } else {
      const std::string gefunden = xb::AllTrim(DioImportText(kGtit01S, "TITEL"));
      bool geaendert = false;
      if (!cR_ISWC_nummer.empty()) {
        const std::string iswc = xb::AllTrim(DioImportRaw(kGtit01S, "ISWC"));
        if (!iswc.empty() && iswc != xb::AllTrim(cR_ISWC_nummer)) {
          add("FEHLER RÜCKMELDUNG! andere ISWC eingetragen: " + nr + " " + gefunden);
          add(std::string(19, ' ') + "ISWC Tonvera/AKM: " + DioImportText(kGtit01S, "ISWC") + "/" +
              cR_ISWC_nummer);
          ++aCounter[kDioImportFehler];
        } else if (iswc.empty()) {
          (void)writer().Put(kGtit01S, "ISWC", plat::Value(cR_ISWC_nummer));
          geaendert = true;
          add("RÜCKMELDUNG: ISWC eingetragen: " + cR_ISWC_nummer);
        }
      }
      if (!cR_AKM_Nummer.empty()) {
        const std::string akm = DioImportRaw(kGtit01S, "AKM_WRKNR");
        const std::string akm_ver = DioImportRaw(kGtit01S, "AKM_VERNR");
        if (!xb::AllTrim(akm).empty() && (akm != cR_AKM_Nummer || akm_ver != cR_AKM_Version)) {
          add("FEHLER RÜCKMELDUNG! andere AKM-Werknummer eingetragen: " + nr + " " + gefunden);
          add(std::string(19, ' ') + "AKM-Nummer Tonvera/AKM: " + akm + "." + akm_ver + "/" +
              cR_AKM_Nummer + "." + cR_AKM_Version);
          ++aCounter[kDioImportFehler];
        } else if (xb::AllTrim(akm).empty()) {
          (void)writer().Put(kGtit01S, "AKM_WRKNR", plat::Value(cR_AKM_Nummer));
          (void)writer().Put(kGtit01S, "AKM_VERNR", plat::Value(cR_AKM_Version));
          geaendert = true;
          add("RÜCKMELDUNG: AKM-Nummer eingetragen: " + cR_AKM_Nummer + "." + cR_AKM_Version);
        }
      }
      if (!dR_Registrierung.empty() && DateOf(kGtit01S, "AKM_REGIS").empty()) {
        (void)writer().Put(kGtit01S, "AKM_REGIS", plat::Value(dR_Registrierung));
        geaendert = true;
        add("RÜCKMELDUNG: Registrierungsdatum eingetragen: " + xb::Dtoc(dR_Registrierung));
      }
      if (geaendert) ++aCounter[kRueckmeldungen];
    }
  }

  // Already in the list: refused, and a contract linked afterwards. A blank
  // number is no number: it would find a title entered by hand.
  if (!xb::AllTrim(cb).empty() && CobolGefunden(kGtit01, cb, ver)) {
    add("COBOL-Werknummer ist bereits im Datenbestand: " + nr + " " +
        xb::AllTrim(DioImportText(kGtit01, "TITEL")));
    importieren = false;
    const std::string key = Key(kGtit01);
    (void)LESEN(kGtitvtS, 1, plat::Value(key));
    if (!Wa(kGtitvtS).eof() && Key(kGtitvtS) == key) {
      add("Kein Nachtrag Vertragsverknüpfung - es ist bereits ein Vertrag verknüpft!");
    } else {
      (void)plat::table::CurrentTableContext().Select(kGtit01S);
      (void)Wa(kGtit01S).Goto(Wa(kGtit01).recno());
      Vertrag v;
      for (const DioBerechtigter& partei : aBerechtigte) {
        if (partei.rolle == "E ") RegelnAnwenden(partei, true, v);
      }
      if (!v.key.empty()) {
        if (lTestlauf) {
          add("- Vertrag " + v.key + " würde verknüpft");
        } else {
          VertragAnlegen(v, block);
        }
      }
    }
  }

  // A title entered by hand (no former-system and no AKM number) is not
  // imported a second time; case and surrounding blanks do not count.
  if (importieren) {
    const std::string such_upper = xb::Upper(such);
    const std::string key30 = xb::Upper(xb::PadR(such, 30));
    (void)LESEN(kGtit01, 3, plat::Value(key30));
    WorkArea& t = Wa(kGtit01);
    // All titles of the same first 30 characters, so that a longer title
    // of that beginning does not hide the duplicate behind it.
    while (!t.eof() && xb::Upper(xb::PadR(DioImportRaw(kGtit01, "TITEL"), 30)) == key30) {
      if (xb::Upper(xb::AllTrim(DioImportRaw(kGtit01, "TITEL"))) == such_upper &&
          xb::Val(DioImportRaw(kGtit01, "CB_WRKNR")) == 0 &&
          xb::Val(DioImportRaw(kGtit01, "AKM_WRKNR")) == 0) {
        add("Ein identischer Titel wurde bereits manuell erfasst (keine COBOL- und "
            "AKM-Werknummer in der Tonvera-Datenbank eingetragen): " +
            Nummer(kGtit01) + " " + xb::AllTrim(DioImportText(kGtit01, "TITEL")) +
            " <- Titel wird NICHT importiert!");
        importieren = false;
        break;
      }
      if (!t.Skip().ok()) break;
    }
  }

  if (importieren) {
    if (lTestlauf) {
      add("- Titel würde importiert (Testlauf!)");
    } else {
      TitelImportieren(rueckmeldung, block);
    }
  } else if (lTestlauf) {
    add("- wird nicht importiert");
  }
  // Written before the report says so: a refused write ends the run here.
  (void)plat::table::CurrentTableContext().Select(kGtit01S);
  if (!writer().CommitAndUnlock(kGtit01S)) SchreibFehler(kGtit01S);
  Protokoll("WRITE", block);
}

// ---------------------------------------------------------------- the job function

JobOutcome QW_DIO_IMPORT() {
  ClearJobOutcome();
  const std::string folder = PublicVars().Tonvera + R"(\temp\import_DIO\)";
  Ampel("ROT", "Erzeuge Fenster...");
  const int key = MELDUNG({.lines = {"Import DIO-Daten", R"(Quelle: \temp\import_DIO\*.dat)",
                                     R"(Quelle: \temp\import_DIO\*.txt (Rückmeldungen))",
                                     "Ziel: GTIT01/GTITIP/GTITAT (Titel)",
                                     "Import start (Test: nur prüfen/protokollieren)"},
                           .buttons = {{13, "~Test"}, {10, "~Import"}, {27, "~Abbruch"}},
                           .picture = kPictureQuestion});
  if (key != 13 && key != 10) {
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  DioRegelnGelesen regeln = LoadDioRegeln(DioRegelnDatei());
  if (!regeln.fehler.empty()) {
    // The box is gone with the run; the error log keeps why it failed.
    JUV_SYSLOG(regeln.fehler, kErrorLogFile);
    MELDUNG({.lines = regeln.fehler, .picture = kPictureError, .logged = true});
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kFailed);
    return JobOutcome::kFailed;
  }
  try {
    UTEMP_DIOIMPORT_DUMMYCLASS job(std::move(regeln.regeln));
    job.cImportPfad = folder;
    job.Dateien_Oeffnen();
    job.DivInits();
    job.lTestlauf = key == 13;
    job.Protokoll("CREATE");
    job.Verarbeitung();
    job.Protokoll("CLOSE");
    job.Dateien_Schliessen();
    if (job.report_failed()) {
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    if (MELDUNG({.lines = {"Protokoll öffnen?", "Datei: " + job.cZielDateiName},
                 .buttons = {{10, "~Ja"}, {27, "~Nein"}},
                 .picture = kPictureQuestion}) == 10) {
      (void)JUV_OPENSHELL(job.cZielDateiName);
    }
    Ampel("GRÜN");
    const JobOutcome outcome = key == 13 ? JobOutcome::kDoneTest : JobOutcome::kDoneReal;
    NoteJobOutcome(outcome);
    return outcome;
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace juv
