// The converter window and the NTX-to-CDX window, offscreen.
#include <gtest/gtest.h>

#include "framework/input/qp_get.h"
#include "platform/gui/buttons.h"
#include "platform/gui/keys.h"
#include "platform/gui/layout_check.h"
#include "platform/gui/runtime.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_outcome.h"
#include "util/convert/convert_test_fixture.h"
#include "util/convert/converter_window.h"
#include "util/convert/ntx_to_cdx_window.h"

namespace juv::convert {
namespace {

namespace gui = plat::gui;

class ConvertWindowsTest : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    SetTableRegistry({{"A", 0, R"(F:\ALLGEM\DATEN\)"},
                      {"B", 0, R"(F:\ALLGEM\DATEN\)"},
                      {"C", 0, R"(F:\ALLGEM\DATEN\)"}});
  }
  void TearDown() override {
    for (gui::Dialog* form : forms_) {
      form->Destroy();
      delete form;
    }
    ConvertTest::TearDown();
  }
  template <typename Form>
  Form* Keep(Form* form) {
    forms_.push_back(form);
    return form;
  }
  static bool Ticked(const MaskRow& row) { return row.value.AsLogical(); }
  static void Click(ConverterForm& form, int box) {
    auto* control = dynamic_cast<gui::CheckBox*>(form.cargo[static_cast<size_t>(box) - 1].control);
    ASSERT_NE(control, nullptr);
    control->SetValue(control->value() == 0 ? 1 : 0);
    EXPECT_TRUE(Check_Input(form, box));
  }

  std::vector<gui::Dialog*> forms_;
};

TEST_F(ConvertWindowsTest, CodePageBoxesFollowTheVariantAndStayExclusive) {
  struct Case {
    ConverterVariant variant;
    bool ansi_tables;
    bool ansi, oem, enabled;
  };
  const std::vector<Case> cases = {
      {ConverterVariant::kExport, true, false, true, true},
      {ConverterVariant::kExport, false, true, false, true},
      // The import proposes the conversion that undoes the export's default.
      {ConverterVariant::kImport, true, true, false, true},
      {ConverterVariant::kImport, false, false, true, true},
      {ConverterVariant::kMemoCleaner, false, false, false, false},
  };
  for (const Case& c : cases) {
    oMainWindow().lCharset_ANSI = c.ansi_tables;
    ConverterForm* form = Keep(ConverterMake(c.variant));
    EXPECT_EQ(form->title(), TextsOf(c.variant).title);
    EXPECT_EQ(Ticked(form->cargo[0]), c.ansi);
    EXPECT_EQ(Ticked(form->cargo[1]), c.oem);
    EXPECT_EQ(form->cargo[0].control->enabled(), c.enabled);
    EXPECT_EQ(form->JUV_Statics[0]->caption().AsString(), "F:");
    EXPECT_EQ(form->JUV_Statics[1]->caption().AsString(), "   3");
  }
  ConverterForm& form = *dynamic_cast<ConverterForm*>(forms_[3]);  // the import, OEM tables
  Click(form, 1);
  EXPECT_TRUE(Ticked(form.cargo[0]));
  EXPECT_EQ(CodePageOf(form), CodePage::kToAnsi);
  Click(form, 2);
  EXPECT_FALSE(Ticked(form.cargo[0]));
  EXPECT_TRUE(Ticked(form.cargo[1]));
  EXPECT_EQ(CodePageOf(form), CodePage::kToOem);
  Click(form, 2);  // cleared: both clear, bytes as they are
  EXPECT_EQ(CodePageOf(form), CodePage::kNone);
}

// The values as a run shows them, on the scale of a wide screen: none is
// cut off.
TEST_F(ConvertWindowsTest, TheRunsValuesFitTheirPlaces) {
  const double factor = PublicVars().SizeFaktor;
  PublicVars().SizeFaktor = 2.2;
  PublicVars().JUVFont = "13.Arial";
  ConverterForm* form = Keep(ConverterMake(ConverterVariant::kExport));
  const ConvertDisplay display = DisplayOf(*form);
  display.Set(1, "/home/verlag/tonvera-daten");
  display.Set(2, "  172");
  display.Set(3, "12");
  display.Set(4, "/home/verlag/tonvera-daten\\ABTVERT\\DATEN\\VARTIK.DBF");
  display.Set(5, "1.234.567");
  display.Set(6, "1.234.000");
  display.Set(7, "Konvertierung läuft...");
  const std::vector<std::string> problems = gui::LayoutProblems(*form);
  PublicVars().SizeFaktor = factor;
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST_F(ConvertWindowsTest, StartIsReachedByKeyboard) {
  ConverterForm* form = Keep(ConverterMake(ConverterVariant::kExport));
  ASSERT_EQ(form->JUV_PushButtons.size(), 1u);
  EXPECT_TRUE(form->JUV_PushButtons[0]->tab_stop);
  EXPECT_TRUE(form->JUV_PushButtons[0]->enabled());
  EXPECT_EQ(form->JUV_PushButtons[0]->caption().AsString(), "Start");
}

TEST_F(ConvertWindowsTest, RunCountsFailuresAndStopsOnEscBetweenTables) {
  ConvertState state;
  std::vector<std::string> done;
  responder_.AnswerKey(10);  // "Fehler beim Konvertieren: B": "~Weiter"
  responder_.AnswerKey(13);  // the end message
  RunCounts counts = RunOverTables(
      [&](const std::string& table, int) {
        done.push_back(table);
        return table != "B";
      },
      state, {});
  EXPECT_EQ(done, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(counts.converted, 2);
  EXPECT_EQ(counts.failed, 1);
  EXPECT_EQ(
      responder_.shown().back().lines,
      (std::vector<std::string>{"Konvertierung beendet.", "Dateien konvertiert: 2", "Fehler: 1"}));

  // Esc after the first table, "~Ja": the table in work is finished first.
  done.clear();
  int polls = 0;
  ConvertDisplay display{.esc_pressed = [&polls] { return ++polls == 1; }};
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  counts = RunOverTables(
      [&](const std::string& table, int) {
        done.push_back(table);
        return true;
      },
      state, display);
  EXPECT_EQ(done, std::vector<std::string>{"A"});
  EXPECT_EQ(counts.converted, 1);

  // "~Abbruch" after a failed table ends the program.
  responder_.AnswerKey(27);
  EXPECT_THROW((void)RunOverTables([](const std::string&, int) { return false; }, state, {}),
               ProgramEnd);
}

TEST_F(ConvertWindowsTest, GateOpensOnlyWithTheServiceKey) {
  oMainWindow().lSuperUser = true;
  responder_.AnswerKey(13);
  EXPECT_FALSE(ConverterGate(ConverterVariant::kExport));
  EXPECT_EQ(responder_.shown().front().lines,
            (std::vector<std::string>{
                "TXT-Export aller Tonvera-Dateien nach:",
                plat::os::ShownPath(R"(C:\Tonvera\_TXT_Export_\)"),
                "Tonvera= F:", " Service - Start!"}));
  responder_.AnswerKey(kKeySpecialFunctions);
  EXPECT_TRUE(ConverterGate(ConverterVariant::kImport));
}

// "OK" without the service key says what the start needs; closing the box
// and the service key say nothing more.
TEST_F(ConvertWindowsTest, GateTellsWhatOkLacks) {
  oMainWindow().lSuperUser = true;
  const struct {
    int key;
    bool opens;
    bool hint;
  } cases[] = {{kKeyReturn, false, true}, {kKeyNone, false, false},
               {kKeySpecialFunctions, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const size_t before = responder_.shown().size();
    responder_.AnswerKey(c.key);
    ClearJobOutcome();
    EXPECT_EQ(ConverterGate(ConverterVariant::kImport), c.opens);
    // A start without the service key is a declined run, not a finished one.
    EXPECT_EQ(LastJobOutcome(), c.opens ? JobOutcome::kNone : JobOutcome::kDeclined);
    const std::vector<TestResponder::Shown> shown = responder_.shown();
    ASSERT_EQ(shown.size(), before + (c.hint ? 2 : 1));
    if (c.hint) {
      EXPECT_EQ(shown.back().kind, BoxKind::kMsgBox);
      EXPECT_EQ(shown.back().lines, std::vector<std::string>{kConverterNeedsServiceKey});
    }
  }
}

class NtxToCdxWindowTest : public ConvertWindowsTest {
 protected:
  std::string Value(JUV_NTX__to_CDX_JUVGetDialog& form, int row) {
    return plat::xbase::AllTrim(form.cargo[static_cast<size_t>(row) - 1].value.AsString());
  }
  void Type(JUV_NTX__to_CDX_JUVGetDialog& form, int row, const std::string& text) {
    form.cargo[static_cast<size_t>(row) - 1].value = plat::xbase::PadR(text, kIniInputLength);
    dynamic_cast<QpGet*>(form.cargo[static_cast<size_t>(row) - 1].control)->SetData();
  }
};

TEST_F(NtxToCdxWindowTest, TargetIsTheRunningRootAndSourceIsRemembered) {
  std::filesystem::create_directories(root_ / "E");
  SetHostEnv("JUV_DRIVE_E", (root_ / "E").string());
  Write(R"(E:\ALT\Tonvera.ini)", "");
  Write(R"(F:\Tonvera.ini)", "");
  JUV_NTX__to_CDX_JUVGetDialog* form = Keep(NtxToCdxMake());
  EXPECT_EQ(Value(*form, 1), "");
  EXPECT_EQ(Value(*form, 2), R"(F:\Tonvera.ini)");
  EXPECT_FALSE(form->cargo[1].control->enabled());
  EXPECT_TRUE(form->cargo[0].control->enabled());

  // A value without "Tonvera.ini" is refused and emptied.
  Type(*form, 1, R"(E:\ALT\irgendwas.txt)");
  EXPECT_TRUE(Check_Input(*form, 1));
  EXPECT_EQ(responder_.MessageLines().back(), "Keine Tonvera.ini gefunden");
  EXPECT_EQ(Value(*form, 1), "");

  // Start with an empty source says so and does nothing.
  Start_Konvertieren(*form);
  EXPECT_EQ(responder_.MessageLines().back(), "Bitte zuerst alle Verzeichnisse auswählen");

  // F3 in the source input opens the file choice; the answer goes into it.
  responder_.AnswerText(R"(E:\ALT\Tonvera.ini)");
  EXPECT_TRUE(Datei_Auswahl(*form, 1));
  EXPECT_EQ(Value(*form, 1), R"(E:\ALT\Tonvera.ini)");

  // "~Start": the inputs are kept before the start question; "~Nein" converts nothing.
  responder_.AnswerKey(27);
  Start_Konvertieren(*form);
  EXPECT_EQ(responder_.shown().back().lines.front(), "NTX-CDX Konvertierung starten?");
  EXPECT_TRUE(Exists(InputMemoryFile()));

  // Opened again: the source comes back, the target is the running root's.
  JUV_NTX__to_CDX_JUVGetDialog* again = Keep(NtxToCdxMake());
  EXPECT_EQ(Value(*again, 1), R"(E:\ALT\Tonvera.ini)");
  EXPECT_EQ(Value(*again, 2), R"(F:\Tonvera.ini)");
}

TEST_F(NtxToCdxWindowTest, InputsMustNameTwoDifferentExistingInis) {
  Write(R"(F:\Tonvera.ini)", "");
  JUV_NTX__to_CDX_JUVGetDialog* form = Keep(NtxToCdxMake());
  Type(*form, 1, R"(f:\TONVERA.INI)");
  Start_Konvertieren(*form);
  EXPECT_EQ(responder_.MessageLines().back(), "Quell- und Zielverzeichnis sind identisch");
  Type(*form, 1, R"(F:\ALT\Tonvera.ini)");
  Start_Konvertieren(*form);
  EXPECT_EQ(responder_.MessageLines().back(), R"(Datei F:\ALT\Tonvera.ini nicht gefunden)");
}

}  // namespace
}  // namespace juv::convert
