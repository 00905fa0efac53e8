#include "util/accounts/document_records.h"

#include <array>
#include <chrono>
#include <thread>

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/util/conversions.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/text/case_1252.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::Value;
using plat::xbase::AllTrim;

constexpr std::array<std::string_view, 29> kRefusedTypes = {
    ".CMD",      ".EXE", ".VBS", ".COM", ".BAT", ".PIF",  ".SCR",     ".SCF", ".JS", ".JSE",
    ".MSC",      ".WSH", ".WSF", ".VBE", ".SH",  ".BASH", ".DESKTOP", ".PY",  ".PL", ".JAR",
    ".APPIMAGE", ".RUN", ".BIN", ".PS1", ".HTA", ".LNK",  ".MSI",     ".REG", ".CPL"};

constexpr size_t kMaxExtension = 4;
// Another workstation holds a record lock while it edits a document; the
// file lock waits a little for it instead of refusing at once.
constexpr int kFileLockAttempts = 50;
constexpr auto kFileLockPause = std::chrono::milliseconds(100);

plat::table::WorkArea* Area(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

// The file name part of a path: a point in a folder name says nothing of the
// file's type and must never put a "\" into the stored extension.
std::string_view FileNamePart(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string TextField(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<Value> v = area.Get(field);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

bool TakeFileLock(plat::table::WorkArea& area) {
  for (int attempt = 0; attempt < kFileLockAttempts; ++attempt) {
    plat::Result<bool> got = area.LockFile();
    if (got.ok() && *got) return true;
    std::this_thread::sleep_for(kFileLockPause);
  }
  return false;
}

}  // namespace

DocumentType DocumentTypeOf(std::string_view path) {
  DocumentType type;
  std::string_view name = FileNamePart(path);
  // Windows drops trailing blanks and points from a file name, so "x.exe "
  // opens as "x.exe" there: judge the name as it would be opened.
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.remove_suffix(1);
  const size_t point = name.rfind('.');
  if (point != std::string_view::npos) {
    const std::string check = plat::text::Upper1252(name.substr(point));
    for (std::string_view refused : kRefusedTypes) {
      if (check == refused) type.refused = true;
    }
    const std::string_view after = name.substr(point + 1);
    if (!after.empty() && after.size() <= kMaxExtension) {
      type.extension = std::string(after);
      return type;
    }
  }
  type.extension = "TXT";
  type.as_text = true;
  return type;
}

std::string DocumentNumber(double number) { return plat::xbase::StrZero(number, 7); }

std::string DocumentFile(std::string_view folder, std::string_view number,
                         std::string_view extension) {
  return std::string(folder) + std::string(number) + "." + AllTrim(extension);
}

StoreResult StoreDocument(std::string_view dok_alias, std::string_view konto,
                          std::string_view folder, std::string_view source,
                          std::string_view extension) {
  StoreResult result;
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea* area = Area(dok_alias);
  if (area == nullptr || !tables.Select(dok_alias).ok()) return result;
  if (!TakeFileLock(*area)) {
    result.outcome = StoreOutcome::kBusy;
    return result;
  }

  // Under the file lock no other workstation appends: the highest number
  // read here stays the highest until the new record is committed.
  double number = 1;
  if (area->SetOrder(1).ok() && area->GoBottom().ok() && !area->eof()) {
    number = plat::xbase::Val(TextField(*area, "DOK_NR")) + 1;
  }
  while (number <= kLastDocumentNumber &&
         plat::os::FileExists(DocumentFile(folder, DocumentNumber(number), extension))) {
    ++number;  // a file left behind by another program keeps its bytes
  }
  result.number = number;
  if (number > kLastDocumentNumber) {
    (void)area->Unlock();
    result.outcome = StoreOutcome::kNumbersExhausted;
    return result;
  }
  result.dok_nr = DocumentNumber(number);
  result.target = DocumentFile(folder, result.dok_nr, extension);

  plat::Status s = area->AppendBlank();
  if (!s.ok()) {
    (void)area->Unlock();
    result.outcome = StoreOutcome::kAppendFailed;
    return result;
  }
  s = area->Put("DOK_NR", Value(result.dok_nr));
  if (s.ok()) s = area->Put("KONTO", Value(std::string(konto)));
  if (s.ok()) s = area->Commit();
  if (!s.ok()) {
    // A half-written record must not hold the number for nothing.
    (void)area->Delete();
    (void)area->Commit();
    (void)area->Unlock();
    result.outcome = StoreOutcome::kAppendFailed;
    return result;
  }
  result.recno = area->recno();
  // Another workstation's file lock must not come between the two: it would
  // leave the numbered record without a lock, and the copy without one.
  plat::Result<bool> locked = area->NarrowLockToRecord(result.recno);
  if (!locked.ok() || !*locked) {
    (void)area->Delete();
    (void)area->Commit();
    (void)area->Unlock();
    result.outcome = StoreOutcome::kAppendFailed;
    return result;
  }

  if (!plat::os::FileCopyAsData(source, result.target).ok()) {
    (void)area->Delete();
    (void)area->Commit();
    (void)area->Unlock();
    result.outcome = StoreOutcome::kCopyFailed;
    return result;
  }
  result.outcome = StoreOutcome::kStored;
  return result;
}

void StampImported(std::string_view dok_alias, std::string_view extension,
                   std::string_view source) {
  plat::table::WorkArea* area = Area(dok_alias);
  if (area == nullptr) return;
  const MainWindowConfig& main = oMainWindow();
  const std::string user = AllTrim(main.User_ID).empty() ? main.PORT_ID : main.User_ID;
  (void)area->Put("USER_ID", Value(user));
  (void)area->Put("EXTENSION", Value(std::string(extension)));
  (void)area->Put("DATUM", Value(plat::os::Today()));
  (void)area->Put("INFO_MEMO",
                  Value("Originaldatei:\r\n" + CONV_BEDINGT_TOOEMCP(std::string(source))));
}

bool FindAccountDocument(std::string_view dok_alias, std::string_view konto,
                         std::string_view number) {
  const std::string key = std::string(konto) + DocumentNumber(plat::xbase::Val(AllTrim(number)));
  return LESEN(dok_alias, 2, Value(key));
}

JuvDbInfoArgs DocumentPickerArgs(std::string_view dok_alias, std::string_view konto,
                                 std::string_view number) {
  JuvDbInfoArgs args;
  args.Datei = std::string(dok_alias);
  args.KeyNr = 2;
  const std::string account(konto);
  args.SKey = Value(account + DocumentNumber(plat::xbase::Val(AllTrim(number))));
  args.MinKey = Value(account + "0000000");
  args.MaxKey = Value(account + "9999999");
  args.nZeilen = 20;
  // A picture gives a column the fixed-pitch font.
  args.aFelder = {
      {.value = std::string("DOK_NR"), .length = 7, .heading = "Dok.Nr.", .picture = ""},
      {.value = std::string("EXTENSION"), .length = 4, .heading = "Typ", .picture = ""},
      {.value = std::string("INFO_KURZ"), .length = 40, .heading = "Kurzinfo"},
      {.value = std::string("USER_ID"), .length = 3, .heading = "MA", .picture = ""},
      {.value = std::string("DATUM"), .length = 10, .heading = "Datum", .picture = ""},
  };
  return args;
}

}  // namespace juv
