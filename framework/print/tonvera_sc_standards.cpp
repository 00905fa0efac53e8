#include "framework/print/tonvera_sc_standards.h"

#include <string_view>

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/starters.h"
#include "framework/windows/juv_clipboard.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

std::string LinkError(int number, std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  return "Fehler #" + std::to_string(number) + " (Create_JUV_Hyperlink)";
}

}  // namespace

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
