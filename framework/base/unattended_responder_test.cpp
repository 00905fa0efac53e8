#include "framework/base/unattended_responder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"

namespace juv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class UnattendedResponderTest : public ::testing::Test {
 protected:
  std::vector<std::string> log_;
  UnattendedResponder responder_{[this](std::string_view m) { log_.emplace_back(m); }};
  ResponderScope scope_{responder_};
};

TEST_F(UnattendedResponderTest, TakesEachDefaultAndLogsEveryMessage) {
  EXPECT_EQ(MELDUNG({.lines = {"Konflikt SatzSperre(RKUND)!", "Nochmal?"},
                     .buttons = {{10, "~Weiter"}, {27, "~Abbruch"}},
                     .title = " Sperre "}),
            10);
  EXPECT_EQ(MELDUNG({.lines = {"Fertig."}}), 13);
  MsgBox("Engine DBFNTX nicht geladen", "Fehler");
  EXPECT_EQ(InputBox({.lines = {"Jahr:"}, .initial = "2026"}), "2026");
  EXPECT_EQ(FileDialog({.title = "Importdatei"}), std::nullopt);
  SetMeldeZeile("nur Fortschritt");
  Progress({.line1 = "Lese..."});

  EXPECT_THAT(log_, ElementsAre("MELDUNG: [Sperre] Konflikt SatzSperre(RKUND)! / Nochmal? -> 10",
                                "MELDUNG: [JUV Meldung] Fertig. -> 13",
                                "MELDUNG: [Fehler] Engine DBFNTX nicht geladen",
                                "EINGABE: Jahr: -> \"2026\"",
                                "DATEIAUSWAHL: [Importdatei] -> abgebrochen"));
}

// A box whose lines its caller has put into the error log already would
// reach the log and standard error twice; its answer stays the default.
TEST_F(UnattendedResponderTest, LeavesOutABoxLoggedByItsCaller) {
  EXPECT_EQ(MELDUNG({.lines = {"Datei: TRECOD nicht vorhanden!"}, .logged = true}), 13);
  EXPECT_EQ(
      MELDUNG({.lines = {"Nochmal?"}, .buttons = {{10, "~Ja"}, {27, "~Nein"}}, .logged = true}),
      10);
  EXPECT_EQ(
      MELDUNG({.lines = {"Nochmal?"}, .buttons = {{10, "~Ja"}, {27, "~Nein"}}, .logged = true}),
      27);  // the retry loop is still broken
  EXPECT_EQ(MELDUNG({.lines = {"Fertig."}}), 13);
  EXPECT_THAT(log_, ElementsAre("MELDUNG: [JUV Meldung] Fertig. -> 13"));
}

TEST_F(UnattendedResponderTest, NeverLogsAMaskedEntry) {
  EXPECT_EQ(InputBox({.lines = {"Passwort:"}, .initial = "vorbelegt", .masked = true}),
            "vorbelegt");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], Not(HasSubstr("vorbelegt")));
}

TEST_F(UnattendedResponderTest, AnswersFromWorkerThreadsWithoutWaiting) {
  std::vector<int> answers(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&answers, i] {
      answers[i] = MELDUNG({.lines = {"Thread " + std::to_string(i)}, .buttons = {{27, "~Nein"}}});
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_THAT(answers, ElementsAre(27, 27, 27, 27));
  EXPECT_EQ(log_.size(), 4u);
}

// A sink that cannot write says so in a box, as the error log does: that
// box, of whatever kind, must not wait for the sink it came from. Its line
// goes to the fallback, it takes its default, and the next message is
// logged again.
TEST(UnattendedSinkBoxTest, BoxesTheSinkShowsGoToTheFallback) {
  struct Case {
    const char* name;
    std::function<void()> box;
    const char* fallback;
    const char* again = nullptr;  // the second time, when it differs
  };
  const Case kCases[] = {
      {"MELDUNG", [] { EXPECT_EQ(MELDUNG({.lines = {"Fehler Open"}}), 13); },
       "MELDUNG: [JUV Meldung] Fehler Open -> 13"},
      // Asked again right after itself: the retry loop gets its cancel key.
      {"question",
       [] { (void)MELDUNG({.lines = {"Nochmal?"}, .buttons = {{10, "~Ja"}, {27, "~Nein"}}}); },
       "MELDUNG: [JUV Meldung] Nochmal? -> 10", "MELDUNG: [JUV Meldung] Nochmal? -> 27"},
      {"MsgBox", [] { MsgBox("Fehler Open _JUV_Error_Log.TXT", ""); },
       "MELDUNG: Fehler Open _JUV_Error_Log.TXT"},
      {"input box", [] { EXPECT_EQ(InputBox({.lines = {"Pfad:"}, .initial = "X"}), "X"); },
       "EINGABE: Pfad: -> \"X\""},
      {"JUV_CD_INPUT",
       [] {
         const CdInputAnswer answer =
             CurrentResponder().CdInput({.lines = {"Datum:"}, .xInputVar = plat::Value("1")});
         EXPECT_EQ(answer.key, 0);
       },
       "EINGABE: Datum: -> \"1\""},
      {"file dialog", [] { EXPECT_EQ(FileDialog({.title = "Datei"}), std::nullopt); },
       "DATEIAUSWAHL: [Datei] -> abgebrochen"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> logged;
    std::vector<std::string> fallback;
    bool in_sink = false;
    UnattendedResponder responder(
        [&](std::string_view message) {
          logged.emplace_back(message);
          if (in_sink) return;
          in_sink = true;
          c.box();
          in_sink = false;
        },
        {}, [&](std::string_view message) { fallback.emplace_back(message); });
    ResponderScope scope(responder);
    MsgBox("erste", "");
    MsgBox("zweite", "");
    EXPECT_THAT(logged, ElementsAre("MELDUNG: erste", "MELDUNG: zweite"));
    EXPECT_THAT(fallback, ElementsAre(c.fallback, c.again ? c.again : c.fallback));
  }
}

TEST(UnattendedFileSinkTest, AppendsOneCrLfLinePerMessage) {
  char dir_template[] = "/tmp/juv_unattended_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir(dir_template);
  const std::string path = (dir / "_JUV_Error_Log.TXT").string();
  { std::ofstream(path, std::ios::binary) << "alt\r\n"; }
  UnattendedResponder responder(UnattendedResponder::AppendToFile(path));
  responder.MsgBox("Öffnen gescheitert", "");
  responder.MsgBox("zweite", "");
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(),
            "alt\r\nMELDUNG: \xD6"
            "ffnen gescheitert\r\nMELDUNG: zweite\r\n");
  std::filesystem::remove_all(dir);
}

// The updater's log lies in the workstation home, where a second name of
// another file or a FIFO may stand: neither is written, nothing blocks.
TEST(UnattendedFileSinkTest, LeavesSecondNamesAndFifosAlone) {
  char dir_template[] = "/tmp/juv_unattended_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir(dir_template);
  const std::filesystem::path other = dir / "other.txt";
  { std::ofstream(other, std::ios::binary) << "fremd"; }
  const std::filesystem::path linked = dir / "linked.TXT";
  std::filesystem::create_hard_link(other, linked);
  const std::filesystem::path fifo = dir / "fifo.TXT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  for (const std::filesystem::path& path : {linked, fifo}) {
    UnattendedResponder responder(UnattendedResponder::AppendToFile(path.string()));
    responder.MsgBox("Zeile", "");
  }
  std::ifstream in(other, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "fremd");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace juv
