#include "framework/lookup/juv_db_pre.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "framework/access/table_access_fixture.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"

namespace juv {
namespace {

using plat::Value;

class PreSearchTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().FixFontPoints = 8;
    PublicVars().StdFontPoints = 7;
    std::filesystem::create_directories(root_ / "F/Allgem/Hinweistexte");
  }

  void TearDown() override {
    timer_.Stop();
    RegisterLookup("STEXTE_Wahl", {});
    TableAccessTest::TearDown();
  }

  static JuvDbPreArgs Args() {
    JuvDbPreArgs args;
    args.SortAr = {{.caption = "KontoNummer", .label1 = "Konto:", .value1 = std::string(7, ' ')},
                   {.caption = "Kurzname", .label1 = "Name:", .value1 = std::string(20, ' '),
                    .label2 = "Ort:", .value2 = std::string(10, ' ')}};
    args.nRadioAktiv = 2;
    return args;
  }

  // Runs `act` once on the dialog, as soon as an input field of it has the
  // focus (or, should none get it, after a while, so that the test ends).
  void WhenOpen(std::function<void(JUV_DB_PreDialog*)> act) {
    acted_ = false;
    ticks_ = 0;
    timer_.Start(1, [this, act = std::move(act)] {
      plat::gui::Object* focus = plat::gui::AppFocus();
      auto* dialog =
          focus != nullptr ? dynamic_cast<JUV_DB_PreDialog*>(focus->window()) : nullptr;
      if (dialog == nullptr || acted_) return;
      if (dynamic_cast<QpGet*>(focus) == nullptr && ++ticks_ < 100) return;
      acted_ = true;
      act(dialog);
    });
  }

  static void Type(const std::string& text) {
    for (char c : text) {
      plat::gui::PostAppEvent(plat::gui::kEventKeyboard, static_cast<unsigned char>(c), {},
                              plat::gui::AppFocus());
    }
  }
  static void Press(plat::gui::Object* button) {
    plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, button);
  }

  plat::gui::PeriodicTimer timer_;
  bool acted_ = false;
  int ticks_ = 0;
};

TEST_F(PreSearchTest, StartGivesTheRowAndTheTypedValues) {
  WhenOpen([](JUV_DB_PreDialog* d) {
    Type("brief");
    Press(d->oStart);
  });
  const DbPreResult result = JUV_DB_PRE(Args());
  EXPECT_EQ(result.choice, 2);
  EXPECT_EQ(result.first.AsString(), "BRIEF" + std::string(15, ' '));
  EXPECT_EQ(result.second.AsString(), std::string(10, ' '));
  EXPECT_TRUE(result.options.IsLogical());
  EXPECT_FALSE(result.options.AsLogical());
}

TEST_F(PreSearchTest, CaseSensitiveRowKeepsTheLetterCase) {
  JuvDbPreArgs args = Args();
  args.SortAr[1].case_sensitive = true;
  WhenOpen([](JUV_DB_PreDialog* d) {
    Type("Brief");
    Press(d->oStart);
  });
  EXPECT_EQ(JUV_DB_PRE(args).first.AsString(), "Brief" + std::string(15, ' '));
}

TEST_F(PreSearchTest, SqlAndCancel) {
  WhenOpen([](JUV_DB_PreDialog* d) {
    Type("brief");
    Press(d->oSql);
  });
  JuvDbPreArgs args = Args();
  args.lSQL_Button = true;
  args.aOption = std::vector<DbPreOption>{{"Nur aktive", true}, {"Mit Archiv", false}};
  DbPreResult result = JUV_DB_PRE(args);
  EXPECT_EQ(result.choice, kDbPreSql);
  EXPECT_EQ(result.first.AsString(), "   ");
  EXPECT_EQ(result.second.AsString(), "   ");
  ASSERT_TRUE(result.options.IsArray());
  EXPECT_EQ(result.options.AsArray().size(), 2u);

  WhenOpen([](JUV_DB_PreDialog*) {
    Type("brief");
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::kKeyEsc, {},
                            plat::gui::AppFocus());
  });
  result = JUV_DB_PRE(Args());
  EXPECT_EQ(result.choice, 0);
  EXPECT_EQ(result.first.AsString(), "");
  EXPECT_TRUE(result.options.IsNil());
}

TEST_F(PreSearchTest, F3RunsTheFieldsLookup) {
  std::vector<std::string> kinds;
  RegisterLookup("STEXTE_Wahl", [&](Value& value, const std::string& kind) {
    kinds.push_back(kind);
    value = std::string("KDA007");
    return 7;
  });
  JuvDbPreArgs args = Args();
  args.SortAr[0].value1 = std::string(6, ' ');
  args.SortAr[0].lookup1 = "{ |xVar| STEXTE_Wahl(\"KDA\", @xVar) }";
  args.nRadioAktiv = 1;
  bool has_button = false;
  WhenOpen([&](JUV_DB_PreDialog* d) {
    has_button = d->oSButton1 != nullptr;
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::gui::FunctionKey(3), {},
                            plat::gui::AppFocus());
    Press(d->oStart);
  });
  const DbPreResult result = JUV_DB_PRE(args);
  EXPECT_TRUE(has_button);
  EXPECT_EQ(kinds, std::vector<std::string>{"KDA"});
  EXPECT_EQ(result.choice, 1);
  EXPECT_EQ(result.first.AsString(), "KDA007");
}

TEST_F(PreSearchTest, HintBoxLiftsTheControls) {
  auto start_y = [this](const std::string& file, bool* has_box) {
    JuvDbPreArgs args = Args();
    args.cHinweisDatei = file;
    int y = -1;
    WhenOpen([&](JUV_DB_PreDialog* d) {
      y = d->oStart->position().y;
      *has_box = d->oHinweis != nullptr;
      Press(d->oCancel);
    });
    (void)JUV_DB_PRE(args);
    return y;
  };
  bool has_box = true;
  responder_.AnswerKey(kKeyReturn);
  const int without = start_y("Fehlt.txt", &has_box);
  EXPECT_FALSE(has_box);
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Achtung: Hinweisdatei existiert nicht:",
                                      R"(F:\Allgem\Hinweistexte\Fehlt.txt)",
                                      "Bitte Service informieren!"}));
  std::ofstream(root_ / "F/Allgem/Hinweistexte/Info.txt") << "Bitte erst den Namen suchen.\r\n";
  const int with = start_y("Info.txt", &has_box);
  EXPECT_TRUE(has_box);
  EXPECT_EQ(with - without, 90);
}

// An uncompressed 24-bit BMP of that size.
std::string Bmp(int width, int height) {
  const int row = (width * 3 + 3) / 4 * 4;
  const int pixels = row * height;
  auto le = [](uint32_t n, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(n >> (8 * i)));
    return out;
  };
  std::string bmp = "BM" + le(54 + pixels, 4) + le(0, 4) + le(54, 4);
  bmp += le(40, 4) + le(width, 4) + le(height, 4) + le(1, 2) + le(24, 2) + le(0, 4) +
         le(pixels, 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4);
  bmp.append(static_cast<size_t>(pixels), '\x80');
  return bmp;
}

TEST_F(PreSearchTest, LogoOnlyWithMoreThanTenRowsAndWhereItFits) {
  struct Case {
    const char* name;
    size_t rows;
    std::vector<std::pair<std::string, plat::gui::Size>> files;  // in the data root
    std::optional<plat::gui::Size> shown;
  };
  const Case cases[] = {
      {"ten rows", 10, {{"firmlogo.jpg", {60, 40}}}, std::nullopt},
      {"eleven rows, no logo file", 11, {}, std::nullopt},
      {"eleven rows, a GIF", 11, {{"firmlogo.gif", {60, 40}}}, plat::gui::Size{60, 40}},
      {"the JPEG before the GIF", 11,
       {{"firmlogo.jpg", {50, 30}}, {"firmlogo.gif", {20, 20}}}, plat::gui::Size{50, 30}},
      {"too wide", 11, {{"firmlogo.jpg", {280, 40}}}, std::nullopt},
      {"too high", 11, {{"firmlogo.jpg", {60, 2000}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"firmlogo.jpg", "firmlogo.gif"}) std::filesystem::remove(root_ / "F" / name);
    for (const auto& [name, size] : c.files) {
      std::ofstream(root_ / "F" / name, std::ios::binary) << Bmp(size.width, size.height);
    }
    JuvDbPreArgs args = Args();
    while (args.SortAr.size() < c.rows) args.SortAr.push_back(args.SortAr[0]);
    std::optional<plat::gui::Size> shown;
    int centre = 0;
    int right_part = 0;
    WhenOpen([&](JUV_DB_PreDialog* d) {
      if (d->oLogo != nullptr) {
        shown = d->oLogo->size();
        centre = d->oLogo->position().x + d->oLogo->size().width / 2;
        right_part = d->nPosRechterTeil;
      }
      Press(d->oCancel);
    });
    (void)JUV_DB_PRE(args);
    EXPECT_EQ(shown, c.shown);
    if (shown) {
      EXPECT_EQ(centre, right_part + 125);
    }
  }
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

// Not a test: the pre-search dialog scripts/screenshot.sh pictures for the
// documentation.
//   JUV_WINDOW_TITLE=" Suche nach Texten" scripts/screenshot.sh docs/screens/pre_search.png
//     build/framework/lookup/fw_lookup_test --gtest_also_run_disabled_tests
//     --gtest_filter=PreSearchTest.DISABLED_Show
// The window stays until the program is ended.
TEST_F(PreSearchTest, DISABLED_Show) {
  std::ofstream(root_ / "F/Allgem/Hinweistexte/Info_Texte.txt")
      << "Suchen Sie nach dem Kennzeichen oder nach dem Anfang der Bezeichnung.\r\n"
         "Mit F3 im Feld Kennzeichen wählen Sie aus der Liste.\r\n";
  RegisterLookup("STEXTE_Wahl", [](Value&, const std::string&) { return 0; });
  JuvDbPreArgs args = Args();
  args.title = " Suche nach Texten";
  args.SortAr[0].lookup1 = "{ |xVar| STEXTE_Wahl(\"KDA\", @xVar) }";
  args.nRadioAktiv = 1;
  args.aOption = std::vector<DbPreOption>{{"Nur aktive Texte", true}, {"Mit Archiv", false}};
  args.cHinweisDatei = "Info_Texte.txt";
  args.lSQL_Button = true;
  for (;;) (void)JUV_DB_PRE(args);
}

}  // namespace
}  // namespace juv
