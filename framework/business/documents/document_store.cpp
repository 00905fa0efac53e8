#include "framework/business/documents/document_store.h"

#include <chrono>
#include <thread>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::table::WorkArea;
using plat::xbase::AllTrim;
using plat::xbase::StrZero;
using plat::xbase::Val;

constexpr int kMaxDocuments = 999;
constexpr std::string_view kAddFunction = "FUNCTION Add_LeihDok_to_Auftrag";
constexpr std::string_view kChangeFunction = "FUNCTION JUV_Del_Change_VAuftrag_Doc";
constexpr std::string_view kCallError = "Aufruf JUV_Del_Change_VAuftrag_Doc() mit ";
// Another workstation holds the file lock only while it adds one document:
// wait that long in silence before asking the user. Without a user to ask,
// wait longer before giving up: a busy workstation may add several in a row.
constexpr int kSilentLockAttempts = 100;
constexpr int kUnattendedLockAttempts = 3000;
constexpr auto kLockPause = std::chrono::milliseconds(20);

// The folder member of a source letter; nullptr for an unknown letter.
const std::optional<std::string>* FolderMember(std::string_view letter) {
  MainWindowConfig& c = oMainWindow();
  if (letter == "A" || letter == "X") return &c.cPfad_SBAUF1_Dokumente;
  if (letter == "B") return &c.cPfad_SBVORL_Dokumente;
  if (letter == "E") return &c.cPfad_SBESTS_Dokumente;
  if (letter == "P") return &c.cPfad_PBAUF0_Dokumente;
  if (letter == "R") return &c.cPfad_RBAUF0_Dokumente;
  if (letter == "V") return &c.cPfad_VBAUF0_Dokumente;
  if (letter == "Y") return &c.cPfad_SANGEB_Dokumente;
  return nullptr;
}

bool FolderConfigured(std::string_view letter) {
  const std::optional<std::string>* member = FolderMember(letter);
  return member != nullptr && member->has_value() && !AllTrim(**member).empty();
}

std::string Text(WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> value = area.Get(field);
  return value.ok() ? value->AsString() : std::string();
}

// QUELLE_AB + BESTAUFTNR of the current row.
std::string RowOrder(WorkArea& area) { return Text(area, "QUELLE_AB") + Text(area, "BESTAUFTNR"); }

std::string DocumentFile(std::string_view folder, std::string_view order_key, int number,
                         std::string_view extension) {
  return std::string(folder) + std::string(order_key) + StrZero(number, 3) + "." +
         std::string(extension);
}

// Seeks the first row of the order in order 1; false when it has none. Rows
// deleted but not hidden by the thread's settings are stepped over, so a
// loop that deletes rows always ends.
bool SeekFirstRow(WorkArea& area, std::string_view order_key) {
  if (!area.SetOrder(1).ok()) return false;
  plat::Result<bool> found = area.Seek(plat::Value(order_key), {.soft = true});
  if (!found.ok()) return false;
  while (!area.eof() && area.deleted() && RowOrder(area) == order_key) {
    if (!area.Skip(1).ok()) return false;
  }
  return !area.eof() && RowOrder(area) == order_key;
}

// The running number after the order's highest one; 1 for an order without
// documents. A gap left by a deleted document is not filled.
int NextNumber(WorkArea& area, std::string_view order_key) {
  if (!area.SetOrder(1).ok()) return 0;
  plat::Result<bool> found = area.Seek(plat::Value(std::string(order_key) + "zzz"), {.soft = true});
  if (!found.ok()) return 0;
  if (area.eof()) {
    if (!area.GoBottom().ok()) return 0;
  } else if (!area.Skip(-1).ok()) {
    return 0;
  }
  // bof: the seek stood on the first row, which lies past the order.
  if (area.eof() || area.bof() || RowOrder(area) != order_key) return 1;
  return static_cast<int>(Val(Text(area, "LFDNR"))) + 1;
}

// Appends to the error log and shows the lines when asked to.
void Report(const std::vector<std::string>& logged, const MeldungArgs& shown, bool show) {
  JUV_SYSLOG(logged, kErrorLogFile);
  if (show) MELDUNG(shown);
}

void ReportAdd(const std::vector<std::string>& lines, bool show) {
  Report(lines, {.lines = lines, .picture = kPictureError}, show);
}

// Takes the SABDOK file lock, which serialises the running numbers of every
// workstation. False when the user gave up (or, without messages, after
// the silent wait).
bool LockStore(WorkArea& area, std::string_view alias, bool show) {
  for (;;) {
    for (int i = 0; i < (show ? kSilentLockAttempts : kUnattendedLockAttempts); ++i) {
      plat::Result<bool> got = area.LockFile();
      if (got.ok() && *got) return true;
      std::this_thread::sleep_for(kLockPause);
    }
    if (!show) {
      JUV_SYSLOG(std::vector<std::string>{"Konflikt SatzSperre(" + std::string(alias) + ")!"},
                 kErrorLogFile);
      return false;
    }
    const int key = MELDUNG(
        {.lines = {"Konflikt SatzSperre(" + std::string(alias) + ")!",
                   "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
         .buttons = {{kKeyReturn, "~OK"}, {kKeyEsc, "~Abbruch"}},
         .picture = kPictureWarning});
    if (key != kKeyReturn) return false;
  }
}

// The first number from `number` on whose file does not exist yet: a file
// left without its row is never overwritten.
int FreeNumber(std::string_view folder, std::string_view order_key, int number,
               std::string_view extension) {
  while (number <= kMaxDocuments &&
         plat::os::FileExists(DocumentFile(folder, order_key, number, extension))) {
    ++number;
  }
  return number;
}

std::string StoringUser() {
  const MainWindowConfig& c = oMainWindow();
  if (!AllTrim(c.User_ID).empty()) return c.User_ID;
  if (!AllTrim(c.PORT_ID).empty()) return c.PORT_ID;
  return "??";
}

bool ValidRunLetter(std::string_view letter) {
  return letter == "A" || letter == "B" || letter == "R" || letter == "V";
}

void CallError(const std::string& text) {
  MELDUNG({.lines = {std::string(kCallError) + text}, .picture = kPictureError});
}

void ReportMissing(std::string_view alias, const std::string& file) {
  Report({"Datenfehler " + std::string(alias), "Dokument nicht vorhanden: " + file,
          "Fehlerhafter Datensatz wird gelöscht."},
         {.lines = {"Achtung: Dokument ist nicht vorhanden:", file,
                    "Der ungültige Verweis auf das Dokument wird gelöscht und",
                    "eine Fehlermeldung protokolliert."},
          .title = " Fehler Dokument löschen/verschieben",
          .picture = kPictureWarning},
         true);
}

void ReportCopyFailed(const std::string& file, const std::string& target) {
  Report({"Fehler beim Kopieren: " + file, "nach: " + target, std::string(kChangeFunction)},
         {.lines = {"Fehler beim Kopieren der Datei:", file, "Zieldatei:", target,
                    "Bitte Service informieren!"},
          .picture = kPictureError},
         true);
}

void ReportTooMany(int last) {
  MELDUNG({.lines = {"Fehler beim Ermittlen der nächsten freien Dokumenten-Nummer: " +
                         std::to_string(last),
                     std::string(kChangeFunction)},
           .picture = kPictureError});
}

// Deletes the current row of `area` and commits; false when the table
// refused. REQUIRES: the file lock.
[[nodiscard]] bool DeleteRow(WorkArea& area) { return area.Delete().ok() && area.Commit().ok(); }

// A row that could not be written: the run stops, so that a file and its
// row are never parted further.
void ReportWriteFailed(std::string_view alias, const std::string& key, std::string_view function,
                       bool show) {
  const std::vector<std::string> lines = {"Fehler beim Schreiben in " + std::string(alias) + "!",
                                          "Dokument: " + key, std::string(function),
                                          "Bitte Service informieren!"};
  Report(lines, {.lines = lines, .picture = kPictureError}, show);
}

// Releases the store's lock when the run ends, however it ends.
class StoreLockRelease {
 public:
  explicit StoreLockRelease(WorkArea& area) : area_(area) {}
  ~StoreLockRelease() { (void)area_.Unlock(); }
  StoreLockRelease(const StoreLockRelease&) = delete;
  StoreLockRelease& operator=(const StoreLockRelease&) = delete;

 private:
  WorkArea& area_;
};

}  // namespace

std::string JUV_GET_DOC_PFAD(std::string_view letter, std::string_view number) {
  std::string folder;
  if (const std::optional<std::string>* member = FolderMember(letter); member && *member) {
    folder = **member;
  }
  if (Val(number) != 0) folder += std::string(number.substr(0, 4)) + "000ff\\";
  return folder;
}

bool ADD_LEIHDOK_TO_AUFTRAG(const AddDocumentArgs& args) {
  const bool show = args.show_messages;
  const std::string path = AllTrim(args.source_file);
  if (!plat::os::FileExists(path)) {
    ReportAdd({"Quelldatei existiert nicht:", path, std::string(kAddFunction)}, show);
    return false;
  }
  // The extension is that of the file name; a point in a folder name does
  // not make one.
  const size_t name_start = path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1;
  const size_t point = path.rfind('.');
  const std::string extension =
      point == std::string::npos || point < name_start ? std::string() : path.substr(point + 1);
  if (extension.empty() || extension.size() > 4) {
    ReportAdd({"Dateityp ungültig:", path, std::string(kAddFunction)}, show);
    return false;
  }
  if (!FolderConfigured(args.letter)) {
    ReportAdd({"Dokumentenordner fehlt für Quelle: " + args.letter, std::string(kAddFunction)},
              show);
    return false;
  }
  const std::string memo =
      args.info_memo && !args.info_memo->empty() ? *args.info_memo : "Originaldatei:\r\n" + path;

  WorkArea* area = plat::table::CurrentTableContext().Find(args.alias);
  if (area == nullptr) {  // not open: nothing can be stored
    AppendOrQuit(args.alias);
    return false;
  }
  if (!LockStore(*area, args.alias, show)) return false;
  StoreLockRelease release(*area);

  const std::string order_key = args.letter + args.number;
  const std::string folder = JUV_GET_DOC_PFAD(args.letter, args.number);
  const int number = FreeNumber(folder, order_key, NextNumber(*area, order_key), extension);
  if (number < 1 || number > kMaxDocuments) {
    ReportAdd({"Fehler beim Ermittlen der nächsten freien Dokumenten-Nummer: " +
                   (number > kMaxDocuments ? std::to_string(number) : StrZero(number, 3)),
               std::string(kAddFunction)},
              show);
    return false;
  }

  AppendOrQuit(args.alias);
  plat::Status written = area->Put("QUELLE_AB", plat::Value(args.letter));
  if (written.ok()) written = area->Put("BESTAUFTNR", plat::Value(args.number));
  if (written.ok()) written = area->Put("LFDNR", plat::Value(StrZero(number, 3)));
  if (written.ok()) written = area->Put("INFO_KURZ", plat::Value(args.info_kurz));
  if (written.ok()) written = area->Put("USER_ID", plat::Value(StoringUser()));
  if (written.ok()) written = area->Put("EXTENSION", plat::Value(extension));
  if (written.ok()) written = area->Put("DATUM", plat::Value(plat::os::Today()));
  if (written.ok()) written = area->Put("INFO_MEMO", plat::Value::MakeMemo(memo));
  if (written.ok()) written = area->Commit();
  const std::string target = DocumentFile(folder, order_key, number, extension);
  if (!written.ok()) {
    // No file without its row: the document is not stored.
    ReportWriteFailed(args.alias, target, kAddFunction, show);
    (void)DeleteRow(*area);
    return false;
  }

  (void)JUV_CHECKPATH(folder);  // ends the program when it cannot be made
  if (!JUV_FILECOPY(path, target, show)) {
    ReportAdd({"Fehler beim Archivieren der Datei:" + path, "Zieldatei: " + target,
               std::string(kAddFunction)},
              show);
    if (!DeleteRow(*area)) ReportWriteFailed(args.alias, target, kAddFunction, show);
    return false;
  }
  (void)area->Unlock();

  if (args.delete_source && !JUV_FILEDELETE(path, show)) {
    ReportAdd({"Löschfehler temporäre PDF-Datei:" + path, std::string(kAddFunction)}, show);
  }
  return true;
}

bool JUV_DEL_CHANGE_VAUFTRAG_DOC(std::string_view alias, std::string_view source_key,
                                 std::optional<std::string_view> target_key,
                                 std::optional<std::string_view> action) {
  const std::string source(source_key);
  const std::string letter = source.substr(0, 1);
  const std::string number = source.size() > 1 ? source.substr(1) : std::string();
  if (!ValidRunLetter(letter)) {
    MELDUNG({.lines = {std::string(kCallError) + "ungültiger Quelle!"}, .picture = kPictureError});
    return false;
  }
  WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr || !SeekFirstRow(*area, source)) {
    return true;  // no documents: nothing to do
  }
  // Without an action nothing may happen: deleting needs an explicit "DELETE".
  const std::string what = action ? std::string(*action) : std::string("NIL");
  if (what != "COPY" && what != "MOVE" && what != "DELETE") {
    CallError("ungültigem Action-Parameter: " + what + "!");
    return false;
  }
  const bool deleting = what == "DELETE";
  std::string target;
  if (!deleting) {
    target = target_key ? std::string(*target_key) : std::string();
    if (!ValidRunLetter(target.substr(0, 1)) || target.size() != 8) {
      CallError("ungültigem Ziel: " + target.substr(0, 1) + "!");
      return false;
    }
    if (target == source) {  // would read the rows it writes
      CallError("ungültigem Ziel: " + target + "!");
      return false;
    }
  }
  if (!LockStore(*area, alias, true)) return false;
  StoreLockRelease release(*area);

  const std::string source_folder = JUV_GET_DOC_PFAD(letter, number);
  const std::string target_folder =
      deleting ? std::string() : JUV_GET_DOC_PFAD(target.substr(0, 1), target.substr(1));
  auto source_file = [&](WorkArea& row) {
    return DocumentFile(source_folder, source, static_cast<int>(Val(Text(row, "LFDNR"))),
                        AllTrim(Text(row, "EXTENSION")));
  };

  int next = 0;
  if (!deleting) {
    // Refuse before any change when the target would pass 999.
    next = NextNumber(*area, target);
    int count = 0;
    if (SeekFirstRow(*area, source)) {
      while (!area->eof() && RowOrder(*area) == source) {
        if (!area->deleted()) ++count;
        if (!area->Skip(1).ok()) break;
      }
    }
    if (next < 1 || next + count - 1 > kMaxDocuments) {
      ReportTooMany(next + count - 1);
      return false;
    }
  }

  if (what == "COPY") {
    WorkArea* read = plat::table::CurrentTableContext().Find("SABDOK");
    if (read == nullptr) read = area;
    if (!SeekFirstRow(*read, source)) return true;
    while (!read->eof() && RowOrder(*read) == source) {
      const plat::table::RecNo recno = read->recno();
      if (read->deleted()) {
        if (!read->Skip(1).ok()) break;
        continue;
      }
      const std::string file = source_file(*read);
      if (!plat::os::FileExists(file)) {
        ReportMissing(alias, file);
        if (!area->Goto(recno).ok() || !DeleteRow(*area)) {
          ReportWriteFailed(alias, file, kChangeFunction, true);
          return false;
        }
      } else {
        const std::string extension = AllTrim(Text(*read, "EXTENSION"));
        next = FreeNumber(target_folder, target, next, extension);
        if (next > kMaxDocuments) {
          ReportTooMany(next);
          return false;
        }
        const std::string copy = DocumentFile(target_folder, target, next, extension);
        if (!JUV_FILECOPY(file, copy)) {
          ReportCopyFailed(file, copy);
          return false;
        }
        const std::vector<plat::Value> row = {
            plat::Value(Text(*read, "EXTENSION")), plat::Value(Text(*read, "USER_ID")),
            plat::Value(Text(*read, "INFO_KURZ")), read->Get("DATUM").value_or(plat::Value()),
            plat::Value::MakeMemo("kopiert von: " + source + "\r\n" + Text(*read, "INFO_MEMO"))};
        AppendOrQuit(alias);
        plat::Status written = area->Put("QUELLE_AB", plat::Value(target.substr(0, 1)));
        if (written.ok()) written = area->Put("BESTAUFTNR", plat::Value(target.substr(1)));
        if (written.ok()) written = area->Put("LFDNR", plat::Value(StrZero(next, 3)));
        if (written.ok()) written = area->Put("EXTENSION", row[0]);
        if (written.ok()) written = area->Put("USER_ID", row[1]);
        if (written.ok()) written = area->Put("INFO_KURZ", row[2]);
        if (written.ok()) written = area->Put("DATUM", row[3]);
        if (written.ok()) written = area->Put("INFO_MEMO", row[4]);
        if (written.ok()) written = area->Commit();
        if (!written.ok()) {
          ReportWriteFailed(alias, copy, kChangeFunction, true);
          (void)DeleteRow(*area);
          return false;
        }
        ++next;
      }
      // The read alias may be the write alias: go back to the source row.
      if (!read->SetOrder(1).ok() || !read->Goto(recno).ok() || !read->Skip(1).ok()) break;
    }
    return true;
  }

  // MOVE and DELETE: each pass takes the first row left in the source order.
  while (SeekFirstRow(*area, source)) {
    const std::string file = source_file(*area);
    if (!plat::os::FileExists(file)) {
      ReportMissing(alias, file);
      if (!DeleteRow(*area)) {
        // The row would be found again and again.
        ReportWriteFailed(alias, file, kChangeFunction, true);
        return false;
      }
      continue;
    }
    if (deleting) {
      if (!JUV_FILEDELETE(file)) {
        Report(
            {"Datenfehler " + std::string(alias), "Dokument konnte nicht gelöscht werden: " + file},
            {.lines = {"Achtung: Dokument kann nicht gelöscht werden:", file,
                       "Bitte Service informieren!"},
             .title = " Fehler Dokument löschen",
             .picture = kPictureWarning},
            true);
        return false;
      }
      if (!DeleteRow(*area)) {
        ReportWriteFailed(alias, file, kChangeFunction, true);
        return false;
      }
      continue;
    }
    const std::string extension = AllTrim(Text(*area, "EXTENSION"));
    next = FreeNumber(target_folder, target, next, extension);
    if (next > kMaxDocuments) {
      ReportTooMany(next);
      return false;
    }
    const std::string moved = DocumentFile(target_folder, target, next, extension);
    if (!JUV_FILECOPY(file, moved)) {
      ReportCopyFailed(file, moved);
      return false;
    }
    // The source file goes only once the row names the copy: whichever
    // form of the row the table keeps, its file is there.
    plat::Status written = area->Put("QUELLE_AB", plat::Value(target.substr(0, 1)));
    if (written.ok()) written = area->Put("BESTAUFTNR", plat::Value(target.substr(1)));
    if (written.ok()) written = area->Put("LFDNR", plat::Value(StrZero(next, 3)));
    if (written.ok()) written = area->Commit();
    if (!written.ok()) {
      ReportWriteFailed(alias, file, kChangeFunction, true);
      return false;
    }
    if (!JUV_FILEDELETE(file)) {
      Report({"Fehler beim Löschen: " + file, std::string(kChangeFunction)},
             {.lines = {"Fehler beim Löschen der Datei:", file, "Bitte Service informieren!"},
              .picture = kPictureError},
             true);
    }
    ++next;
  }
  return true;
}

}  // namespace juv
