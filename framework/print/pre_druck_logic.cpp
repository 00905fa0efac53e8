// The steps of JUV_PRE_DRUCK that need no window.

#include <algorithm>
#include <string>

#include "framework/access/parameter_files.h"
#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/print/engine_binding.h"
#include "framework/print/pre_druck.h"
#include "framework/util/file_ops.h"
#include "framework/util/text_file.h"
#include "platform/os/file_ops.h"
#include "platform/report/form_name.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::StrTran;
using plat::xbase::Upper;

constexpr std::string_view kKopie = "_KOPIE";
constexpr std::string_view kUnknown = "unbekannt (Formularfehler?)";
constexpr int kNormalPrint = 256;
constexpr int kInfoBuffer = 50;

// A missing parameter counts as `absent`.
bool LogicalParameter(const char* name, bool absent) {
  plat::Value value;
  if (!JUV_GETPARAMETER(name, 'L', value) || !value.IsLogical()) return absent;
  return value.AsLogical();
}

std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder.push_back('\\');
  return folder;
}

std::string Field(plat::table::WorkArea& area, const char* name) {
  plat::Result<plat::Value> value = area.Get(name);
  return value.ok() && value->IsChar() ? value->AsString() : std::string();
}

// Only the characters from 32 on: the engine's buffers are filled with code 0.
std::string Printable(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 32) shown.push_back(c);
  }
  return shown;
}

}  // namespace

int PreDruckProjektTyp(std::string_view name) {
  const std::string ending = Upper(plat::xbase::Right(name, 4));
  if (ending == ".LST") return 2;
  if (ending == ".LBL") return 1;
  if (ending == ".CRD") return 3;
  return 0;
}

std::vector<std::string> PreDruckFormulare(std::string_view folder, std::string_view mask) {
  std::vector<std::string> files = JUV_FILESEEK(WithBackslash(std::string(folder)) + std::string(mask));
  // A file named like a mask (left by an old run) is no form.
  std::erase_if(files, [](const std::string& f) { return plat::report::IsMaskName(f); });
  if (!LogicalParameter("FORMULARAUSWAHL_MIT_AUTOKOPIE", false)) {
    std::erase_if(files, [](const std::string& f) { return f.find(kKopie) != std::string::npos; });
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> PreDruckAnzeigeNamen(const std::vector<std::string>& files,
                                              std::string_view alias, std::string_view art) {
  std::vector<std::string> shown = files;
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  if (alias.empty() || tables.Number(alias) == 0) return shown;
  (void)LESEN(alias, 1, plat::Value(std::string(art)));
  plat::table::WorkArea* area = tables.Find(alias);
  while (!area->eof() && Field(*area, "ART").starts_with(art)) {
    const std::string bez = Upper(AllTrim(Field(*area, "BEZ")));
    const std::string bez2 = AllTrim(Field(*area, "BEZ2"));
    for (std::string& name : shown) {
      if (Upper(AllTrim(name)) == bez) {
        name = bez2;
      } else if (AllTrim(StrTran(Upper(name), kKopie, "")) == bez) {
        name = bez2 + " [Auto-Kopie]";
      }
    }
    if (!area->Skip(1).ok()) break;
  }
  return shown;
}

std::optional<DruckerAnzeige> PreDruckDrucker(std::string_view frm_pfad, std::string_view file,
                                              std::string_view printer_pfad,
                                              const std::function<void(int)>& block) {
  const int type = PreDruckProjektTyp(file);
  if (file.size() < 4 || file[file.size() - 4] != '.' || type == 0) {
    MELDUNG({.lines = {"Ungültiger Formulartyp List&Label:", std::string(file),
                       "Service anfordern!!!!"},
             .picture = kPictureError});
    return std::nullopt;
  }
  if (!LogicalParameter("LLDRUCKERAUSWAHL_ANZEIGE", true) || !block) {
    return DruckerAnzeige{"Standard / letzte Einstellung", ""};
  }
  // The engine opens the form file itself, so the whole name goes to it.
  std::string project = WithBackslash(std::string(frm_pfad)) + std::string(file);
  project.resize(255, '\0');
  LL_JUV_ALLVER_MODULEINIT();
  const EngineResult opened = LL_JUV_ALLVER_JOBOPEN(-1);
  if (!opened || *opened <= 0) {
    LL_JUV_ALLVER_MODULEEXIT();
    return DruckerAnzeige{std::string(kUnknown), std::string(kUnknown)};
  }
  const int job = *opened;
  block(job);
  const std::string folder(printer_pfad);
  if (!plat::os::DirExists(folder) && !JUV_DIRNEU(folder)) {
    MELDUNG({.lines = {"Pfad konnte nicht angelegt werden:", folder, "Funktion bricht ab!"},
             .picture = kPictureError});
    (void)LlJobClose(job);
    LL_JUV_ALLVER_MODULEEXIT();
    return std::nullopt;
  }
  (void)LlSetPrinterDefaultsDir(job, folder);
  DruckerAnzeige shown{std::string(kUnknown), std::string(kUnknown)};
  const int started = LlPrintStart(job, type, project, kNormalPrint).value_or(-1);
  if (started != 0) {
    MsgBox("Druckerfehler! nRet LlPrintStart= " + std::to_string(started) +
               " vermutlich fehlerhaftes Formular!",
           "Fehler!");
  } else {
    std::string printer(kInfoBuffer, '\0');
    std::string port(kInfoBuffer, '\0');
    const int info =
        LlPrintGetPrinterInfo(job, printer, kInfoBuffer, port, kInfoBuffer).value_or(-1);
    if (info != 0) {
      MsgBox("Druckerfehler! nRet LlPrintGetPrinterInfo= " + std::to_string(info), "Fehler!");
    } else {
      shown = {Printable(printer), Printable(port)};
    }
  }
  (void)LlPrintEnd(job, 0);
  (void)LlJobClose(job);
  LL_JUV_ALLVER_MODULEEXIT();
  return shown;
}

std::string PreviewVorschlagDatei() {
  return oMainWindow().JUV_Local_Home + R"(LOCAX\JUV_FRM_Preview_Vorschlag.ini)";
}

bool ReadWrite_Preview_Vorschlag(std::string_view mode, bool flag, std::string_view frm_pfad,
                                 std::string_view mask) {
  const std::string key =
      StrTran(std::string(frm_pfad) + "\\" + std::string(mask), "\\\\", "\\");
  const std::optional<std::string>& kunde = oMainWindow().cJUV_Kunde;
  if (kunde && kunde->starts_with("ZORQUIST")) return flag;
  if (!LogicalParameter("LL_PREVIEW_VORSCHLAG_SPEICHERN", true)) return flag;
  const std::string file = PreviewVorschlagDatei();
  std::vector<std::string> lines = JUV_READFILE(file);
  const auto found = std::find(lines.begin(), lines.end(), key);
  if (mode == "READ") return flag || found != lines.end();
  if (found == lines.end() && flag) {
    lines.push_back(key);
  } else if (found != lines.end() && !flag) {
    lines.erase(found);
  } else {
    return flag;
  }
  std::string bytes;
  for (const std::string& line : lines) bytes += (bytes.empty() ? "" : "\r\n") + line;
  const std::string folder = file.substr(0, file.rfind('\\') + 1);
  if (!plat::os::MakeDirs(folder).ok() || !plat::os::WriteFileAtomic(file, bytes).ok()) {
    // Only a proposal: the print goes on without it.
    MELDUNG({.lines = {"Der Vorschlag für die Voransicht konnte nicht gespeichert werden:", file},
             .picture = kPictureWarning});
  }
  return flag;
}

}  // namespace juv
