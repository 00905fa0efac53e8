#include "util/tournament/kicker_tables.h"

#include "framework/access/parameter_files.h"
#include "framework/base/bindings.h"
#include "framework/base/public_vars.h"
#include "platform/xbase/text_functions.h"
#include "util/tournament/refresh_interval.h"

namespace juv::kicker {

namespace xb = plat::xbase;

std::string TwoDigits(int n) {
  std::string text = std::to_string(n);
  return text.size() < 2 ? std::string(2 - text.size(), '0') + text : text;
}

void LoadKickerturnierSettings(KickerturnierSettings& settings,
                               const std::vector<std::string>& names) {
  if (settings.cGrafik_Pfad.empty())
    settings.cGrafik_Pfad = PublicVars().Tonvera + "\\Allgem\\Grafik\\";
  BindingRegistry members;
  (void)members.Bind("cTurniername", &settings.cTurniername);
  (void)members.Bind("cGrafik_Pfad", &settings.cGrafik_Pfad);
  (void)members.Bind("cGrafik_Filename", &settings.cGrafik_Filename);
  (void)members.Bind("cGrafik_Filenames", &settings.cGrafik_Filenames);
  (void)members.Bind("nIntervall_Anzeige", &settings.nIntervall_Anzeige);
  (void)members.Bind("nIntervall_Monitor", &settings.nIntervall_Monitor);
  const double anzeige = settings.nIntervall_Anzeige;
  const double monitor = settings.nIntervall_Monitor;
  JUV_PROG_INIT(kProgramName, names, {.object = &members});
  settings.nIntervall_Anzeige = kicker::RefreshInterval(settings.nIntervall_Anzeige, anzeige);
  settings.nIntervall_Monitor = kicker::RefreshInterval(settings.nIntervall_Monitor, monitor);
}

std::string PrepareGrafikPfad(std::string_view pfad, std::string_view data_root) {
  std::string upper = xb::Upper(pfad);
  const std::string placeholder = "%TONVERA%";
  std::string out;
  size_t from = 0;
  for (size_t at = upper.find(placeholder); at != std::string::npos;
       at = upper.find(placeholder, from)) {
    out += upper.substr(from, at - from);
    out += data_root;
    from = at + placeholder.size();
  }
  return out + upper.substr(from);
}

std::vector<std::string> SplitGrafikFilenames(std::string_view filenames) {
  std::vector<std::string> list;
  if (filenames.empty()) return list;
  size_t from = 0;
  while (true) {
    const size_t at = filenames.find(';', from);
    if (at == std::string_view::npos) {
      // A closing ";" leaves nothing behind it; a last name without one counts.
      if (from < filenames.size()) list.push_back(xb::AllTrim(filenames.substr(from)));
      break;
    }
    list.push_back(xb::AllTrim(filenames.substr(from, at - from)));
    from = at + 1;
  }
  return list;
}

}  // namespace juv::kicker
