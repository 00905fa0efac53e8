#include "framework/print/tonvera_sc_standards.h"

#include <string_view>

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "framework/util/starters.h"
#include "framework/windows/juv_clipboard.h"
#include "platform/office/zip_archive.h"
#include "platform/os/path_map.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

std::string LinkError(int number, std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  return "Fehler #" + std::to_string(number) + " (Create_JUV_Hyperlink)";
}

// The reasons the packing run used to print, by what went wrong.
std::vector<std::string> ZipReason(const plat::Status& status) {
  switch (status.kind()) {
    case plat::Status::Kind::kNotFound:
    case plat::Status::Kind::kAccessDenied:
      return {"WARNUNG!", "In der Liste der zu packenden Dateien ist mindestens eine unbekannte",
              "Datei, oder es konnte nicht auf sie zugegriffen werden!"};
    case plat::Status::Kind::kInvalidArgument:
      return {"Fehler im Pack-Kommando!"};
    default:
      return {"Schwerwiegender Fehler (Fatal error)"};
  }
}

bool ZipFailed(const plat::Status& status) {
  std::vector<std::string> lines = {"Fehler beim Packen: "};
  for (std::string& line : ZipReason(status)) lines.push_back(std::move(line));
  lines.push_back(status.message());
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  return false;
}

}  // namespace

bool Tonvera_SC_Standards::JUV_Zipper(const std::vector<std::string>& aDateien,
                                      std::string_view cZipDatei, const plat::Value& lLoeschen) {
  const bool delete_files = lLoeschen.IsLogical() && lLoeschen.AsLogical();
  if (!JUV_7za_Installiert()) return false;
  std::vector<plat::office::ZipSource> sources;
  for (const std::string& file : aDateien) {
    const size_t slash = file.find_last_of("\\:");
    sources.push_back({file.substr(slash == std::string::npos ? 0 : slash + 1),
                       plat::os::HostPath(file)});
  }
  const std::filesystem::path archive = plat::os::HostPath(cZipDatei);
  plat::Status packed = plat::office::ZipFiles(archive, sources);
  if (!packed.ok()) return ZipFailed(packed);
  // The files go only when the archive holds every one of them intact.
  if (delete_files) {
    plat::Status checked = plat::office::VerifyZip(archive, sources);
    if (!checked.ok()) return ZipFailed(checked);
  }
  MELDUNG({.lines = {"*********************************", "*** Daten Erfolgreich gepackt ***",
                     "*********************************"},
           .picture = kPictureInfo});
  if (delete_files) {
    for (const std::string& file : aDateien) {
      if (JUV_FILEDELETE(file)) continue;
      MELDUNG({.lines = {"Löschen der Datei:", file,
                         "gescheitert - Packvorgang wurde aber ausgeführt!",
                         "Bitte fordern Sie den Service an!"},
               .picture = kPictureError});
    }
  }
  return true;
}

std::string Tonvera_SC_Standards::Create_JUV_Hyperlink(const plat::Value& cAction,
                                                       const plat::Value& aLinkParameter,
                                                       const plat::Value& cLinkText,
                                                       const plat::Value& cBetreff) {
  const std::optional<std::string>& reg_param = oMainWindow().cHtmlLinkRegParam;
  if (!reg_param.has_value()) {
    return LinkError(1, {"Fehler: oMainWindow-Membervar fehlt: cHtmlLinkRegParam"});
  }
  if (!aLinkParameter.IsArray() || !cLinkText.IsChar()) {
    return LinkError(2, {"Fehler: ::Create_Hyperlink Aufruf mit ungültigen Parametern!"});
  }
  // The action may be any part of the allowed list, as a substring test
  // lets "CLIP" through; only the whole words act below.
  constexpr std::string_view kActions = "*CLIPBOARD*MAIL*DUMMY*";
  if (!cAction.IsChar() || cAction.AsString().empty() ||
      kActions.find(cAction.AsString()) == std::string_view::npos) {
    return LinkError(3, {"Fehler: ::Create_Hyperlink Aufruf mit ungültigem Action-Parameter!"});
  }
  std::string parameters;
  const plat::ValueArray& items = aLinkParameter.AsArray();
  for (size_t i = 0; i < items.size(); ++i) {
    const plat::Value& item = items[i];
    if (!item.IsChar() && !item.IsNil()) {
      return LinkError(4, {"Fehler: ::Create_Hyperlink Aufruf mit ungültigem Link-Parameter!",
                           "Parameter Nr. " + plat::xbase::Str(static_cast<double>(i + 1), 10) +
                               " nicht Typ Text/NIL!"});
    }
    if (i > 0) parameters += "_X_";
    if (item.IsChar()) parameters += item.AsString();
  }
  std::string link = "[LinkText]: [RegExLink]:[LinkParameter]";
  link = plat::xbase::StrTran(link, "[RegExLink]", *reg_param);
  link = plat::xbase::StrTran(link, "[LinkParameter]", parameters);
  link = plat::xbase::StrTran(link, "[LinkText]", cLinkText.AsString());

  const std::string& action = cAction.AsString();
  if (action == "CLIPBOARD") {
    JUV_CLIPBOARD(link);
  } else if (action == "MAIL") {
    std::string subject = "Tonvera-Link";
    if (cBetreff.IsChar() && !cBetreff.AsString().empty()) subject = cBetreff.AsString();
    (void)JUV_SENDEMAIL("", "", subject, link);
  }
  return link;
}

bool Tonvera_SC_Standards::JUV_7za_Installiert() { return true; }

bool Tonvera_SC_Standards::JUV_Chilkat_Install(std::string& /*cFehler*/) { return true; }

}  // namespace juv
