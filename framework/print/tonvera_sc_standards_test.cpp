#include "framework/print/tonvera_sc_standards.h"

#include <gtest/gtest.h>

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "framework/util/file_test_fixture.h"
#include "platform/office/zip_archive.h"
#include "platform/gui/events.h"
#include "platform/gui/runtime.h"
#include "platform/os/os_status.h"
#include "platform/os/process.h"

namespace juv {
namespace {

using plat::Value;
using plat::ValueArray;

class HyperlinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gui::EnsureApplication();
    ASSERT_TRUE(plat::gui::SetClipboardText("vorher"));
    previous_opener_ = plat::os::SetDesktopOpener([this](const std::string& target) {
      opened_.push_back(target);
      return plat::os::OsStatus::Ok();
    });
    oMainWindow().cHtmlLinkRegParam = "tonvera://open";
  }
  void TearDown() override {
    plat::os::SetDesktopOpener(previous_opener_);
  }

  MainWindowConfigScope config_;
  PublicVarsScope publics_;
  TestResponder responder_;
  ResponderScope scope_{responder_};
  Tonvera_SC_Standards standards_;
  static std::string Clipboard() { return plat::gui::ClipboardText().value_or(""); }
  std::vector<std::string> opened_;
  plat::os::DesktopOpener previous_opener_;
};

TEST_F(HyperlinkTest, BuildsTheLinkFromTemplateAndParameters) {
  const std::string link = standards_.Create_JUV_Hyperlink(
      "DUMMY", ValueArray{"A", "B", Value(), "C"}, "Vertrag 4711");
  EXPECT_EQ(link, "Vertrag 4711: tonvera://open:A_X_B_X__X_C");
  EXPECT_TRUE(responder_.shown().empty());
  EXPECT_EQ(Clipboard(), "vorher");
  EXPECT_TRUE(opened_.empty());
}

TEST_F(HyperlinkTest, ClipboardAndMailCarryTheLink) {
  const std::string link =
      standards_.Create_JUV_Hyperlink("CLIPBOARD", ValueArray{"K1"}, "Konto");
  EXPECT_EQ(link, "Konto: tonvera://open:K1");
  EXPECT_EQ(Clipboard(), link);

  struct Case {
    const char* name;
    Value subject;
    const char* subject_in_address;
  };
  const Case cases[] = {
      {"no subject", Value(), "Subject=%20Tonvera-Link"},
      {"empty subject", "", "Subject=%20Tonvera-Link"},
      {"own subject", "Bitte ansehen", "Subject=%20Bitte%20ansehen"},
      {"a number is no subject", 5, "Subject=%20Tonvera-Link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened_.clear();
    (void)standards_.Create_JUV_Hyperlink("MAIL", ValueArray{"K1"}, "Konto", c.subject);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].rfind("mailto:", 0), 0u) << opened_[0];
    EXPECT_NE(opened_[0].find(c.subject_in_address), std::string::npos) << opened_[0];
    EXPECT_NE(opened_[0].find("tonvera%3A%2F%2Fopen%3AK1"), std::string::npos) << opened_[0];
  }
}

TEST_F(HyperlinkTest, FailuresStopInTheirOrder) {
  struct Case {
    const char* name;
    bool configured;
    Value action;
    Value parameters;
    Value text;
    std::string result;
    std::vector<std::string> lines;
  };
  const ValueArray ok_params{"A"};
  const Case cases[] = {
      {"no configured link", false, "DUMMY", ok_params, "T", "Fehler #1 (Create_JUV_Hyperlink)",
       {"Fehler: oMainWindow-Membervar fehlt: cHtmlLinkRegParam"}},
      {"parameters not an array", true, "DUMMY", "A", "T", "Fehler #2 (Create_JUV_Hyperlink)",
       {"Fehler: ::Create_Hyperlink Aufruf mit ungültigen Parametern!"}},
      {"link text not a text", true, "DUMMY", ok_params, 3, "Fehler #2 (Create_JUV_Hyperlink)",
       {"Fehler: ::Create_Hyperlink Aufruf mit ungültigen Parametern!"}},
      {"empty action", true, "", ok_params, "T", "Fehler #3 (Create_JUV_Hyperlink)",
       {"Fehler: ::Create_Hyperlink Aufruf mit ungültigem Action-Parameter!"}},
      {"unknown action", true, "PRINT", ok_params, "T", "Fehler #3 (Create_JUV_Hyperlink)",
       {"Fehler: ::Create_Hyperlink Aufruf mit ungültigem Action-Parameter!"}},
      {"action not a text", true, 1, ok_params, "T", "Fehler #3 (Create_JUV_Hyperlink)",
       {"Fehler: ::Create_Hyperlink Aufruf mit ungültigem Action-Parameter!"}},
      {"a number as fifth parameter", true, "DUMMY", ValueArray{"A", "B", "C", "D", 7}, "T",
       "Fehler #4 (Create_JUV_Hyperlink)",
       {"Fehler: ::Create_Hyperlink Aufruf mit ungültigem Link-Parameter!",
        "Parameter Nr.          5 nicht Typ Text/NIL!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestResponder responder;
    ResponderScope scope(responder);
    if (!c.configured) oMainWindow().cHtmlLinkRegParam.reset();
    responder.AnswerKey(kKeyReturn);
    EXPECT_EQ(standards_.Create_JUV_Hyperlink(c.action, c.parameters, c.text), c.result);
    EXPECT_EQ(responder.MessageLines(), c.lines);
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_EQ(responder.shown()[0].picture, kPictureError);
    oMainWindow().cHtmlLinkRegParam = "tonvera://open";
  }
  EXPECT_EQ(Clipboard(), "vorher");
}

TEST_F(HyperlinkTest, APartOfTheActionListOnlyReturnsTheLink) {
  EXPECT_EQ(standards_.Create_JUV_Hyperlink("CLIP", ValueArray{}, "T"), "T: tonvera://open:");
  EXPECT_EQ(Clipboard(), "vorher");
  EXPECT_TRUE(opened_.empty());
}

TEST(TonveraScStandardsTest, NothingToInstall) {
  Tonvera_SC_Standards standards;
  std::string failure = "vorher";
  EXPECT_TRUE(standards.JUV_7za_Installiert());
  EXPECT_TRUE(standards.JUV_Chilkat_Install(failure));
  EXPECT_EQ(failure, "vorher");
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

class ZipperTest : public FileTest {
 protected:
  std::vector<std::string> ThreeFiles() {
    Put("C/TEMP/PACK/EINS.TXT", "eins\r\n");
    Put("C/TEMP/PACK/ZWEI.DBF", std::string(5000, 'z'));
    Put("C/TEMP/PACK/DREI.LST", "drei");
    return {R"(C:\TEMP\PACK\EINS.TXT)", R"(C:\TEMP\PACK\ZWEI.DBF)", R"(C:\TEMP\PACK\DREI.LST)"};
  }
  int UnzipTest(const std::string& relative) {
    return std::system(("unzip -tq '" + (root_ / relative).string() + "' >/dev/null 2>&1").c_str());
  }

  Tonvera_SC_Standards standards_;
};

TEST_F(ZipperTest, PacksAndDeletesOnlyWhenAsked) {
  const std::vector<std::string> files = ThreeFiles();
  responder_.AnswerKey(kKeyReturn);
  EXPECT_TRUE(standards_.JUV_Zipper(files, R"(C:\TEMP\PAKET.ZIP)"));
  EXPECT_EQ(UnzipTest("C/TEMP/PAKET.ZIP"), 0);
  EXPECT_EQ(responder_.MessageLines()[1], "*** Daten Erfolgreich gepackt ***");
  EXPECT_EQ(responder_.shown().back().picture, kPictureInfo);
  EXPECT_TRUE(Exists("C/TEMP/PACK/EINS.TXT"));

  responder_.AnswerKey(kKeyReturn);
  EXPECT_TRUE(standards_.JUV_Zipper(files, R"(C:\TEMP\PAKET2.ZIP)", true));
  EXPECT_EQ(UnzipTest("C/TEMP/PAKET2.ZIP"), 0);
  for (const char* name : {"C/TEMP/PACK/EINS.TXT", "C/TEMP/PACK/ZWEI.DBF", "C/TEMP/PACK/DREI.LST"}) {
    EXPECT_FALSE(Exists(name)) << name;
  }
}

TEST_F(ZipperTest, AFileThatCannotBeReadStopsEverything) {
  std::vector<std::string> files = ThreeFiles();
  files.push_back(R"(C:\TEMP\PACK\FEHLT.TXT)");
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(standards_.JUV_Zipper(files, R"(C:\TEMP\PAKET.ZIP)", true));
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Fehler beim Packen: ");
  EXPECT_EQ(lines[1], "WARNUNG!");
  EXPECT_EQ(responder_.shown().back().picture, kPictureError);
  EXPECT_FALSE(Exists("C/TEMP/PAKET.ZIP"));
  EXPECT_TRUE(Exists("C/TEMP/PACK/EINS.TXT")) << "nothing deleted";
}

TEST_F(ZipperTest, TheSameNameTwiceIsRefused) {
  std::vector<std::string> files = ThreeFiles();
  Put("C/TEMP/ANDERS/EINS.TXT", "anders");
  files.push_back(R"(C:\TEMP\ANDERS\EINS.TXT)");
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(standards_.JUV_Zipper(files, R"(C:\TEMP\PAKET.ZIP)", true));
  EXPECT_EQ(responder_.MessageLines()[1], "Fehler im Pack-Kommando!");
  EXPECT_FALSE(Exists("C/TEMP/PAKET.ZIP"));
  EXPECT_TRUE(Exists("C/TEMP/PACK/EINS.TXT"));
}

TEST_F(ZipperTest, ExtendsAnExistingArchive) {
  const std::vector<std::string> files = ThreeFiles();
  responder_.AnswerKey(kKeyReturn);
  ASSERT_TRUE(standards_.JUV_Zipper({files[0]}, R"(C:\TEMP\PAKET.ZIP)"));
  responder_.AnswerKey(kKeyReturn);
  ASSERT_TRUE(standards_.JUV_Zipper({files[1], files[2]}, R"(C:\TEMP\PAKET.ZIP)", "ja"));
  auto reader = plat::office::ZipReader::Open(root_ / "C/TEMP/PAKET.ZIP");
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(reader->Names().size(), 3u);
  EXPECT_TRUE(Exists("C/TEMP/PACK/ZWEI.DBF")) << "a text is no delete flag";
}

}  // namespace
}  // namespace juv
