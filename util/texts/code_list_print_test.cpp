// The print of one kind on the recording engine, over a STEXTE of the test.

#include "util/texts/code_list_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "platform/report/recording_engine.h"
#include "platform/report/report_codes.h"
#include "platform/xbase/number_format.h"
#include "util/texts/code_list_test_fixture.h"

namespace juv {
namespace {

using plat::report::RecordingEngine;
using Args = std::vector<std::string>;
using Calls = std::vector<RecordingEngine::Call>;

class CodeListPrintKindPrint : public StexteDruck {
 public:
  CodeListPrintKindPrint() {
    cFRMPath = R"(F:\ALLGEM\FRM\LOCAX\STEXTE)";
    cPrinterPath = R"(C:\JUV\LOCAX\STEXTE)";
    cFRM_Maske = "Kennzeichen_*.lst";
    cFRM_Standard = "Kennzeichen_Liste.lst";
    BoxTitle = "Druck Standardtexte";
  }
  std::string kind = "MWS";

 protected:
  std::string Druck_Art() override { return kind; }
};

const std::string kForm = R"(F:\ALLGEM\FRM\LOCAX\STEXTE\Kennzeichen_Liste.lst)";

std::string Buffer(std::string name) {
  name.resize(255, '\0');
  return name;
}

class CodeListPrintTest : public CodeListTest {
 protected:
  void SetUp() override {
    CodeListTest::SetUp();
    saved_charset_ = GetCharsetSettings();
    SetCharsetSettings({.lCharset_ANSI = true});
    // MWS in a code order unlike the order of entry; LEE without codes;
    // OHN with a code but without head record.
    MakeStexte({Row("000", "LEE", "Leere Art"), Row("000", "MWS", "Mehrwertsteuer  ", "Steuer"),
                Row("MWS", "V19", "19,00", "voll"), Row("MWS", "E07", "7,00", "ermäßigt"),
                Row("MWS", "V07", "7,00", "Verlag"), Row("OHN", "001", "ohne Kopf"),
                Row("ZZZ", "001", "Nachbar")});
    OpenStexte();
  }
  void TearDown() override {
    SetCharsetSettings(saved_charset_);
    CodeListTest::TearDown();
  }

  // The calls of each job, from LlJobOpen to LlJobClose.
  std::vector<Calls> Jobs() const {
    std::vector<Calls> jobs;
    for (const RecordingEngine::Call& call : engine_.calls()) {
      if (call.operation == "LlJobOpen") jobs.emplace_back();
      if (!jobs.empty()) jobs.back().push_back(call);
    }
    return jobs;
  }
  static std::vector<Args> ArgsOf(const Calls& calls, const std::string& operation) {
    std::vector<Args> found;
    for (const auto& c : calls) {
      if (c.operation == operation) found.push_back(c.args);
    }
    return found;
  }
  static int Count(const Calls& calls, const std::string& operation) {
    return static_cast<int>(ArgsOf(calls, operation).size());
  }
  // The engine operations of a job from its first page on.
  static std::vector<std::string> PrintOperations(const Calls& calls) {
    std::vector<std::string> ops;
    bool started = false;
    for (const auto& c : calls) {
      started = started || c.operation == "LlPrintWithBoxStart";
      if (started && c.operation != "LlDefineFieldExt") ops.push_back(c.operation);
    }
    return ops;
  }
  static std::vector<std::string> Defined(const Calls& calls, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& c : calls) {
      if ((c.operation == "LlDefineFieldExt" || c.operation == "LlDefineVariableExt") &&
          c.args[1] == name) {
        values.push_back(c.args[2]);
      }
    }
    return values;
  }

  CharsetSettings saved_charset_;
  RecordingEngine engine_;
  ReportEngineScope scope_{&engine_};
  CodeListPrintKindPrint print_;
};

TEST_F(CodeListPrintTest, PrintsTheCodesOfTheKindInCodeOrder) {
  print_.Druck_Schleife("Kennzeichen_Liste.lst", 1, false, true);

  const std::vector<Calls> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const Calls& job = jobs[0];
  const std::vector<Args> options = ArgsOf(job, "LlSetOption");
  EXPECT_NE(std::find(options.begin(), options.end(), Args{"1", "20", "1"}), options.end());
  EXPECT_NE(std::find(options.begin(), options.end(), Args{"1", "21", "1"}), options.end());
  EXPECT_EQ(Defined(job, "Kz_Art_Kz"), Args{"MWS"});
  EXPECT_EQ(Defined(job, "Kz_Art_Bez"), Args{"Mehrwertsteuer"});
  EXPECT_EQ(Defined(job, "Kz_Art_Bez2"), Args{"Steuer"});
  EXPECT_EQ(ArgsOf(job, "LlSetPrinterDefaultsDir"), (std::vector<Args>{{"1", R"(C:\JUV\LOCAX\STEXTE)"}}));
  EXPECT_EQ(ArgsOf(job, "LlPreviewSetTempPath"), (std::vector<Args>{{"1", R"(C:\JUV\LOCAX\STEXTE)"}}));
  EXPECT_EQ(ArgsOf(job, "LlPrintWithBoxStart"),
            (std::vector<Args>{{"1", "2", Buffer(kForm), "512", "4", "Druck Standardtexte"}}));
  // Once for the definitions at the start, then one per line.
  EXPECT_EQ(Defined(job, "Kennzeichen"), (Args{"E07", "E07", "V07", "V19"}));
  EXPECT_EQ(Defined(job, "Bezeichnung_2"), (Args{"ermäßigt", "ermäßigt", "Verlag", "voll"}));
  EXPECT_EQ(PrintOperations(job),
            (std::vector<std::string>{"LlPrintWithBoxStart", "LlPrint", "LlPrintFields",
                                      "LlPrintSetBoxText", "LlPrintFields", "LlPrintSetBoxText",
                                      "LlPrintFields", "LlPrintSetBoxText", "LlPrintFieldsEnd",
                                      "LlPrintEnd", "LlPreviewDisplay", "LlPreviewDeleteFiles",
                                      "LlJobClose"}));
  EXPECT_EQ(ArgsOf(job, "LlPrintSetBoxText")[2], (Args{"1", "drucke: 19,00", "0"}));
  EXPECT_TRUE(Boxes().empty());
  // The read alias is left after the kind's last code.
  EXPECT_EQ(Tables().Find("STEXTE")->Get("ART")->AsString(), "OHN");
}

TEST_F(CodeListPrintTest, DestinationFollowsPreviewAndPrinterChoice) {
  struct Case {
    bool choice;
    bool preview;
    const char* destination;
  };
  for (const Case& c : {Case{false, true, "512"}, Case{true, true, "512"},
                        Case{true, false, "2048"}, Case{false, false, "256"}}) {
    RecordingEngine engine;
    ReportEngineScope scope(&engine);
    print_.Druck_Schleife(kForm, 1, c.choice, c.preview);
    const std::vector<RecordingEngine::Call> starts = engine.CallsOf("LlPrintWithBoxStart");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args[3], c.destination) << c.choice << c.preview;
    const std::vector<RecordingEngine::Call> asked = engine.CallsOf("LlPrintOptionsDialogTitle");
    ASSERT_EQ(asked.size(), c.choice ? 1u : 0u);
    if (c.choice) {
      EXPECT_EQ(asked[0].args[1], "Druckerauswahl");
    }
    EXPECT_EQ(engine.CallsOf("LlPreviewDisplay").size(), c.preview ? 1u : 0u);
  }
}

TEST_F(CodeListPrintTest, EngineResultsAbortOrRepeat) {
  struct Case {
    const char* operation;
    int result;
    int fields;        // LlPrintFields calls
    int previews;      // LlPreviewDisplay calls
    const char* box;   // the plain box, "" for none
    const char* title;
  };
  const std::string n = plat::xbase::Str(-13);
  const Case cases[] = {
      {"LlPrintFields", -998, 4, 1, "", ""},
      {"LlPrintWithBoxStart", -99, 0, 0, "", ""},
      {"LlPrintOptionsDialogTitle", -99, 0, 0, "", ""},
      {"LlPrintFields", -99, 1, 0, "", ""},
      {"LlPreviewDisplay", -99, 3, 1, "", ""},
      {"LlPrintSetBoxText", -1, 1, 1, "", ""},
      {"LlPrintWithBoxStart", -13, 0, 0, "Achtung unvorhergesehener Druckerfehler!\nFehlerNr.: ",
       "Fehler!"},
      {"LlPrint", -13, 0, 0, "Achtung Druckerfehler!\nnRet LlPrint= ",
       "Fehler - Druck wird abgebrochen!"},
      {"LlPrintFields", -13, 1, 0, "Achtung Druckerfehler!\nnRet LlPrintFields= ", "Fehler!"},
      {"LlPreviewDisplay", -13, 3, 1, "Achtung Vorschaufehler! \nnRet LlPrPreviewDisplay= ",
       "Fehler!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.result));
    RecordingEngine engine;
    ReportEngineScope scope(&engine);
    engine.Answer(c.operation, c.result);
    const size_t shown_before = responder_.shown().size();
    print_.Druck_Schleife(kForm, 1, true, true);
    EXPECT_EQ(static_cast<int>(engine.CallsOf("LlPrintFields").size()), c.fields);
    EXPECT_EQ(static_cast<int>(engine.CallsOf("LlPreviewDisplay").size()), c.previews);
    EXPECT_EQ(engine.CallsOf("LlPreviewDeleteFiles").size(), engine.CallsOf("LlPreviewDisplay").size());
    EXPECT_EQ(engine.CallsOf("LlJobClose").size(), 1u);
    const std::vector<TestResponder::Shown> all = responder_.shown();
    const std::vector<TestResponder::Shown> shown(all.begin() + static_cast<long>(shown_before),
                                                  all.end());
    if (std::string(c.box).empty()) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, BoxKind::kMsgBox);
    ASSERT_FALSE(shown[0].lines.empty());
    std::string expected = std::string(c.box) + n;
    if (c.box == std::string("Achtung Druckerfehler!\nnRet LlPrintFields= ") ||
        c.box == std::string("Achtung Vorschaufehler! \nnRet LlPrPreviewDisplay= ")) {
      expected += "\nFunktion bricht ab!";
    }
    EXPECT_EQ(shown[0].lines[0], expected);
    EXPECT_EQ(shown[0].title, c.title);
  }
}

TEST_F(CodeListPrintTest, PageFullPrintsTheSameRecordOnTheNextPage) {
  engine_.Answer("LlPrintFields", 0);
  engine_.Answer("LlPrintFields", -998);
  print_.Druck_Schleife(kForm, 1, false, false);
  const Calls job = Jobs().at(0);
  EXPECT_EQ(PrintOperations(job),
            (std::vector<std::string>{"LlPrintWithBoxStart", "LlPrint", "LlPrintFields",
                                      "LlPrintSetBoxText", "LlPrintFields", "LlPrint",
                                      "LlPrintFields", "LlPrintSetBoxText", "LlPrintFields",
                                      "LlPrintSetBoxText", "LlPrintFieldsEnd", "LlPrintEnd",
                                      "LlJobClose"}));
  // The repeat sends the fields already defined; they are not defined again.
  EXPECT_EQ(Defined(job, "Kennzeichen"), (Args{"E07", "E07", "V07", "V19"}));
}

TEST_F(CodeListPrintTest, KindWithoutCodesOrHeadRecord) {
  print_.kind = "LEE";
  print_.Druck_Schleife(kForm, 1, true, false);
  EXPECT_TRUE(engine_.calls().empty());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Keine Treffer gefunden!"});

  print_.kind = "OHN";
  print_.Druck_Schleife(kForm, 1, false, false);
  const Calls job = Jobs().at(0);
  EXPECT_EQ(Defined(job, "Kz_Art_Bez"), Args{"unbekannte Kennzeichen-Art: OHN"});
  EXPECT_EQ(Defined(job, "Kz_Art_Bez2"), Args{"unbekannte Kennzeichen-Art: OHN"});
  EXPECT_EQ(Defined(job, "Kennzeichen"), (Args{"001", "001"}));

  bool asked = false;
  print_.bPreDruck = [&](const PreDruckArgs&) {
    asked = true;
    return PreDruckErgebnis{};
  };
  print_.Drucken();
  EXPECT_FALSE(asked);
  EXPECT_EQ(LastBox(), "Bitte wählen Sie eine gültige Kennzeichen-Art!");
  EXPECT_EQ(responder_.shown().back().picture, kPictureError);
}

TEST_F(CodeListPrintTest, DruckenAsksThenPrintsEveryCopyFromTheFirstCode) {
  PreDruckArgs seen;
  print_.bPreDruck = [&](const PreDruckArgs& args) {
    seen = args;
    PreDruckErgebnis chosen;
    chosen.cFormular = "Kennzeichen_Liste.lst";
    chosen.nAnzahl = 2;
    chosen.lPreview = true;
    return chosen;
  };
  print_.Drucken();
  EXPECT_EQ(seen.cFrmPfad, R"(F:\ALLGEM\FRM\LOCAX\STEXTE)");
  EXPECT_EQ(seen.cFrmMaske, "Kennzeichen_*.lst");
  EXPECT_EQ(seen.cPrinterPfad, R"(C:\JUV\LOCAX\STEXTE)");
  EXPECT_EQ(seen.cAlias, "STEXTE");
  EXPECT_EQ(seen.cArt, "XB0");
  EXPECT_EQ(seen.cTitel, "Druck Standardtexte");
  EXPECT_EQ(seen.nAnzahl, 1);
  EXPECT_EQ(seen.cAktivFrm, "Kennzeichen_Liste.lst");
  EXPECT_TRUE(seen.lChangePrinter && seen.lWithPreview && seen.lPreviewVorschlag);
  EXPECT_FALSE(seen.lTestDruckButton);
  EXPECT_TRUE(seen.lAnzAenderbar && seen.lFrmAenderbar);

  const std::vector<Calls> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  for (const Calls& job : jobs) {
    EXPECT_EQ(Count(job, "LlPreviewDisplay"), 1);
    EXPECT_EQ(Defined(job, "Kennzeichen"), (Args{"E07", "E07", "V07", "V19"}));
  }

  // Cancelled: nothing printed.
  print_.bPreDruck = [](const PreDruckArgs&) { return PreDruckErgebnis{}; };
  print_.Drucken();
  EXPECT_EQ(Jobs().size(), 2u);
}

TEST_F(CodeListPrintTest, PrinterChoiceIsAskedBeforeTheFirstCopyOnly) {
  print_.Druck_Schleife(kForm, 2, true, false);
  const std::vector<Calls> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(Count(jobs[0], "LlPrintOptionsDialogTitle"), 1);
  EXPECT_EQ(ArgsOf(jobs[0], "LlPrintOptionsDialogTitle")[0][2], "...für: " + kForm);
  EXPECT_EQ(Count(jobs[1], "LlPrintOptionsDialogTitle"), 0);
  EXPECT_EQ(ArgsOf(jobs[1], "LlPrintWithBoxStart")[0][3], "256");
  for (const Calls& job : jobs) EXPECT_EQ(Count(job, "LlPrintFields"), 3);
}

TEST_F(CodeListPrintTest, AnAbortHoldsForTheRemainingCopies) {
  engine_.Answer("LlPrintFields", -99);
  print_.Druck_Schleife(kForm, 2, false, true);
  const std::vector<Calls> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(Count(jobs[0], "LlPrintFields"), 1);
  EXPECT_EQ(Count(jobs[1], "LlPrintFields"), 0);
  for (const Calls& job : jobs) {
    EXPECT_EQ(Count(job, "LlPreviewDisplay"), 0);
    EXPECT_EQ(Count(job, "LlJobClose"), 1);
  }
}

TEST_F(CodeListPrintTest, DummyAndDesignerDefineVariablesAndFields) {
  LL_JUV_ALLVER_MODULEINIT();
  print_.Druck_Dummy(7);
  LL_JUV_ALLVER_MODULEEXIT();
  EXPECT_EQ(print_.hJob, 7);
  ASSERT_NE(engine_.Variable("Kz_Art_Bez"), nullptr);
  EXPECT_EQ(engine_.Variable("Kz_Art_Bez")->content, "Mehrwertsteuer");
  for (const char* name : {"Kennzeichen", "Bezeichnung", "Bezeichnung_2"}) {
    EXPECT_NE(engine_.Field(name), nullptr) << name;
  }
  const std::vector<std::string> ops = engine_.Operations();
  EXPECT_NE(std::find(ops.begin(), ops.end(), "LlDefineFieldStart"), ops.end());
}

TEST_F(CodeListPrintTest, SoftLineBreakInBezBecomesABlank) {
  (void)Tables().CloseAll();
  MakeStexte({Row("000", "MWS", "Mehrwertsteuer"),
              Row("MWS", "E07", "sieben\x8d\nProzent")});
  OpenStexte();
  print_.Druck_Schleife(kForm, 1, false, false);
  EXPECT_EQ(Defined(Jobs().at(0), "Bezeichnung"), (Args{"sieben Prozent", "sieben Prozent"}));
}

}  // namespace
}  // namespace juv
