#include "framework/base/bindings.h"

#include <cassert>
#include <cstdio>

#include "platform/text/case_1252.h"

namespace juv {
namespace {

std::string UpperAscii(std::string_view s) { return plat::text::Upper1252(s); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return plat::text::EqualIgnoringCase1252(a, b);
}

// A value's type letter as a binding sees it: memo text is text.
char BindingType(const plat::Value& value) {
  const char t = value.type();
  return t == 'M' ? 'C' : t;
}

plat::Status Invalid(std::string_view name, std::string_view why) {
  return plat::Status::InvalidArgument("binding " + std::string(name) + ": " + std::string(why));
}

}  // namespace

bool IsSecurityName(std::string_view name) {
  static constexpr std::string_view kExact[] = {
      "LSUPERUSER", "LCHECKZUGANGSBERECHTIGUNG", "CCRYPTKEY", "AZUGANGPW", "USER_ID", "USER_NAME",
      "PORT_ID",
  };
  // Passwords, keys and sessions by any name a later member may get.
  static constexpr std::string_view kParts[] = {
      "PASSW", "PASSWORT", "KENNWORT", "CRYPTKEY", "SECRET", "SESSION",
  };
  const std::string upper = UpperAscii(name);
  for (std::string_view exact : kExact) {
    if (upper == exact) return true;
  }
  for (std::string_view part : kParts) {
    if (upper.find(part) != std::string::npos) return true;
  }
  return false;
}

plat::Status BindingRegistry::Add(Binding binding) {
  if (binding.name.empty()) return Invalid(binding.name, "empty name");
  if (IsSecurityName(binding.name)) return Invalid(binding.name, "security member");
  if (Find(binding.name) != nullptr) return Invalid(binding.name, "bound twice");
  switch (binding.type) {
    case 'C':
    case 'N':
    case 'D':
    case 'L':
    case kAnyType:
      break;
    default:
      return Invalid(binding.name, "unknown type letter");
  }
  if (!binding.get) return Invalid(binding.name, "no getter");
  bindings_.push_back(std::move(binding));
  return plat::Status::Ok();
}

plat::Status BindingRegistry::Bind(std::string_view name, std::string* target) {
  return Add({std::string(name), 'C', [target] { return plat::Value(*target); },
              [target](const plat::Value& v) { *target = v.AsString(); }});
}

plat::Status BindingRegistry::Bind(std::string_view name, double* target) {
  return Add({std::string(name), 'N', [target] { return plat::Value(*target); },
              [target](const plat::Value& v) { *target = v.AsNumber(); }});
}

plat::Status BindingRegistry::Bind(std::string_view name, bool* target) {
  return Add({std::string(name), 'L', [target] { return plat::Value(*target); },
              [target](const plat::Value& v) { *target = v.AsLogical(); }});
}

plat::Status BindingRegistry::Bind(std::string_view name, plat::Date* target) {
  return Add({std::string(name), 'D', [target] { return plat::Value(*target); },
              [target](const plat::Value& v) { *target = v.AsDate(); }});
}

plat::Status BindingRegistry::Bind(std::string_view name, std::optional<std::string>* target) {
  return Add({std::string(name), 'C',
              [target] { return target->has_value() ? plat::Value(**target) : plat::Value(); },
              [target](const plat::Value& v) { *target = v.AsString(); }});
}

plat::Status BindingRegistry::BindReadOnly(std::string_view name, const std::string* target) {
  return Add({std::string(name), 'C', [target] { return plat::Value(*target); }, nullptr});
}

const Binding* BindingRegistry::Find(std::string_view name) const {
  for (const Binding& b : bindings_) {
    if (EqualsIgnoreCase(b.name, name)) return &b;
  }
  return nullptr;
}

SetResult BindingRegistry::SetByName(std::string_view name, const plat::Value& value) const {
  using Kind = SetResult::Kind;
  const std::string shown(name);
  if (IsSecurityName(name)) {
    return {Kind::kRefused,
            "Parameter " + shown + " darf nicht aus einer Datei gesetzt werden - übersprungen"};
  }
  const Binding* binding = Find(name);
  if (binding == nullptr) {
    return {Kind::kUnknownName, "Parameter " + shown + " ist unbekannt - übersprungen"};
  }
  if (!binding->set) {
    return {Kind::kReadOnly, "Parameter " + shown + " kann nicht gesetzt werden - übersprungen"};
  }
  const char type = BindingType(value);
  const bool fits = binding->type == kAnyType ? type != 'U' : type == binding->type;
  if (!fits) {
    return {Kind::kTypeMismatch, "Parameter " + shown + ": Typ " + std::string(1, binding->type) +
                                     " erwartet, " + std::string(1, type) +
                                     " erhalten - übersprungen"};
  }
  binding->set(value);
  return {};
}

plat::Value BindingRegistry::GetByName(std::string_view name) const {
  const Binding* binding = Find(name);
  return binding != nullptr ? binding->get() : plat::Value();
}

std::vector<std::string> BindingRegistry::Names() const {
  std::vector<std::string> names;
  names.reserve(bindings_.size());
  for (const Binding& b : bindings_) names.push_back(b.name);
  return names;
}

BindingRegistry MakeStandardBindings(MainWindowConfig& c, PublicVariables& p) {
  BindingRegistry r;
  // The names are fixed here; a failure is a mistake in this list.
  auto must = [](plat::Status s) {
    assert(s.ok());
    (void)s;
  };
  must(r.Bind("cWaehrung", &c.cWaehrung));
  must(r.Bind("cAnsiWaehrung", &c.cAnsiWaehrung));
  must(r.Bind("lTerminkalender", &c.lTerminkalender));
  must(r.Bind("cTerminDatei", &c.cTerminDatei));
  must(r.Bind("lSetPORT_ID_To_Benutzername", &c.lSetPORT_ID_To_Benutzername));
  must(r.Bind("lInputHervorheben", &c.lInputHervorheben));
  must(r.Bind("lMEMOHervorheben", &c.lMEMOHervorheben));
  must(r.Bind("lCheckBoxHervorheben", &c.lCheckBoxHervorheben));
  must(r.Bind("lMehrfachaufruf", &c.lMehrfachaufruf));
  must(r.Bind("lSchnellStartButtons", &c.lSchnellStartButtons));
  must(r.Bind("lSchnellStartDefault", &c.lSchnellStartDefault));
  must(r.Bind("lSchnellStartIndividuell", &c.lSchnellStartIndividuell));
  for (int i = 0; i < kQuickStartParameters; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "cSSB_Paramater%02d", i + 1);
    must(r.Bind(name, &c.cSSB_Paramater[i]));
  }
  must(r.Bind("cSuperUser_Name", &c.cSuperUser_Name));
  must(r.Bind("cAutoStart", &c.cAutoStart));
  must(r.Bind("JUV_Local_Home", &c.JUV_Local_Home));
  must(r.Bind("JUV_Local_Temp", &c.JUV_Local_Temp));
  must(r.Bind("lAusgabeSignalTon", &c.lAusgabeSignalTon));
  must(r.Bind("cSignalton", &c.cSignalton));
  must(r.Bind("cPfadVorschauSpeichern", &c.cPfadVorschauSpeichern));
  must(r.Add({"lCheckTerritorium", 'L',
              [&c] { return c.lCheckTerritorium ? plat::Value(*c.lCheckTerritorium)
                                                : plat::Value(); },
              [&c](const plat::Value& v) { c.lCheckTerritorium = v.AsLogical(); }}));
  must(r.Bind("lGEMA_Meldungen", &c.lGEMA_Meldungen));
  must(r.Bind("cMwStKz_Ohne", &c.cMwStKz_Ohne));
  must(r.Bind("nNOVA_ZusatzRabatt", &c.nNOVA_ZusatzRabatt));
  must(r.Bind("lTestProtokoll", &c.lTestProtokoll));
  must(r.Bind("lADS_Datenbank", &c.lADS_Datenbank));
  must(r.Bind("cADS_ServerName", &c.cADS_ServerName));
  must(r.Bind("cADS_2_Server", &c.cADS_2_Server));
  must(r.Bind("lCharset_ANSI", &c.lCharset_ANSI));
  must(r.Bind("lSortfolge_Deutsch", &c.lSortfolge_Deutsch));
  must(r.Bind("cADS_Local_Server", &c.cADS_Local_Server));
  must(r.Bind("cADS_DataDict_Server", &c.cADS_DataDict_Server));
  must(r.Bind("cADS_TableType", &c.cADS_TableType));
  must(r.Bind("cUNC_Tonvera_Root", &c.cUNC_Tonvera_Root));
  must(r.Bind("lFOXDBE_Laden", &c.lFOXDBE_Laden));
  must(r.Bind("lCryptCreditCard", &c.lCryptCreditCard));
  must(r.Bind("lUST_ID_MussBestaetigtSein", &c.lUST_ID_MussBestaetigtSein));
  must(r.Bind("c_JUV_Protokoll_DateiName", &c.c_JUV_Protokoll_DateiName));
  must(r.Bind("cFile_LastWorked", &c.cFile_LastWorked));
  must(r.Bind("nSekunden_Auto_KeepAlive", &c.nSekunden_Auto_KeepAlive));
  must(r.Bind("Tonvera_Version", &c.Tonvera_Version));
  must(r.Bind("cSQL_Sort_Kundenstamm", &c.cSQL_Sort_Kundenstamm));
  must(r.Bind("cJUV_Kunde", &c.cJUV_Kunde));
  must(r.Bind("cPfad_Briefkoepfe", &c.cPfad_Briefkoepfe));
  must(r.Bind("cEigener_Briefkopf", &c.cEigener_Briefkopf));
  must(r.Bind("cEigenes_Logo", &c.cEigenes_Logo));
  must(r.Bind("cAbsenderZeile_Aufkleber", &c.cAbsenderZeile_Aufkleber));
  must(r.Bind("cStd_UStId", &c.cStd_UStId));
  must(r.Bind("cSEPA_Glaeubiger_ID", &c.cSEPA_Glaeubiger_ID));
  must(r.Bind("cEigenes_Verlagskuerzel", &c.cEigenes_Verlagskuerzel));
  must(r.Bind("cHtmlLinkRegParam", &c.cHtmlLinkRegParam));
  must(r.Add({"lIstBuchverlag", kAnyType, [&c] { return c.lIstBuchverlag.value_or(plat::Value()); },
              [&c](const plat::Value& v) { c.lIstBuchverlag = v; }}));
  must(r.Add({"nMwStHalbe", 'N',
              [&c] { return c.nMwStHalbe ? plat::Value(*c.nMwStHalbe) : plat::Value(); },
              [&c](const plat::Value& v) { c.nMwStHalbe = v.AsNumber(); }}));
  must(r.Add({"nSpaltenLieferschein", 'N',
              [&c] { return c.nSpaltenLieferschein ? plat::Value(*c.nSpaltenLieferschein)
                                                   : plat::Value(); },
              [&c](const plat::Value& v) { c.nSpaltenLieferschein = v.AsNumber(); }}));
  must(r.Add({"lTantGEMA_4_NK_Stellen", 'L',
              [&c] { return c.lTantGEMA_4_NK_Stellen ? plat::Value(*c.lTantGEMA_4_NK_Stellen)
                                                     : plat::Value(); },
              [&c](const plat::Value& v) { c.lTantGEMA_4_NK_Stellen = v.AsLogical(); }}));
  must(r.Bind("cPfad_SBAUF1_Dokumente", &c.cPfad_SBAUF1_Dokumente));
  must(r.Bind("cPfad_SBVORL_Dokumente", &c.cPfad_SBVORL_Dokumente));
  must(r.Bind("cPfad_SBESTS_Dokumente", &c.cPfad_SBESTS_Dokumente));
  must(r.Bind("cPfad_PBAUF0_Dokumente", &c.cPfad_PBAUF0_Dokumente));
  must(r.Bind("cPfad_RBAUF0_Dokumente", &c.cPfad_RBAUF0_Dokumente));
  must(r.Bind("cPfad_VBAUF0_Dokumente", &c.cPfad_VBAUF0_Dokumente));
  must(r.Bind("cPfad_SANGEB_Dokumente", &c.cPfad_SANGEB_Dokumente));
  must(r.Bind("cPfad_Produktion_Editionen", &c.cPfad_Produktion_Editionen));
  must(r.Bind("cPfad_Produktion_Leihmaterial", &c.cPfad_Produktion_Leihmaterial));

  // The data root comes from the environment and the program name from the
  // program itself; a parameter file may read them but not move them.
  must(r.BindReadOnly("Tonvera", &p.Tonvera));
  must(r.BindReadOnly("PRN", &p.PRN));
  must(r.Bind("SizeFaktor", &p.SizeFaktor));
  must(r.Bind("IconPlus", &p.IconPlus));
  must(r.Bind("JUVFont", &p.JUVFont));
  must(r.Bind("JUV_Font_Fix", &p.JUV_Font_Fix));
  must(r.Bind("FixFontPoints", &p.FixFontPoints));
  must(r.Bind("StdFontPoints", &p.StdFontPoints));
  return r;
}

}  // namespace juv
