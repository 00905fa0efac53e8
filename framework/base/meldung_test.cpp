#include "framework/base/meldung.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/test_responder.h"

namespace juv {
namespace {

using ::testing::ElementsAre;

class MeldungTest : public ::testing::Test {
 protected:
  MainWindowConfigScope config_;
  TestResponder responder_;
  ResponderScope scope_{responder_};
};

TEST_F(MeldungTest, ButtonsDefaultsAndAnswers) {
  const std::vector<MessageButton> yes_no = {{13, "~Ja"}, {27, "~Nein"}};
  const std::vector<MessageButton> four = {{1, "~A"}, {2, "~B"}, {3, "~C"}, {4, "~D"}};
  struct Case {
    const char* what;
    std::vector<MessageButton> buttons;
    int answer;
    std::vector<MessageButton> shown;
    int result;
  };
  const Case cases[] = {
      {"no buttons: one OK", {}, 13, {{13, "~OK"}}, 13},
      {"closed without a choice", {}, 0, {{13, "~OK"}}, 0},
      {"second button", yes_no, 27, yes_no, 27},
      {"Alt+Q confirms whatever the buttons", yes_no, kKeyConfirm, yes_no, kKeyConfirm},
      {"only three of four rows", four, 3, {{1, "~A"}, {2, "~B"}, {3, "~C"}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(c.answer);
    EXPECT_EQ(
        MELDUNG({.lines = {"Satz löschen?"}, .buttons = c.buttons, .picture = kPictureQuestion}),
        c.result);
    const auto shown = responder.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, BoxKind::kMeldung);
    EXPECT_EQ(shown[0].buttons, c.shown);
    EXPECT_EQ(shown[0].title, " JUV Meldung");
    EXPECT_EQ(shown[0].picture, kPictureQuestion);
  }
}

TEST_F(MeldungTest, RecordsEveryTextInOrderWithItsKind) {
  responder_.AnswerKey(13);
  responder_.AnswerText("4711");
  responder_.AnswerCancel();
  EXPECT_EQ(MELDUNG({.lines = {"Öffnen gescheitert", "Bitte später noch einmal!"},
                     .picture = kPictureError}),
            13);
  MsgBox("Falsche Anzahl Argumente", "LESEN");
  SetMeldeZeile("Bitte Kontonummer eingeben");
  EXPECT_EQ(InputBox({.lines = {"Kontonummer:"}, .initial = "0"}), "4711");
  EXPECT_EQ(FileDialog({.title = "Datei wählen", .folder = R"(C:\TEMP\)"}), std::nullopt);

  const auto shown = responder_.shown();
  std::vector<BoxKind> kinds;
  for (const auto& s : shown) kinds.push_back(s.kind);
  EXPECT_THAT(kinds, ElementsAre(BoxKind::kMeldung, BoxKind::kMsgBox, BoxKind::kStatusLine,
                                 BoxKind::kInputBox, BoxKind::kFileDialog));
  EXPECT_EQ(shown[1].title, "LESEN");
  EXPECT_EQ(shown[3].text, "4711");
  EXPECT_THAT(
      responder_.MessageLines(),
      ElementsAre("Öffnen gescheitert", "Bitte später noch einmal!", "Falsche Anzahl Argumente"));
  EXPECT_EQ(responder_.status_line(), "Bitte Kontonummer eingeben");
  EXPECT_EQ(responder_.pending(), 0u);
  // Text stays 1252: one byte for "Ö".
  EXPECT_EQ(shown[0].lines[0].size(), 18u);
}

// A data root given as a host path, joined with a system part: the box and
// the message box show one kind of separator.
TEST_F(MeldungTest, HostPathsShowOneKindOfSeparator) {
  responder_.AnswerKey(13);
  (void)MELDUNG({.lines = {"Quelle:", R"(/srv/tonvera\temp\import_DIO\*.dat)", R"(F:\TEMP\)"}});
  MsgBox(R"(Datei fehlt: /srv/tonvera\TEMP\x.txt)");
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Quelle:", "/srv/tonvera/temp/import_DIO/*.dat",
                                      R"(F:\TEMP\)", "Datei fehlt: /srv/tonvera/TEMP/x.txt"}));
}

TEST_F(MeldungTest, BoxWithoutFittingAnswerFailsLoudly) {
  struct Case {
    const char* what;
    void (*script)(TestResponder&);
  };
  const Case cases[] = {
      {"nothing scripted", [](TestResponder&) {}},
      {"a text for a message box", [](TestResponder& r) { r.AnswerText("Ja"); }},
      {"a key no button has", [](TestResponder& r) { r.AnswerKey(10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder strict;
    c.script(strict);
    ResponderScope scope(strict);
    EXPECT_THROW(MELDUNG({.lines = {"Weiter?"}, .buttons = {{13, "~Ja"}, {27, "~Nein"}}}),
                 UnscriptedBox);
    ASSERT_EQ(strict.failures().size(), 1u);
    EXPECT_THAT(strict.failures()[0], ::testing::HasSubstr("Weiter?"));

    TestResponder lenient(TestResponder::Policy::kTakeDefault);
    c.script(lenient);
    ResponderScope lenient_scope(lenient);
    EXPECT_EQ(MELDUNG({.lines = {"Weiter?"}, .buttons = {{13, "~Ja"}, {27, "~Nein"}}}), 13);
    EXPECT_EQ(lenient.failures().size(), 1u);
  }
}

TEST_F(MeldungTest, PlainBoxesNeedNoAnswer) {
  MsgBox("Datei gesperrt");
  Progress({.line1 = "Lese Daten...", .done = 3, .total = 10});
  Ampel("ROT", "Arbeite...");
  SetMeldeZeile("");
  EXPECT_TRUE(responder_.failures().empty());
  EXPECT_EQ(responder_.shown().size(), 4u);
}

// Alt+Y is worth 277 only after the password prompt.
TEST_F(MeldungTest, SpecialFunctionsNeedThePassword) {
  struct Case {
    const char* what;
    bool super_user;
    bool check_installed;
    std::optional<std::string> typed;  // nullopt: prompt cancelled
    int result;
    bool super_user_after;
    const char* notice;  // the plain box after the prompt; "" none
  };
  const Case cases[] = {
      {"super user: no prompt", true, true, {}, 277, true, ""},
      {"right password", false, true, "Geheim12", 277, true,
       "Berechtigung gilt bis zum Neustart des Programms!"},
      {"blanks around it are dropped", false, true, "  Geheim12 ", 277, true,
       "Berechtigung gilt bis zum Neustart des Programms!"},
      {"case counts", false, true, "geheim12", 0, false, "Falsches Passwort!"},
      {"empty answer", false, true, "          ", 0, false, "Falsches Passwort!"},
      {"cancelled", false, true, std::nullopt, 0, false, "Falsches Passwort!"},
      {"no password configured", false, false, "Geheim12", 0, false, "Falsches Passwort!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MainWindowConfigScope config;
    oMainWindow().lSuperUser = c.super_user;
    SetSpecialFunctionsCheck(c.check_installed ? SpecialFunctionsCheck([](std::string_view a) {
      return a == "Geheim12";
    })
                                               : SpecialFunctionsCheck());
    TestResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(kKeySpecialFunctions);
    if (!c.super_user) {
      if (c.typed) {
        responder.AnswerText(*c.typed);
      } else {
        responder.AnswerCancel();
      }
    }
    EXPECT_EQ(MELDUNG({.lines = {"Import starten?"}}), c.result);
    EXPECT_EQ(static_cast<bool>(oMainWindow().lSuperUser), c.super_user_after);

    const auto shown = responder.shown();
    if (c.super_user) {
      EXPECT_EQ(shown.size(), 1u);
      continue;
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].kind, BoxKind::kInputBox);
    EXPECT_EQ(shown[1].title, "Berechtigungsprüfung");
    EXPECT_FALSE(shown[1].text.has_value()) << "a password was recorded";
    EXPECT_EQ(shown[2].kind, BoxKind::kMsgBox);
    EXPECT_EQ(shown[2].lines[0], c.notice);
  }
  SetSpecialFunctionsCheck({});
}

TEST_F(MeldungTest, SuperUserIsAskedOncePerRun) {
  SetSpecialFunctionsCheck([](std::string_view a) { return a == "Geheim12"; });
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerText("Geheim12");
  responder_.AnswerKey(kKeySpecialFunctions);
  EXPECT_EQ(MELDUNG({.lines = {"Erste Frage"}}), kKeySpecialFunctions);
  EXPECT_EQ(MELDUNG({.lines = {"Zweite Frage"}}), kKeySpecialFunctions);
  EXPECT_EQ(responder_.shown().size(), 4u);  // message, prompt, notice, message
  SetSpecialFunctionsCheck({});
}

TEST_F(MeldungTest, ScopesRestoreTheResponderBefore) {
  TestResponder inner;
  {
    ResponderScope scope(inner);
    EXPECT_EQ(&CurrentResponder(), &inner);
  }
  EXPECT_EQ(&CurrentResponder(), &responder_);
}

}  // namespace
}  // namespace juv
