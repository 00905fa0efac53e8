#include "framework/dialogs/std_qp_static.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/dialog.h"

namespace juv {
namespace {

TEST(StdQpStaticTest, CaptionIsFoldedOntoOneLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string folded;
  };
  const Case cases[] = {
      {"ampersand doubled", "Müller & Söhne", "Müller && Söhne"},
      {"CR LF joins two lines", "Zeile 1\r\nZeile 2", "Zeile 1 | Zeile 2"},
      {"two line ends give two joints", "a\r\n\r\nb", "a |  | b"},
      {"soft line break of a memo", "erste\x8d\nzweite\x8d\ndritte", "erste | zweite | dritte"},
      {"lone CR and lone LF", "a\rb\nc", "a | b | c"},
      {"LF CR is two line ends", "a\n\rb", "a |  | b"},
      {"trailing blanks go", "Kunde   ", "Kunde"},
      {"a blank before the line end stays", "Ende \r\n", "Ende  | "},
      {"empty", "", ""},
      {"a host path with one kind of separator", R"(Pfad: /srv/root\ALLGEM\DATEN\)",
       "Pfad: /srv/root/ALLGEM/DATEN/"},
      {"a path of the system's form as it is", R"(F:\ALLGEM\DATEN\RKUND.DBF)",
       R"(F:\ALLGEM\DATEN\RKUND.DBF)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FoldStaticCaption(c.text), c.folded);
  }
}

TEST(StdQpStaticTest, ControlHoldsTheFoldedTextAndShowsOneAmpersand) {
  plat::gui::Dialog window(nullptr, nullptr, {10, 10}, {300, 200});
  window.Create();
  auto* label = new STD_QpStatic(window.drawing_area(), nullptr, {8, 2}, {200, 16});
  label->Create();
  label->SetCaption("Soll & Haben\r\nSaldo ");
  EXPECT_EQ(label->caption().AsString(), "Soll && Haben | Saldo");
  EXPECT_EQ(label->ShownText(), "Soll & Haben | Saldo");

  label->SetCaption(2029);  // a picture passes unchanged
  EXPECT_TRUE(label->caption().IsNumeric());
  EXPECT_EQ(label->caption().AsNumber(), 2029);
}

}  // namespace
}  // namespace juv
