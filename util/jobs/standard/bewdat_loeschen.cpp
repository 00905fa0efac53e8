#include "util/jobs/standard/bewdat_loeschen.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "framework/access/orders_left_out.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/secrets_file.h"
#include "framework/login/employees.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "platform/os/clock.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr char kPlatzhalter[] = "%TONVERA%";
// Files left behind named in the end message; the error log names them all.
constexpr size_t kLeftShown = 10;

// The demonstration publisher's account: fictional data of our own.
struct DemoKonto {
  const char* str = "Beispielweg 7";
  const char* plz = "89073";
  const char* ort = "Ulm";
  const char* telefon = "+49 (0) 731 5550100";
  const char* fax = "+49 (0) 731 5550199";
  const char* email = "demo@example.org";
  const char* homepage = "www.example.org";
  const char* ustid = "DE999999999";
  const char* steuernr = "12/345/67890";
};

struct StexteRow {
  std::string art, kz, bez, bez2;
};

// A folder row after the placeholder: where it lies and what it holds.
struct Folder {
  std::string path;               // system form, as shown
  bool inside = false;            // real path below the data root
  fs::path real{};                // host path, links resolved
  std::vector<fs::path> files{};  // ordinary files and links directly in it
};

void Status(const std::function<void(const std::string&)>& status, const std::string& text) {
  if (status) status(text);
}

bool Below(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

// Only the entries directly in the folder; a link is deleted as a link, so
// its target (wherever it lies) is never touched, and subfolders stay.
std::vector<fs::path> Deletable(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status s = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_regular_file(s) || fs::is_symlink(s)) files.push_back(it->path());
  }
  return files;
}

Folder Resolve(const std::string& row, const std::string& root_system, const fs::path& root_real) {
  Folder folder;
  folder.path = row;
  for (size_t at; (at = folder.path.find(kPlatzhalter)) != std::string::npos;) {
    folder.path.replace(at, sizeof(kPlatzhalter) - 1, root_system);
  }
  std::error_code ec;
  folder.real = fs::weakly_canonical(plat::os::HostPath(folder.path), ec);
  if (ec) return folder;
  folder.inside = Below(folder.real, root_real);
  if (folder.inside && fs::is_directory(folder.real, ec)) folder.files = Deletable(folder.real);
  return folder;
}

std::string ShownName(const fs::path& file) { return plat::os::SystemPath(file.filename()); }

void Refuse(const std::vector<std::string>& lines) {
  MELDUNG({.lines = lines, .picture = kPictureError});
  Ampel("GRÜN");
}

std::optional<std::string> Reveal(const SecretsFile& secrets, std::string_view name) {
  plat::Result<plat::Secret> secret = secrets.Get(name);
  if (!secret.ok()) return std::nullopt;
  return std::string(secret->Reveal());
}

std::string BewdatLoeschenText(WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

[[noreturn]] void Fatal(const std::vector<std::string>& lines) {
  MELDUNG({.lines = lines, .picture = kPictureError});
  JobQuit();
}

void Put(WorkArea& area, std::string_view alias, std::string_view field, const plat::Value& v) {
  if (!area.FieldPosition(field)) return;  // a field this table does not have
  if (!area.Put(field, v).ok()) Fatal({"Fehler beim Schreiben: " + std::string(alias), "Abbruch!"});
}

// Writes the rows, then removes the old rows of the deleted kinds: the new
// log-ins are in the table before the old ones go.
void ReseedStexte(WorkArea& stexte, const std::vector<StexteRow>& pmt,
                  const std::vector<StexteRow>& verlag) {
  (void)plat::table::CurrentTableContext().Select("STEXTE");
  std::set<plat::table::RecNo> kept;
  auto append = [&](const StexteRow& row) {
    if (!stexte.AppendBlank().ok()) Fatal({"Fehler SatzNeu( STEXTE )", "Abbruch!"});
    kept.insert(stexte.recno());
    Put(stexte, "STEXTE", "ART", plat::Value(row.art));
    Put(stexte, "STEXTE", "KZ", plat::Value(row.kz));
    Put(stexte, "STEXTE", "BEZ", plat::Value(row.bez));
    Put(stexte, "STEXTE", "BEZ2", plat::Value(row.bez2));
  };
  for (const StexteRow& row : pmt) append(row);
  plat::Result<uint32_t> count = stexte.RecordCount();
  const uint32_t before = count.ok() ? *count : 0;
  for (const StexteRow& row : verlag) {
    // A row of an earlier run is brought up to date rather than doubled.
    bool found = false;
    for (uint32_t r = 1; r <= before && !found; ++r) {
      if (!stexte.Goto(r).ok() || stexte.deleted() || kept.count(r)) continue;
      if (BewdatLoeschenText(stexte, "ART") != row.art ||
          xb::AllTrim(BewdatLoeschenText(stexte, "KZ")) != row.kz)
        continue;
      found = true;
      kept.insert(r);
      Put(stexte, "STEXTE", "BEZ", plat::Value(row.bez));
      Put(stexte, "STEXTE", "BEZ2", plat::Value(row.bez2));
    }
    if (!found) append(row);
  }
  if (!stexte.Commit().ok()) Fatal({"Fehler beim Schreiben: STEXTE", "Abbruch!"});
  count = stexte.RecordCount();
  const uint32_t total = count.ok() ? *count : 0;
  for (uint32_t r = 1; r <= total; ++r) {
    if (kept.count(r) || !stexte.Goto(r).ok() || stexte.deleted()) continue;
    const std::string art = BewdatLoeschenText(stexte, "ART");
    bool gone = false;
    for (const std::string& kind : BewdatSTEXTE_Del()) gone = gone || art == kind;
    if (gone && !stexte.Delete().ok()) Fatal({"Fehler beim Löschen in STEXTE", "Abbruch!"});
  }
  const bool packed = stexte.Commit().ok() && stexte.Pack().ok() && stexte.Commit().ok();
  // An order holding keys in another form refuses the pack with nothing
  // written: kept as it stands, named and counted, and the run goes on.
  const std::vector<std::string> behalten = NoteOrdersKept(stexte, "STEXTE");
  if (!packed && behalten.empty()) Fatal({"Fehler beim Packen von STEXTE", "Abbruch!"});
  if (!behalten.empty()) MELDUNG({.lines = behalten, .picture = kPictureWarning, .logged = true});
  // Records whose key cannot be made stay out of the rebuilt orders.
  const std::vector<std::string> left_out = NoteOrdersLeftOut(stexte, "STEXTE");
  if (!left_out.empty()) MELDUNG({.lines = left_out, .picture = kPictureWarning});
}

void WriteDemoKonto(WorkArea& rkund) {
  (void)plat::table::CurrentTableContext().Select("RKUND");
  if (!rkund.AppendBlank().ok()) Fatal({"Fehler SatzNeu( RKUND )", "Abbruch!"});
  const DemoKonto d;
  const std::string kurz = "DEMO VERLAG, " + xb::Upper(d.ort);
  const std::pair<const char*, plat::Value> fields[] = {{"KONTO", plat::Value("9000001")},
                                                        {"KURZ", plat::Value(kurz)},
                                                        {"NAME1", plat::Value("DEMO Verlag")},
                                                        {"NAME2", plat::Value("(Testeintrag)")},
                                                        {"STR", plat::Value(d.str)},
                                                        {"PLZ", plat::Value(d.plz)},
                                                        {"ORT", plat::Value(d.ort)},
                                                        {"FRMNAME", plat::Value(kurz)},
                                                        {"TELEFON", plat::Value(d.telefon)},
                                                        {"FAX", plat::Value(d.fax)},
                                                        {"EMAIL", plat::Value(d.email)},
                                                        {"HOMEPAGE", plat::Value(d.homepage)},
                                                        {"USTID", plat::Value(d.ustid)},
                                                        {"STEUERNR", plat::Value(d.steuernr)},
                                                        {"AENDDAT", plat::Value(plat::os::Today())},
                                                        {"PORT_ID", plat::Value("DEMO")}};
  for (const auto& [field, value] : fields) Put(rkund, "RKUND", field, value);
  if (!rkund.Commit().ok()) Fatal({"Fehler beim Schreiben: RKUND", "Abbruch!"});
}

}  // namespace

const std::vector<std::string>& BewdatZapTabellen() {
  static const std::vector<std::string> tables = {
      "ASBET",  "AUFBES", "AUFPRV", "AUFSPL", "AUFSTA", "AUFTAG", "AUFVRB", "BKSV01", "BKSV02",
      "BKSVSZ", "DIVGGV", "EXPROT", "EXTXAN", "EXWERK", "FAJOUR", "FBJOUR", "GEMABT", "GEMAIN",
      "GEMALA", "GEMAPR", "INTRUB", "KOMENG", "MFAUF",  "MFZIEL", "XSTATE", "NASTAM", "NASTNR",
      "NBCHES", "PBAUF0", "PBAUF1", "PLEIH1", "PODAUF", "PODKOS", "PODPRO", "POSTEG", "PROMO1",
      "RBAUF0", "RBAUF1", "RBAUF2", "RBET",   "RBET01", "RBET02", "RBUEHN", "RDAMPF", "RFILME",
      "RKUND",  "RPSEUD", "RTEXAN", "RWKDRU", "RWKEAK", "RWKEDS", "RWKETI", "RWKTIT", "RXPROT",
      "SBAUF1", "SBAUF2", "SBAUF3", "SBAUFJ", "SBAUFM", "SBAUFX", "SBESTS", "SBFORM", "SBGTAG",
      "SBMTR1", "SBMTR2", "SBRGJR", "SBVORL", "SKUND",  "SMAT01", "SMAT02", "SMAT03", "SMAT0S",
      "SMATDK", "SMATGM", "SMATST", "SMATSV", "SMATUR", "SPRODS", "SRECHT", "TARCE0", "TARCE1",
      "VARKAT", "VARTAS", "VARTAU", "VARTIK", "VARTIT", "VARTSL", "VAUFT0", "VAUFT1", "VAUFTF",
      "VBAGAM", "VBAUF0", "VHITLI", "VIDNV0", "VIDNV1", "VIDNVK", "VIDNVS", "VISBMN", "VKNAPP",
      "VLGBEW", "VLORD0", "VLORD1", "VORMAU", "VORMER", "VORBE0", "VORBE1", "VRGJRN", "VSINOV",
      "VSINOX", "VSTATE", "VSTATM", "VVERTM", "WEBMED", "WRBKKZ", "XARTIK", "XAUFT0", "XAUFT1",
      "XORMER", "AUFORT", "NASTWK", "SABDOK"};
  return tables;
}

const std::vector<std::pair<std::string, std::string>>& BewdatWeitereTabellen() {
  static const std::vector<std::pair<std::string, std::string>> further = {
      {"BESGR0", "AUFVRB"}, {"BESGR1", "AUFVRB"}, {"BESKZ0", "AUFVRB"}, {"BESKZ1", "AUFVRB"},
      {"BESSTI", "AUFVRB"}, {"FBKONT", "FBJOUR"}, {"SBLZ", "SBGTAG"},   {"SEKTEN", "SBVORL"},
      {"SLAND", "SKUND"},   {"SMEMO", "SMATUR"},  {"SPLZ", "SMATUR"},   {"SRUND", "SPRODS"},
      {"STEXTE", "SPRODS"}, {"VRABAT", "VORBE1"}};
  return further;
}

std::vector<std::string> BewdatFensterTabellen() {
  std::vector<std::string> all;
  for (const std::string& table : BewdatZapTabellen()) {
    all.push_back(table);
    for (const auto& [further, after] : BewdatWeitereTabellen()) {
      if (after == table) all.push_back(further);
    }
  }
  return all;
}

std::vector<std::string> BewdatTempVerzeichnisse() {
  const std::string t = kPlatzhalter;
  std::vector<std::string> rows = {t + R"(\ABTLEIH\DATEN\AUFTRAG_Dokumente\)",
                                   t + R"(\ABTLEIH\DATEN\BESTELL_Dokumente\)",
                                   t + R"(\ABTVERT\BAG\)",
                                   t + R"(\ABTVERT\WEB-Grafiken\)",
                                   t + R"(\ALLGEM\DATEN\Werk_Dokumente\)",
                                   t + R"(\ALLGEM\PROT\Archiv\)",
                                   t + R"(\ALLGEM\PROT\Erbschaften\)",
                                   t + R"(\ALLGEM\PROT\Tantiemedruck\)",
                                   t + R"(\ALLGEM\PROT\USTID_CHECK\)",
                                   t + R"(\ALLGEM\PROT\USTID_CHECK\Vertrieb\)",
                                   t + R"(\ALLGEM\PROT\QPPERROR\)",
                                   t + R"(\ALLGEM\PROT\)",
                                   t + R"(\Archive\IDNV-Import\)",
                                   t + R"(\Archive\KSV\)"};
  for (int month = 2010 * 12 + 6; month <= 2013 * 12 + 11; ++month) {
    rows.push_back(t + R"(\Archive\ABRECHNUNG\RECHNUNGSJOURNALE\)" + std::to_string(month / 12) +
                   "_" + xb::StrZero(month % 12 + 1, 2) + "\\");
  }
  rows.push_back(t + R"(\Archive\LEIH\ANGEBOTE\)");
  for (int year = 2006; year <= 2013; ++year) {
    rows.push_back(t + R"(\Archive\LEIH\GEMA_SAMMEL\)" + std::to_string(year) + "\\");
  }
  rows.push_back(t + R"(\Archive\LEIH\Rechnungskopien\)");
  for (int year = 2009; year <= 2013; ++year) {
    rows.push_back(t + R"(\Archive\LOCAX\Abrechnungsjournale\)" + std::to_string(year) + "\\");
  }
  rows.push_back(t + R"(\Exchange\Archivierung\)");
  for (const char* sub : {"DIV_RECHNUNGEN", "VT_IDNV", "VT_JOURNALE", "VT_LIEFERSCHEINE",
                          "VT_RECHNUNGEN", "VT_TANTIEME"}) {
    rows.push_back(t + R"(\Exchange\EASY\)" + sub + "\\");
  }
  for (const char* sub :
       {"ADT", "ALV", "ARC", "CMV", "EE", "FSM", "GOL", "KG", "MFD", "MOP", "MS"}) {
    rows.push_back(t + R"(\Exchange\Export\)" + sub + "\\");
  }
  rows.push_back(t + R"(\Exchange\KONTEN_AN_NAVISION\)");
  return rows;
}

const std::vector<std::string>& BewdatSTEXTE_Del() {
  static const std::vector<std::string> kinds = {"PMT", "VLM"};
  return kinds;
}

JobOutcome BREL_Daten_Loeschen(const std::function<void(const std::string&)>& status) {
  // Everything the run needs is checked before the prompt; a refusal here
  // has changed nothing.
  const std::string root = PublicVars().Tonvera;
  std::error_code ec;
  const fs::path root_host = root.empty() ? fs::path() : plat::os::HostPath(root);
  const fs::path root_real = root.empty() ? fs::path() : fs::canonical(root_host, ec);
  if (root.empty() || ec || !fs::is_directory(root_real, ec) || fs::is_empty(root_real, ec)) {
    Refuse({"Datenverzeichnis fehlt oder ist leer: '" + root + "'", "Es wurde nichts gelöscht."});
    NoteJobOutcome(JobOutcome::kFailed);
    return JobOutcome::kFailed;
  }

  plat::table::TableContext& context = plat::table::CurrentTableContext();
  std::vector<WorkArea*> areas;
  long records = 0;
  for (const std::string& table : BewdatZapTabellen()) {
    WorkArea* area = context.Find(table);
    if (area == nullptr || area->mode() != plat::table::ShareMode::kExclusive) {
      Refuse({"Tabelle nicht exklusiv geöffnet: " + table, "Es wurde nichts gelöscht."});
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    plat::Result<uint32_t> n = area->RecordCount();
    records += n.ok() ? *n : 0;
    areas.push_back(area);
  }
  WorkArea* stexte = context.Find("STEXTE");
  WorkArea* rkund = context.Find("RKUND");
  if (stexte == nullptr || stexte->mode() != plat::table::ShareMode::kExclusive) {
    Refuse({"Tabelle nicht exklusiv geöffnet: STEXTE", "Es wurde nichts gelöscht."});
    NoteJobOutcome(JobOutcome::kFailed);
    return JobOutcome::kFailed;
  }

  // The log-ins the run writes: the service staff's code and name, and the
  // passwords as the salted hashes the log-in reads (juv_secret_line), never
  // in clear.
  plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
  std::optional<std::string> kz, name, passwort, test;
  std::vector<std::string> wrong;  // what is missing or unusable, by name
  std::vector<std::string> clear;  // passwords kept in clear
  if (secrets.ok()) {
    kz = Reveal(*secrets, kBrelServiceKz);
    name = Reveal(*secrets, kBrelServiceName);
    passwort = Reveal(*secrets, kBrelServiceHash);
    test = Reveal(*secrets, kBrelTestHash);
    for (const char* entry : {kBrelServiceClear, kBrelTestClear}) {
      if (Reveal(*secrets, entry)) {
        clear.push_back(std::string(entry) + " im Klartext: nur als " + entry +
                        "_HASH (juv_secret_line)");
      }
    }
  }
  if (!kz || xb::AllTrim(*kz).empty()) wrong.push_back(kBrelServiceKz);
  if (!name) wrong.push_back(kBrelServiceName);
  if (!passwort || xb::AllTrim(*passwort).empty()) {
    wrong.push_back(kBrelServiceHash);
  } else if (!IsStoredPasswordForm(*passwort)) {
    wrong.push_back(std::string(kBrelServiceHash) + " ist kein Passwort-Hash");
  }
  if (test && !xb::AllTrim(*test).empty() && !IsStoredPasswordForm(*test)) {
    wrong.push_back(std::string(kBrelTestHash) + " ist kein Passwort-Hash");
  }
  wrong.insert(wrong.end(), clear.begin(), clear.end());
  if (!wrong.empty()) {
    // Nobody declined: the installation lacks what the run needs.
    std::vector<std::string> lines = {"Der Service-Zugang fehlt in der Geheimnisdatei:"};
    if (!secrets.ok()) lines.push_back("Keine lesbare Geheimnisdatei (secrets.ini)");
    lines.insert(lines.end(), wrong.begin(), wrong.end());
    lines.push_back("Es wurde nichts gelöscht.");
    Refuse(lines);
    NoteJobOutcome(JobOutcome::kFailed);
    return JobOutcome::kFailed;
  }

  std::vector<Folder> folders;
  long files = 0;
  for (const std::string& row : BewdatTempVerzeichnisse()) {
    folders.push_back(Resolve(row, root, root_real));
    files += static_cast<long>(folders.back().files.size());
  }

  const int answer =
      MELDUNG({.lines = {"Sollen die Bewegungsdaten jetzt komplett gelöscht werden?",
                         "Achtung: das ist eine Service-Funktion!", "Datenverzeichnis: " + root,
                         "Datensätze in " + std::to_string(BewdatZapTabellen().size()) +
                             " Tabellen: " + std::to_string(records),
                         "Dateien in " + std::to_string(folders.size()) +
                             " Verzeichnissen: " + std::to_string(files)},
               .buttons = {{10, "~Ja"}, {27, "~Nein"}},
               .picture = kPictureQuestion});
  if (answer != kKeySpecialFunctions) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  Ampel("ROT", "Bewegungsdaten löschen...");
  NoteJobOutcome(JobOutcome::kFailed);  // until the run reaches its end

  // The stored forms go into BEZ2 as they are: the log-in checks them there.
  std::vector<StexteRow> pmt = {
      {"PMT", xb::Left(xb::AllTrim(*kz), 3), *name, xb::AllTrim(*passwort)}};
  if (test && !xb::AllTrim(*test).empty()) {
    pmt.push_back({"PMT", "TST", "Test", xb::AllTrim(*test)});
  }
  const std::vector<StexteRow> verlag = {
      {"VL ", "DEM", "DEMO Verlag (Test)", "DEMO Verlag (Test)"},
      {"VLN", "DEM", "0000000 DEMO Verlag (Test)", "9000001 DEMO Verlag (Test)"}};

  for (size_t i = 0; i < areas.size(); ++i) {
    const std::string& table = BewdatZapTabellen()[i];
    Status(status, table + " - ZAP");
    (void)context.Select(table);
    if (areas[i]->Zap().ok()) continue;
    // Refused for an order kept as it stands, nothing written: named,
    // counted, and the other tables are emptied all the same.
    const std::vector<std::string> kept = NoteOrdersKept(*areas[i], table);
    if (kept.empty()) Fatal({"Fehler beim Leeren der Tabelle " + table, "Abbruch!"});
    MELDUNG({.lines = kept, .picture = kPictureWarning, .logged = true});
  }

  std::vector<std::string> skipped;
  std::vector<std::string> left;  // files that would not go, system form
  size_t emptied = 0;
  for (const Folder& folder : folders) {
    if (!folder.inside) {
      skipped.push_back("Übersprungen (außerhalb des Datenverzeichnisses): " + folder.path);
      continue;
    }
    Status(status, "Lösche " + folder.path + "*.*");
    const size_t left_before = left.size();
    for (const fs::path& file : folder.files) {
      std::error_code rm;
      if (fs::remove(file, rm) || !rm) continue;
      const std::string shown = folder.path + ShownName(file);
      const std::vector<std::string> question = {
          "Fehler beim Löschen einer temporären Datei:", shown, "Programm abbrechen?"};
      const int key = MELDUNG({.lines = question,
                               .buttons = {{10, "~Ja"}, {27, "~Nein"}},
                               .picture = kPictureQuestion});
      if (key == 10) JobQuit(question);
      left.push_back(shown);
    }
    if (left.size() == left_before) ++emptied;
  }

  Status(status, "STEXTE - Neue Einträge");
  ReseedStexte(*stexte, pmt, verlag);
  Status(status, "RKUND - Demo-Konto");
  WriteDemoKonto(*rkund);

  std::vector<std::string> end = {
      "Ende der Verarbeitung.", "Tabellen gelöscht: " + std::to_string(BewdatZapTabellen().size()),
      "Verzeichnisse gelöscht: " + std::to_string(emptied)};
  if (!test) end.push_back("Kein Test-Zugang (" + std::string(kBrelTestHash) + " fehlt).");
  end.insert(end.end(), skipped.begin(), skipped.end());
  if (!left.empty()) {
    // Whoever answered "Nein" learns which files are still there; the log
    // keeps every name for the service.
    const std::string head = "Nicht gelöschte Dateien: " + std::to_string(left.size());
    std::vector<std::string> logged = {"BREL-Version: Bewegungsdaten löschen", head};
    logged.insert(logged.end(), left.begin(), left.end());
    JUV_SYSLOG(logged, kErrorLogFile);
    end.push_back(head);
    const size_t shown = std::min(left.size(), kLeftShown);
    end.insert(end.end(), left.begin(), left.begin() + static_cast<std::ptrdiff_t>(shown));
    if (left.size() > shown) end.push_back("... (alle im Fehlerprotokoll)");
  }
  MELDUNG({.lines = end, .picture = left.empty() ? kPictureInfo : kPictureError});
  Ampel("GRÜN");
  const JobOutcome outcome = left.empty() ? JobOutcome::kDoneReal : JobOutcome::kFailed;
  NoteJobOutcome(outcome);
  return outcome;
}

}  // namespace juv
