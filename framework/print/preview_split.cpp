// The accumulated preview: names, growth, split, join and delete.

#include "framework/print/preview_split.h"

#include <algorithm>
#include <string>

#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::Upper;

constexpr int kMaxParts = 999;
constexpr int kKeyWeiter = 10;
constexpr int kKeySkip = 20;
constexpr int kKeyAbbruch = 27;
constexpr std::string_view kBuilding = "Previewdatei aufbauen...";

std::string SplitPadded(std::string_view name) {
  std::string padded(name.substr(0, 255));
  padded.resize(255, '\0');
  return padded;
}

bool IsDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The plain message box's lines are joined by a carriage return.
void SplitPlainBox(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r") + line;
  MsgBox(text);
}

// Opens `file` as a storage; 0 when it cannot be opened.
int OpenStorage(const std::string& file) {
  return LlStgsysStorageOpen(file, "", false, true).value_or(0);
}

// Every name that differs only in letter case is the same file to the set.
bool SameName(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

}  // namespace

std::string PreviewSetNames::Part(int n) const {
  return stem + plat::xbase::StrZero(n, 3) + extension;
}

PreviewSetNames PreviewSet(std::string_view folder, std::string_view name) {
  const std::string whole = std::string(folder) + std::string(name);
  PreviewSetNames set;
  const size_t slash = whole.rfind('\\');
  set.folder = slash == std::string::npos ? std::string() : whole.substr(0, slash + 1);
  set.file = slash == std::string::npos ? whole : whole.substr(slash + 1);
  const size_t dot = set.file.rfind('.');
  set.stem = dot == std::string::npos ? set.file : set.file.substr(0, dot);
  set.extension = dot == std::string::npos ? std::string() : set.file.substr(dot);
  return set;
}

std::vector<std::string> PreviewSetFiles(const PreviewSetNames& set) {
  std::vector<std::string> members;
  for (const std::string& name : JUV_FILESEEK(set.folder + set.stem + "*" + set.extension)) {
    if (name.size() < set.stem.size() + set.extension.size()) continue;
    const std::string middle =
        name.substr(set.stem.size(), name.size() - set.stem.size() - set.extension.size());
    const bool member = SameName(name, set.file) ||
                        (middle.size() == 3 && (IsDigits(middle) || middle == "XXX") &&
                         SameName(name.substr(0, set.stem.size()), set.stem) &&
                         SameName(name.substr(name.size() - set.extension.size()), set.extension));
    if (member) members.push_back(name);
  }
  std::sort(members.begin(), members.end());
  return members;
}

std::string JobPreviewFile(std::string_view printer_folder, std::string_view preview_name) {
  std::string name;
  for (char c : preview_name) {
    if (c != '\0') name.push_back(c);
  }
  name = plat::xbase::AllTrim(name);
  if (const size_t slash = name.find_last_of("\\/"); slash != std::string::npos) {
    name = name.substr(slash + 1);  // the engine keeps previews in its preview folder
  }
  if (name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".LST") {
    name = name.substr(0, name.size() - 4) + ".LL";
  }
  std::string folder(printer_folder);
  if (!folder.empty() && folder.back() != '\\') folder.push_back('\\');
  return folder + name;
}

std::vector<std::string> AppendToAccumulatedPreview(const std::string& job_preview,
                                                    const std::string& accumulated) {
  std::vector<std::string> errors;
  LS_JUV_ALLVER_MODULEINIT();
  const int job = OpenStorage(job_preview);
  if (job == 0) {
    errors = {"Fehler beim Öffnen der Preview-Datei! Abbruch!"};
  } else if (const int target = OpenStorage(SplitPadded(accumulated)); target != 0) {
    const int appended = LlStgsysAppend(target, job).value_or(-1);
    (void)LlStgsysStorageClose(target);
    (void)LlStgsysStorageClose(job);
    if (appended < 0) {
      errors = {"Fehler append Preview-Datei, h= " + plat::xbase::Str(appended) + " Abbruch!"};
    }
  } else {
    (void)LlStgsysStorageClose(job);
    if (!JUV_FILECOPY(job_preview, accumulated)) {
      errors = {"Fehler beim Kopieren/Anlegen der Preview-Datei! Abbruch!"};
    }
  }
  LS_JUV_ALLVER_MODULEEXIT();
  return errors;
}

void DruckStandard::Preview_Split_Optional(std::string_view cPfad, std::string_view cDatei,
                                           double nLimit) {
  const PreviewSetNames set = PreviewSet(cPfad, cDatei);
  const std::string accumulated = set.folder + set.file;
  if (!plat::os::FileExists(accumulated) || JUV_FILESIZE(accumulated) <= nLimit) return;
  for (int n = 1; n <= kMaxParts; ++n) {
    const std::string part = set.folder + set.Part(n);
    if (plat::os::FileExists(part)) continue;
    if (!JUV_FILERENAME(accumulated, part)) {
      const int key = MELDUNG({.lines = {"Fehler beim splitten einer Preview-Datei!", "Dateiname:",
                                         accumulated, "Splitname:", part,
                                         "Weiter machen oder Programm abbrechen?"},
                               .buttons = {{kKeyWeiter, "Weiter"}, {kKeyAbbruch, "Abbruch"}},
                               .picture = kPictureError});
      if (key != kKeyWeiter) APPQUIT();
    }
    return;
  }
}

void DruckStandard::Preview_Split_Zusammensetzen(std::string_view cPfad, std::string_view cDatei) {
  const PreviewSetNames set = PreviewSet(cPfad, cDatei);
  const std::string accumulated = set.folder + set.file;
  const std::string first = set.folder + set.Part(1);
  const std::string holding = set.folder + set.Holding();
  const bool was_busy = oMainWindow().lBusy;
  auto green = [&] {
    if (!was_busy) Ampel("GRÜN");
  };
  Ampel("ROT", kBuilding);
  if (!plat::os::FileExists(first)) return green();
  if (set.folder.empty()) {
    MELDUNG({.lines = {"Fehler Pfadermittlung beim Zusammenbau der Preview-Datei!", "Dateiname:",
                       accumulated, "Bitte Service anfordern!"},
             .picture = kPictureWarning});
    return green();
  }
  // The newest pages wait under the holding name while part 001 takes the
  // accumulated name; a missing current file (just split) has nothing to hold.
  if (plat::os::FileExists(accumulated) && !JUV_FILERENAME(accumulated, holding)) {
    MELDUNG({.lines = {"Fehler beim Umbenennen der (letzten) Preview-Datei!", "Dateiname:",
                       accumulated, "Splitname:", holding, "Die Vorschaudatei ist unvollständig!!"},
             .picture = kPictureWarning});
    return green();
  }
  if (!JUV_FILERENAME(first, accumulated)) {
    MELDUNG({.lines = {"Fehler beim Umbenennen der (ersten) Preview-Datei!", "Dateiname:", first,
                       "Splitname:", accumulated, "Die Vorschaudatei ist unvollständig!!"},
             .picture = kPictureWarning});
    return green();
  }
  const std::vector<std::string> names = PreviewSetFiles(set);
  std::vector<std::string> joined;
  bool complete = true;
  const int count = static_cast<int>(names.size());
  LS_JUV_ALLVER_MODULEINIT();
  for (int i = 0; i < count; ++i) {
    Ampel("ROT", std::string(kBuilding) + std::to_string(i + 1) + "/" + std::to_string(count));
    const std::string part = set.folder + names[i];
    if (SameName(names[i], set.file)) continue;
    const int source = OpenStorage(part);
    if (source == 0) {
      SplitPlainBox({"Fehler beim Öffnen der Preview-Datei-1!", "Datei: " + part});
      complete = false;
      break;
    }
    const int target = OpenStorage(SplitPadded(accumulated));
    if (target == 0) {
      (void)LlStgsysStorageClose(source);
      SplitPlainBox({"Fehler beim Öffnen der Preview-Datei-2!", "Datei: " + accumulated,
                     "Datei-1 (offen): " + part});
      complete = false;
      break;
    }
    const int appended = LlStgsysAppend(target, source).value_or(-1);
    (void)LlStgsysStorageClose(target);
    (void)LlStgsysStorageClose(source);
    if (appended < 0) {
      SplitPlainBox(
          {"Fehler append Preview-Datei, h= " + plat::xbase::Str(appended), "Datei: " + part});
      complete = false;
      break;
    }
    joined.push_back(part);
  }
  LS_JUV_ALLVER_MODULEEXIT();
  // Parts that are in the accumulated file go, so a later join cannot append
  // them twice; after a failure they stay for another attempt.
  if (complete) {
    for (const std::string& part : joined) (void)JUV_FILEDELETE(part, false);
  }
  Ampel("ROT", std::string(kBuilding) + "OK");
  green();
}

void DruckStandard::Preview_Split_Loeschen(std::string_view cPfad, std::string_view cDatei) {
  const PreviewSetNames set = PreviewSet(cPfad, cDatei);
  for (const std::string& name : PreviewSetFiles(set)) {
    const std::string file = set.folder + name;
    while (!JUV_FILEDELETE(file)) {
      const int key = MELDUNG(
          {.lines = {"Fehler beim Löschen einer alten Preview-Datei!", "Dateiname:", file,
                     "Ist vielleicht noch der List&Label-Viewer geöffnet?",
                     "Erneut versuchen oder Programm abbrechen?"},
           .buttons = {{kKeyWeiter, "Versuchen"}, {kKeySkip, "Überspringen"}, {kKeyAbbruch, "Abbruch"}},
           .picture = kPictureError});
      if (key == kKeySkip) break;
      if (key == kKeyAbbruch) APPQUIT();
    }
  }
}

}  // namespace juv
