#include "framework/business/documents/document_types.h"

#include <optional>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "framework/util/starters.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::StrTran;

std::string StexteText(std::string_view field) {
  plat::table::WorkArea* stexte = plat::table::CurrentTableContext().Find("STEXTE");
  if (stexte == nullptr) return {};
  plat::Result<plat::Value> value = stexte->Get(field);
  return value.ok() ? value->AsString() : std::string();
}

}  // namespace

std::vector<std::string> AllowedExtensions(std::string_view bez2) {
  std::vector<std::string> items;
  const size_t open = bez2.find('{');
  if (open == std::string_view::npos) return items;
  const size_t close = bez2.find('}', open + 1);
  if (close == std::string_view::npos) return items;
  const std::string_view list = bez2.substr(open + 1, close - open - 1);
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    const std::string item = AllTrim(list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!item.empty()) items.push_back(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

std::vector<DokTyp> GETDOKTYPEN(std::string_view department, int mode, bool fill_gaps) {
  if (department.size() != 2 || mode < 1 || mode > 3) {
    MsgBox("Programmfehler GetDokTypen - ungültige Parameter! Abbruch!");
    APPQUIT();
  }
  std::vector<DokTyp> types;
  for (char digit = '1'; digit <= '9'; ++digit) {
    const std::string d(1, digit);
    if (LESEN("STEXTE", 1, plat::Value("PAR" + std::string(department) + d))) {
      DokTyp type{AllTrim(StexteText("BEZ")), d, {}};
      if (mode == 3) type.extensions = AllowedExtensions(StexteText("BEZ2"));
      types.push_back(std::move(type));
    } else if (fill_gaps) {
      types.push_back({"(dummy)", d,
                       mode == 3 ? std::vector<std::string>{".PDF"} : std::vector<std::string>{}});
    }
  }
  if (types.empty()) {
    MsgBox("Programmfehler GetDokTypen - keine Treffer gefunden! Abbruch!");
    APPQUIT();
  }
  return types;
}

TemplateFolders TemplateFoldersOf(std::string_view kind) {
  const MainWindowConfig& c = oMainWindow();
  const std::optional<std::string>* member = nullptr;
  std::string sub;
  if (kind == "EDITION") {
    member = &c.cPfad_Produktion_Editionen;
    sub = R"(\Vorlage_Editionen\)";
  } else if (kind == "LEIHMATERIAL") {
    member = &c.cPfad_Produktion_Leihmaterial;
    sub = R"(\Vorlage_Leihmaterial\)";
  } else {
    return {};
  }
  TemplateFolders folders{member->value_or("") + "\\", c.JUV_Local_Temp + sub};
  folders.templates = StrTran(folders.templates, R"(\\)", R"(\)");
  folders.temp = StrTran(folders.temp, R"(\\)", R"(\)");
  // A network path lost one of its two leading backslashes above.
  if (folders.templates.starts_with("\\") && !folders.templates.starts_with(R"(\\)")) {
    folders.templates = "\\" + folders.templates;
  }
  return folders;
}

void TEMPDOKUMENT_SHOW(std::string_view kind, std::string_view file, std::string_view temp_name,
                       std::string_view extension) {
  const TemplateFolders folders = TemplateFoldersOf(kind);
  if (folders.templates.empty()) {
    MELDUNG({.lines = {"Ungültiger Dok-Typ TempDokument_Show: " + std::string(kind),
                       "Bitte Service informieren!"}});
    return;
  }
  const std::string ext(extension);
  const std::string source = folders.templates + std::string(file) + "." + ext;
  const std::string name =
      (temp_name.empty() ? std::string("TempDoc") : std::string(temp_name)) + "." + ext;
  const std::string copy = folders.temp + name;
  if (!plat::os::FileExists(source)) {
    MELDUNG({.lines = {"Datei nicht gefunden:", source + std::string(7, ' '),
                       "Bitte Service informieren!"}});
    return;
  }
  (void)JUV_CHECKPATH(folders.temp);  // ends the program when it cannot be made
  // Each call removes the earlier copies of its kind.
  const std::vector<std::string> old = JUV_FILESEEK(folders.temp + "*.*");
  if (!old.empty()) {
    Ampel("ROT", "lösche (alte) temporäre Dateien...");
    for (const std::string& f : old) (void)JUV_FILEDELETE(folders.temp + f, false);
    Ampel("GRÜN");
  }
  if (plat::os::FileExists(copy) && !JUV_FILEDELETE(copy)) {
    MELDUNG({.lines = {"Fehler beim Erzeugen der temporären Kopie des Dokuments!",
                       "Pfad: " + folders.temp, "Name: " + name},
             .picture = kPictureError});
    return;
  }
  if (!JUV_FILECOPY(source, copy)) {
    MELDUNG({.lines = {"Fehler beim Erzeugen der Datei:", source, "Zieldatei:", copy,
                       "Bitte Service informieren!"},
             .picture = kPictureError});
    return;
  }
  (void)JUV_OPENSHELL(copy);
}

}  // namespace juv
