// Working copies of report forms: Get_Kopie_Formular and its class-free twin.

#include <string>

#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/print/druck_standard.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "platform/text/case_1252.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::text::EqualIgnoringCase1252;
using plat::text::Upper1252;
using plat::xbase::AllTrim;
using plat::xbase::Right;

constexpr int kNameBufferSize = 255;  // the engine's fixed name buffer
constexpr std::string_view kCopySuffix = "_KOPIE";

[[noreturn]] void Quit(const std::string& text) {
  MsgBox(text);
  APPQUIT();
}

bool ValidExtension(const plat::Value& extension) {
  if (!extension.IsChar()) return false;
  const std::string upper = Upper1252(extension.AsString());
  return upper.starts_with(".LST") || upper.starts_with(".LBL");
}

std::string Padded(std::string name) {
  if (name.size() < kNameBufferSize) name.resize(kNameBufferSize, '\0');
  return name;
}

// True when the copy is missing or older than the form.
bool CopyNeeded(const std::string& form, const std::string& copy) {
  if (!plat::os::FileExists(copy)) return true;
  const plat::Date form_date = JUV_FILEDATE(form);
  const plat::Date copy_date = JUV_FILEDATE(copy);
  if (copy_date < form_date) return true;
  return copy_date == form_date && JUV_FILETIME(copy) < JUV_FILETIME(form);
}

std::string KopieFormular(std::string_view folder_in, std::string_view name_in,
                          const plat::Value& extension, bool class_free) {
  if (!ValidExtension(extension)) {
    Quit("Get_Kopie_Formular / List&Label-Extension ungültig/Formular: " + std::string(name_in) +
         " Abbruch!!!");
  }
  const std::string& ext = extension.AsString();
  std::string name = AllTrim(name_in);
  if (class_free && name.find(kCopySuffix) != std::string::npos) return name;
  if (EqualIgnoringCase1252(Right(name, 4), ext)) name.resize(name.size() - 4);
  if (name.size() > kCopySuffix.size() && EqualIgnoringCase1252(Right(name, 6), kCopySuffix)) {
    return Padded(name);
  }
  const std::string copy_name = name + std::string(kCopySuffix);
  std::string folder = AllTrim(folder_in);
  if (folder.empty() || folder.back() != '\\') folder.push_back('\\');
  const std::string form = folder + name + ext;
  const std::string copy = folder + copy_name + ext;
  if (!plat::os::FileExists(form)) {
    Quit("Originalformular (für Kopie) nicht vorhanden: " + form + " Abbruch!!!");
  }
  if (CopyNeeded(form, copy) && !JUV_FILECOPY(form, copy, true)) {
    Quit("Get_Kopie_Formular - Fehler beim Erstellen der Kopie: " + copy_name + " Abbruch!");
  }
  return Padded(copy_name);
}

}  // namespace

std::string DruckStandard::Get_Kopie_Formular(std::string_view cPfad, std::string_view cName,
                                              const plat::Value& cExtension) {
  return KopieFormular(cPfad, cName, cExtension, false);
}

std::string GET_NON_CLASS_KOPIE_FORMULAR(std::string_view cPfad, std::string_view cName,
                                         const plat::Value& cExtension) {
  return KopieFormular(cPfad, cName, cExtension, true);
}

}  // namespace juv
