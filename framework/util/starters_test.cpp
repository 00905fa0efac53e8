#include "framework/util/starters.h"

#include <gtest/gtest.h>

#include "framework/util/file_test_fixture.h"
#include "framework/util/sound.h"
#include "platform/os/os_status.h"
#include "platform/os/process.h"

namespace juv {
namespace {

using Lines = std::vector<std::string>;

// Records what would be handed to xdg-open instead of starting it.
class StartersTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    previous_ = plat::os::SetDesktopOpener([this](const std::string& target) {
      opened_.push_back(target);
      return desktop_fails_ ? plat::os::OsStatus::Error(plat::os::kFileNotFound, "no handler")
                            : plat::os::OsStatus::Ok();
    });
  }
  void TearDown() override {
    plat::os::SetDesktopOpener(previous_);
    FileTest::TearDown();
  }

  Lines opened_;
  bool desktop_fails_ = false;

 private:
  plat::os::DesktopOpener previous_;
};

TEST_F(StartersTest, OpenShellHandsOverFilesAndKnownAddressesOnly) {
  const std::filesystem::path report = Put("C/TEMP/BERICHT.TXT", "x");
  std::filesystem::create_directories(root_ / "C/TEMP/ORDNER");
  struct Case {
    const char* target;
    bool opened;
    const char* named;   // the second line when it fails: the address, or the file on disk
    const char* reason;  // the last line when it fails
  };
  const std::string on_disk = (root_ / "C/TEMP").string();
  const std::string missing = "Datei: " + on_disk + "/FEHLT.TXT";
  const std::string folder = "Datei: " + on_disk + "/ORDNER";
  const Case cases[] = {
      {R"(  C:\TEMP\BERICHT.TXT  )", true, "", ""},
      {"https://www.example.org/a b", true, "", ""},
      {"MAILTO:info@example.org", true, "", ""},
      {"tel:+4930123", true, "", ""},
      {R"(C:\TEMP\FEHLT.TXT)", false, missing.c_str(), "Die Datei ist nicht vorhanden."},
      {R"(C:\TEMP\ORDNER)", false, folder.c_str(), "Ein Ordner wird nicht geöffnet."},
      {"file:///etc/passwd", false, "Adresse: file:///etc/passwd",
       "Diese Adresse wird nicht an den Desktop übergeben."},
      {"javascript:alert(1)", false, "Adresse: javascript:alert(1)",
       "Diese Adresse wird nicht an den Desktop übergeben."},
      {"--help", false, "Adresse: --help", "Diese Adresse wird nicht an den Desktop übergeben."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    opened_.clear();
    if (!c.opened) responder_.AnswerKey(13);
    EXPECT_EQ(JUV_OPENSHELL(c.target), c.opened);
    EXPECT_EQ(opened_.size(), c.opened ? 1u : 0u);
    if (!c.opened) {
      // The desktop's opener and the file as it is on disk, no Windows call.
      EXPECT_EQ(responder_.shown().back().lines,
                (Lines{"Fehler JUV_OpenShell: Öffnen mit dem Desktop (xdg-open)", c.named,
                       c.reason}));
      EXPECT_EQ(responder_.shown().back().picture, 2027);
    }
  }
  // A file the desktop has no program for.
  desktop_fails_ = true;
  responder_.AnswerKey(13);
  EXPECT_FALSE(JUV_OPENSHELL(R"(C:\TEMP\BERICHT.TXT)"));
  EXPECT_EQ(responder_.shown().back().lines,
            (Lines{"Fehler JUV_OpenShell: Öffnen mit dem Desktop (xdg-open)",
                   "Datei: " + report.string(),
                   "Das Programm des Desktops (xdg-open) konnte die Datei nicht öffnen."}));
  desktop_fails_ = false;
  // The file goes over as its host path; no message when switched off.
  opened_.clear();
  EXPECT_TRUE(JUV_OPENSHELL(R"(c:\temp\bericht.txt)"));
  EXPECT_EQ(opened_, Lines{report.string()});
  const size_t boxes = responder_.shown().size();
  EXPECT_FALSE(JUV_OPENSHELL(R"(C:\TEMP\FEHLT.TXT)", false));
  EXPECT_EQ(responder_.shown().size(), boxes);
}

TEST_F(StartersTest, WebAddressesAreCompleted) {
  struct Case {
    const char* typed;
    const char* opened;
  };
  const Case cases[] = {
      {"www.juv.de", "http://www.juv.de"},
      {" juv.de ", "http://www.juv.de"},
      {"http://juv.de", "http://www.juv.de"},
      {"HTTP://WWW.juv.de", "HTTP://WWW.juv.de"},
      {"https://juv.de", "https://juv.de"},
      {"http://www2.juv.de", "http://www2.juv.de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    opened_.clear();
    EXPECT_TRUE(JUV_STARTINTERNET(c.typed));
    EXPECT_EQ(opened_, Lines{c.opened});
  }
  EXPECT_EQ(CompleteWebAddress("ftp://juv.de"), "ftp://juv.de");

  desktop_fails_ = true;
  responder_.AnswerKey(13);
  EXPECT_FALSE(JUV_STARTINTERNET("juv.de"));
  EXPECT_EQ(responder_.shown().back().lines,
            (Lines{"Fehler Internetaufruf: Öffnen mit dem Desktop (xdg-open)",
                   "Aufgerufene Adresse: ", "http://www.juv.de",
                   "Das Programm des Desktops (xdg-open) konnte die Adresse nicht öffnen."}));
}

TEST_F(StartersTest, MailAddressCarriesTheTextsPercentEncoded) {
  struct Case {
    const char* name;
    std::string recipient, copy, subject, body;
    std::string address;
  };
  const Case cases[] = {
      {"nothing", "", "", "", "", "mailto:"},
      {"recipient, subject and body", " info@juv.de ", "", "Frage", "Hallo",
       "mailto:info@juv.de?Subject=%20Frage&Body=%20Hallo"},
      {"recipient and body", "info@juv.de", "", "", "Hallo", "mailto:info@juv.de?Body=%20Hallo"},
      {"copy first", "a@juv.de", "b@juv.de", "x", "", "mailto:a@juv.de?CC=%20b%40juv.de&Subject=%20x"},
      {"quotes, umlauts, line breaks, ampersands", "a@juv.de", "", "\"Größe\" & mehr",
       "Zeile \"1\"\r\nZeile 2&x=y",
       "mailto:a@juv.de?Subject=%20%27Gr%C3%B6%C3%9Fe%27%20%26%20mehr"
       "&Body=%20Zeile%20%221%22%0D%0AZeile%202%26x%3Dy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened_.clear();
    EXPECT_TRUE(JUV_SENDEMAIL(c.recipient, c.copy, c.subject, c.body));
    EXPECT_EQ(opened_, Lines{c.address});
  }
  desktop_fails_ = true;
  responder_.AnswerKey(13);
  EXPECT_FALSE(JUV_SENDEMAIL("a@juv.de"));
  EXPECT_EQ(responder_.shown().back().lines,
            (Lines{"Fehler Sende eMail: Öffnen mit dem Desktop (xdg-open)",
                   "Das Programm des Desktops (xdg-open) konnte die Adresse nicht öffnen."}));
}

TEST_F(StartersTest, TelephoneFollowsTheCustomerKey) {
  struct Case {
    std::optional<std::string> customer;
    const char* number;
    Lines opened;
  };
  const Case cases[] = {
      {std::nullopt, "+49 30 123-45", {"tel:+49%2030%20123-45"}},
      {"ANDERE", "030 12345", {"tel:030%2012345"}},
      {"QUISTAR/ZIVO", " +49 30 123-45 ", {"tel:00493012345"}},
      {"QUISTAR/ZIVO Berlin", "+49 (30) 1", {"tel:0049(30)1"}},  // the key only has to begin so
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    opened_.clear();
    oMainWindow().cJUV_Kunde = c.customer;
    EXPECT_TRUE(JUV_TELEFONANRUF(c.number));
    EXPECT_EQ(opened_, c.opened);
  }
  oMainWindow().cJUV_Kunde = "BRELVAN";
  opened_.clear();
  responder_.AnswerCancel();
  EXPECT_TRUE(JUV_TELEFONANRUF("030 12345"));
  EXPECT_TRUE(opened_.empty());
  const auto shown = responder_.shown().back();
  EXPECT_EQ(shown.kind, BoxKind::kCdInput);
  EXPECT_EQ(shown.title, "[Brelvan: Anruf via Telefon-Software]");
}

TEST(SoundTest, SequencesAreRecordedNotPlayed) {
  std::vector<Tone> played;
  TonePlayer previous = SetTonePlayer([&](const Tone& t) { played.push_back(t); });
  JUV_SOUND(1);
  EXPECT_EQ(played, (std::vector<Tone>{{400, 0}, {600, 0}}));

  played.clear();
  JUV_SOUND(99);
  EXPECT_EQ(played, (std::vector<Tone>{{261.7, 12}, {261.7, 9}, {261.7, 3}, {261.7, 12},
                                       {311.1, 12}, {277.2, 3}, {277.2, 9}, {261.7, 3},
                                       {261.7, 9}, {246.9, 3}, {261.7, 9}}));

  played.clear();
  JUV_SOUND();
  ASSERT_EQ(played.size(), 21u);
  EXPECT_EQ(played[0], (Tone{100, 0}));
  EXPECT_EQ(played[3], (Tone{400, 0}));
  EXPECT_EQ(played[13], (Tone{200, 0}));
  EXPECT_EQ(played[17], (Tone{1200, 0}));
  EXPECT_EQ(SoundSequence(2), played);
  SetTonePlayer(previous);
}

}  // namespace
}  // namespace juv
