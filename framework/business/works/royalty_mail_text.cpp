#include "framework/business/works/royalty_mail_text.h"

#include <vector>

#include "framework/access/record_primitives.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

struct MailTextCode {
  const char* kz;
  const char* label;
};
constexpr MailTextCode kCodes[] = {
    {"B_D", "Betreffzeile Deutsch"},
    {"T_D", "Anschreiben Deutsch"},
    {"B_E", "Betreffzeile Englisch"},
    {"T_E", "Anschreiben Englisch"},
};

std::string MemoText(std::string_view kind, std::string_view kz) {
  if (!LESEN("SMEMO", 1, plat::Value(std::string(kind) + std::string(kz)))) {
    return "<Kein Text hinterlegt>";
  }
  plat::table::WorkArea* smemo = plat::table::CurrentTableContext().Find("SMEMO");
  plat::Result<plat::Value> memo = smemo->Get("BEZMEMO");
  return memo.ok() ? memo->AsString() : std::string();
}

}  // namespace

std::string TantiemeMailInfoText(std::string_view kind) {
  std::vector<std::string> lines = {
      "Die E-Mail wird nur beim endgültigen Druck erzeugt und automatisch an den installierten "
      "E-Mail Client übergeben. Die E-Mail wird - je nach Einstellung - automatisch versendet, "
      "Sie können den Text der Mail und Anhänge vor dem Versenden ggf. noch bearbeiten.",
      "",
      "Die Texte für die E-Mail (Anschreiben und Betreff) sind in den Standard-MEMOs hinterlegt.",
      "Kennzeichen-Art: " + std::string(kind),
      "",
  };
  for (const MailTextCode& code : kCodes) {
    lines.push_back(">>>> Kennzeichen '" + std::string(code.kz) + "' (" + code.label + ") <<<<");
    lines.push_back(MemoText(kind, code.kz));  // as stored, with its own line breaks
    lines.push_back(std::string(80, '-'));
    lines.push_back("");
  }
  for (const char* line : {"Diese Platzhalter werden automatisch ersetzt:",
                           "<FORMULARNAME>... eingetragener Formularname im Beteiligtenstamm",
                           "<NR>... Abrechnungsnummer", "<PERIODE>... Abrechnungsperiode",
                           "Optional - falls eingerichtet:", "<FIRMA>... Verlagsbezeichnung (Kurz)",
                           "<FIRMA_LANG>... Verlagsbezeichnung (Lang)"}) {
    lines.push_back(line);
  }
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

void Tantieme_STD_Info_Mailtext(std::optional<std::string_view> kind, plat::gui::Object* parent,
                                const std::function<std::string(const MemoShowArgs&)>& show) {
  MemoShowArgs args;
  args.title = "Informationen zum E-Mail-Versand";
  args.rows = 15;
  args.cMemo = TantiemeMailInfoText(kind.value_or(kMailTextKind));
  args.width = 400;
  args.owner = parent;
  args.edit = false;
  (void)show(args);
}

}  // namespace juv
