#include "framework/print/pre_druck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/base/public_vars.h"
#include "framework/input/qp_get.h"
#include "framework/print/engine_binding.h"
#include "platform/os/file_ops.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/lists.h"
#include "platform/gui/runtime.h"
#include "platform/report/recording_engine.h"

namespace juv {
namespace {

using plat::report::RecordingEngine;
using Names = std::vector<std::string>;

class PreDruckTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().StdFontPoints = 6;
    std::filesystem::create_directories(root_ / "C/Tonvera/Formulare");
    for (const char* name : {"A.lst", "A_KOPIE.lst", "b.lst", "c.lbl"}) {
      std::ofstream(root_ / "C/Tonvera/Formulare" / name) << "{}";
    }
    const char* stexte = R"(F:\ALLGEM\DATEN\STEXTE.DBF)";
    MakeTable(stexte,
              {{"ART", 'C', 3, 0}, {"KZ", 'C', 3, 0}, {"BEZ", 'C', 30, 0}, {"BEZ2", 'C', 40, 0}},
              {{"FRL", "001", "x.lst", "Andere Art"},
               {"FRM", "001", " a.LST ", " Adressliste "},
               {"FRN", "001", "b.lst", "Nicht diese Art"}});
    MakeNtx(stexte, R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", R"(F:\ALLGEM\DATEN\)"));
    engine_.SetPrinterInfo("Laserdrucker Büro", "ipp://drucker/ipp");
  }
  void TearDown() override {
    (void)plat::gui::SetTimerEvent(0, {});
    TableAccessTest::TearDown();
  }

  void Parameter(const char* name, bool value) {
    PublicVars().aParameter.push_back({name, plat::Value(value)});
  }

  // The arguments a print window passes.
  PreDruckArgs PrintWindowArgs() {
    PreDruckArgs args;
    args.cFrmPfad = kForms;
    args.cFrmMaske = "*.lst";
    args.cPrinterPfad = R"(C:\Tonvera\Drucker\)";
    args.bLL_Block = [this](int job) { block_jobs_.push_back(job); };
    args.cAlias = "STEXTE";
    args.cArt = "FRM";
    args.cTitel = "Kennzeichen";
    args.nAnzahl = 1;
    args.cAktivFrm = "A.lst";
    args.lChangePrinter = true;
    args.lWithPreview = true;
    args.lPreviewVorschlag = true;
    return args;
  }

  // Runs `act` on the dialog once it is up.
  void OnDialog(std::function<void(plat::gui::Dialog&)> act) {
    (void)plat::gui::SetTimerEvent(2, [this, act = std::move(act)] {
      plat::gui::Object* focus = plat::gui::AppFocus();
      if (focus == nullptr || done_) return;
      plat::gui::Dialog* window = focus->window();
      if (window == nullptr || window->modal_state() != plat::gui::kApplicationModal) return;
      done_ = true;
      for (plat::gui::Object* child : window->drawing_area()->children()) {
        if (child->caption().IsChar()) captions_.push_back(child->caption().AsString());
      }
      title_ = window->title();
      act(*window);
    });
  }
  static void Press(plat::gui::Dialog& window, const std::string& caption) {
    for (plat::gui::Object* child : window.drawing_area()->children()) {
      if (child->caption().IsChar() && child->caption().AsString() == caption) {
        plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, child);
        return;
      }
    }
    ADD_FAILURE() << "no button " << caption;
  }
  bool Shown(const std::string& caption) const {
    return std::find(captions_.begin(), captions_.end(), caption) != captions_.end();
  }

  static constexpr const char* kForms = R"(C:\Tonvera\Formulare)";
  RecordingEngine engine_;
  ReportEngineScope scope_{&engine_};
  std::vector<int> block_jobs_;
  std::vector<std::string> captions_;
  std::string title_;
  bool done_ = false;
};

TEST_F(PreDruckTest, FormListAndDescriptions) {
  struct Case {
    const char* name;
    std::optional<bool> with_copies;
    Names files;
    Names shown;
  };
  const Case cases[] = {
      {"working copies hidden", std::nullopt, {"A.lst", "b.lst"}, {"Adressliste", "b.lst"}},
      {"working copies hidden by false", false, {"A.lst", "b.lst"}, {"Adressliste", "b.lst"}},
      {"working copies offered", true, {"A.lst", "A_KOPIE.lst", "b.lst"},
       {"Adressliste", "Adressliste [Auto-Kopie]", "b.lst"}},
  };
  // A file named like a mask, as an old run left one, is never offered.
  std::ofstream(root_ / "C/Tonvera/Formulare" / "Plan_*.lst") << "{}";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublicVars().aParameter.clear();
    if (c.with_copies) Parameter("FORMULARAUSWAHL_MIT_AUTOKOPIE", *c.with_copies);
    const Names files = PreDruckFormulare(kForms, "*.lst");
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(PreDruckAnzeigeNamen(files, "STEXTE", "FRM"), c.shown);
  }
}

// The form opens on its first field, the form list, with the letterhead
// box or without it; a form that cannot change opens on the start field.
TEST_F(PreDruckTest, OpensOnTheFormList) {
  struct Case {
    const char* name;
    std::optional<bool> letterhead;
    bool form_changeable;
    const char* expected;  // the focused control's kind
  };
  const Case cases[] = {
      {"plain", std::nullopt, true, "form list"},
      {"with the letterhead box", false, true, "form list"},
      {"form fixed", std::nullopt, false, "count field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string focused = "nothing";
    // Sampled once the events of the opening are through, not at the
    // first moment the window is up.
    int ticks = 0;
    (void)plat::gui::SetTimerEvent(2, [&focused, &ticks] {
      plat::gui::Object* focus = plat::gui::AppFocus();
      if (focus == nullptr || focus->window() == nullptr ||
          focus->window()->modal_state() != plat::gui::kApplicationModal || ++ticks != 5) {
        return;
      }
      focused = dynamic_cast<plat::gui::ComboBox*>(focus) != nullptr ? "form list"
                : dynamic_cast<QpGet*>(focus) != nullptr              ? "count field"
                                                                      : "other";
      Press(*focus->window(), "~Abbruch");
    });
    PreDruckArgs args = PrintWindowArgs();
    args.lBriefkopf_Druck = c.letterhead;
    args.lFrmAenderbar = c.form_changeable;
    (void)JUV_PRE_DRUCK(args);
    (void)plat::gui::SetTimerEvent(0, {});
    EXPECT_EQ(focused, c.expected);
  }
}

TEST_F(PreDruckTest, ProjectTypes) {
  const std::pair<const char*, int> cases[] = {
      {"*.lst", 2}, {"A.LBL", 1}, {"x.Crd", 3}, {"x.txt", 0}, {"lst", 0}};
  for (const auto& [name, type] : cases) EXPECT_EQ(PreDruckProjektTyp(name), type) << name;
}

TEST_F(PreDruckTest, PrinterDisplay) {
  struct Case {
    const char* name;
    std::optional<bool> show;  // LLDRUCKERAUSWAHL_ANZEIGE
    bool block;
    const char* failing;       // engine call that answers -10
    std::optional<DruckerAnzeige> expected;
    size_t boxes;
    bool engine;
  };
  const Case cases[] = {
      {"engine asked", std::nullopt, true, nullptr,
       DruckerAnzeige{"Laserdrucker Büro", "ipp://drucker/ipp"}, 0, true},
      {"parameter off", false, true, nullptr,
       DruckerAnzeige{"Standard / letzte Einstellung", ""}, 0, false},
      {"no block", true, false, nullptr, DruckerAnzeige{"Standard / letzte Einstellung", ""}, 0,
       false},
      {"start fails", std::nullopt, true, "LlPrintStart",
       DruckerAnzeige{"unbekannt (Formularfehler?)", "unbekannt (Formularfehler?)"}, 1, true},
      {"info fails", std::nullopt, true, "LlPrintGetPrinterInfo",
       DruckerAnzeige{"unbekannt (Formularfehler?)", "unbekannt (Formularfehler?)"}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublicVars().aParameter.clear();
    if (c.show) Parameter("LLDRUCKERAUSWAHL_ANZEIGE", *c.show);
    RecordingEngine engine;
    engine.SetPrinterInfo("Laserdrucker Büro", "ipp://drucker/ipp");
    ReportEngineScope scope(&engine);
    if (c.failing) engine.Answer(c.failing, -10);
    const size_t before = responder_.MessageLines().size();
    std::function<void(int)> block;
    if (c.block) block = [](int) {};
    EXPECT_EQ(PreDruckDrucker(kForms, "A.lst", R"(C:\Tonvera\Drucker\)", block), c.expected);
    EXPECT_EQ(responder_.MessageLines().size() - before, c.boxes);
    EXPECT_EQ(!engine.calls().empty(), c.engine);
    if (c.engine) {
      EXPECT_EQ(engine.calls().back().operation, "LlJobClose");
      EXPECT_EQ(engine.CallsOf("LlPrintEnd").size(), 1u);
    }
    EXPECT_FALSE(LlLoaded());
  }
  responder_.AnswerKey(13);
  EXPECT_FALSE(PreDruckDrucker(kForms, "A.txt", "", {}).has_value());
  EXPECT_EQ(responder_.MessageLines().back(), "Service anfordern!!!!");
}

TEST_F(PreDruckTest, PreviewProposal) {
  const std::string file = PreviewVorschlagDatei();
  auto content = [&] {
    plat::os::OsResult<std::string> bytes = plat::os::ReadWholeFile(file);
    return bytes.ok() ? *bytes : std::string("(none)");
  };
  EXPECT_FALSE(ReadWrite_Preview_Vorschlag("READ", false, kForms, "*.lst"));
  EXPECT_FALSE(ReadWrite_Preview_Vorschlag("WRITE", false, kForms, "*.lst"));
  EXPECT_EQ(content(), "(none)");  // nothing to forget: the file stays as it was
  EXPECT_TRUE(ReadWrite_Preview_Vorschlag("WRITE", true, R"(C:\Tonvera\Formulare\)", "*.lst"));
  // With or without the closing backslash: the same key.
  EXPECT_TRUE(ReadWrite_Preview_Vorschlag("READ", false, kForms, "*.lst"));
  EXPECT_TRUE(ReadWrite_Preview_Vorschlag("WRITE", true, kForms, "*.lbl"));
  EXPECT_EQ(content(), "C:\\Tonvera\\Formulare\\*.lst\r\nC:\\Tonvera\\Formulare\\*.lbl");
  EXPECT_FALSE(ReadWrite_Preview_Vorschlag("WRITE", false, kForms, "*.lst"));
  EXPECT_EQ(content(), "C:\\Tonvera\\Formulare\\*.lbl");

  oMainWindow().cJUV_Kunde = "ZORQUIST Musik";
  EXPECT_FALSE(ReadWrite_Preview_Vorschlag("READ", false, kForms, "*.lbl"));
  EXPECT_TRUE(ReadWrite_Preview_Vorschlag("WRITE", true, kForms, "*.crd"));
  EXPECT_EQ(content(), "C:\\Tonvera\\Formulare\\*.lbl");
  oMainWindow().cJUV_Kunde.reset();
  Parameter("LL_PREVIEW_VORSCHLAG_SPEICHERN", false);
  EXPECT_FALSE(ReadWrite_Preview_Vorschlag("READ", false, kForms, "*.lbl"));
}

TEST_F(PreDruckTest, StartGivesTheChoiceAndRemembersThePreview) {
  Parameter("FORMULARAUSWAHL_MIT_AUTOKOPIE", true);
  plat::gui::Dialog* seen = nullptr;
  OnDialog([&](plat::gui::Dialog& dialog) {
    seen = &dialog;
    Press(dialog, "~Druck Start");
  });
  const PreDruckErgebnis chosen = JUV_PRE_DRUCK(PrintWindowArgs());
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(chosen, (PreDruckErgebnis{"A.lst", 1, false, true, true, false, 0}));
  EXPECT_EQ(title_, " JUV_Pre_Druck 2.01 - Kennzeichen [FRM]");
  EXPECT_TRUE(Shown("Laserdrucker Büro"));
  EXPECT_TRUE(Shown("ipp://drucker/ipp"));
  EXPECT_FALSE(Shown("~Testdruck"));
  EXPECT_EQ(block_jobs_.size(), 1u);
  plat::os::OsResult<std::string> proposals = plat::os::ReadWholeFile(PreviewVorschlagDatei());
  ASSERT_TRUE(proposals.ok());
  EXPECT_EQ(*proposals, R"(C:\Tonvera\Formulare\*.lst)");
  EXPECT_FALSE(oMainWindow().lBusy);
}

TEST_F(PreDruckTest, AnotherFormShowsItsPrinterAndIsChosen) {
  OnDialog([](plat::gui::Dialog& dialog) {
    for (plat::gui::Object* child : dialog.drawing_area()->children()) {
      if (auto* choice = dynamic_cast<plat::gui::ComboBox*>(child)) {
        choice->SetCurrent(2);
        plat::gui::PostAppEvent(plat::gui::kEventItemSelected, 2, {}, choice);
      }
    }
    Press(dialog, "~Druck Start");
  });
  EXPECT_EQ(JUV_PRE_DRUCK(PrintWindowArgs()).cFormular, "b.lst");
  EXPECT_EQ(block_jobs_.size(), 2u);  // the printer display of each chosen form
  const auto starts = engine_.CallsOf("LlPrintStart");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].args[2].substr(0, starts[1].args[2].find('\0')),
            R"(C:\Tonvera\Formulare\b.lst)");
}

TEST_F(PreDruckTest, CloseBoxGivesTheInitialRecord) {
  OnDialog([](plat::gui::Dialog& dialog) {
    plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, &dialog);
  });
  EXPECT_EQ(JUV_PRE_DRUCK(PrintWindowArgs()), PreDruckErgebnis{});
  EXPECT_FALSE(plat::os::FileExists(PreviewVorschlagDatei()));
}

TEST_F(PreDruckTest, CancelKeepsTheFieldsAndNoFormName) {
  Parameter("LLDRUCKERAUSWAHL_ANZEIGE", false);
  PreDruckArgs args = PrintWindowArgs();
  args.lTestDruckButton = true;
  args.lBriefkopf_Druck = true;
  args.nKopieAnzahl = 2;
  OnDialog([](plat::gui::Dialog& dialog) { Press(dialog, "~Abbruch"); });
  EXPECT_EQ(JUV_PRE_DRUCK(args), (PreDruckErgebnis{"", 1, false, true, true, true, 2}));
  EXPECT_TRUE(Shown("Standard / letzte Einstellung"));
  EXPECT_TRUE(Shown("~Testdruck"));
  EXPECT_TRUE(engine_.calls().empty());
  EXPECT_FALSE(plat::os::FileExists(PreviewVorschlagDatei()));
}

TEST_F(PreDruckTest, NoFormsSaysSoWithoutDialog) {
  PreDruckArgs args = PrintWindowArgs();
  args.cFrmMaske = "*.crd";
  responder_.AnswerKey(13);
  EXPECT_EQ(JUV_PRE_DRUCK(args), PreDruckErgebnis{});
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Keine gültigen Formulare gefunden!");
  EXPECT_EQ(lines[2], "Maske: *.crd");
}

}  // namespace
}  // namespace juv
