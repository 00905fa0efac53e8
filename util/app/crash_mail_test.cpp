#include "util/app/crash_mail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/base/meldung.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/os/process.h"
#include "util/app/auto_start.h"
#include "util/app/crash_test_fixture.h"

namespace juv {
namespace {

std::string DecodeBase64(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const int d = digit(c);
    if (d < 0) continue;  // line ends and padding
    buffer = (buffer << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

// The decoded body of the MIME part whose headers name `file_name`.
std::optional<std::string> Attachment(const std::string& data, const std::string& file_name) {
  const size_t header = data.find("filename=\"" + file_name + "\"");
  if (header == std::string::npos) return std::nullopt;
  const size_t body = data.find("\r\n\r\n", header);
  const size_t end = data.find("\r\n--", body);
  if (body == std::string::npos || end == std::string::npos) return std::nullopt;
  return DecodeBase64(data.substr(body + 4, end - body - 4));
}

const char* const kLog =
    "\r\n------\r\nERROR LOG of \"F:\\PROGS\\JUV_UTIL\" Date: 15.03.2024 10:15:42\r\n"
    "Called from OEFFNEN(345)\r\n";

class CrashMailTest : public CrashTest {
 protected:
  void SetUp() override {
    CrashTest::SetUp();
    Put("config/tonvera/secrets.ini",
        "FehlerMail_Konto=crash@tonvera.test\nFehlerMail_Passwort=s3cret\n");
    ::chmod((root_ / "config" / "tonvera" / "secrets.ini").c_str(), 0600);
    Configure(smtp_.port(), "127.0.0.1:" + std::to_string(check_.port()));
    previous_opener_ = plat::os::SetDesktopOpener([this](const std::string& target) {
      opened_.push_back(target);
      return plat::os::OsStatus::Ok();
    });
  }

  void TearDown() override {
    plat::os::SetDesktopOpener(std::move(previous_opener_));
    SetCrashMailHooks({});
    CrashTest::TearDown();
  }

  void Configure(int smtp_port, const std::string& check_host) {
    PublicVars().aParameter = {
        {"CFEHLERMAIL_SERVER", plat::Value("127.0.0.1")},
        {"NFEHLERMAIL_PORT", plat::Value(smtp_port)},
        {"CFEHLERMAIL_EMPFAENGER", plat::Value("service@tonvera.test")},
        {"CFEHLERMAIL_PRUEFHOST", plat::Value(check_host)},
    };
  }

  // A crash log left by the last run, last changed at 10:15:42 on 15 March 2024.
  void LeaveCrashLog(const std::string& name = "QPPERROR.LOG", const std::string& bytes = kLog) {
    Put("C/Tonvera/" + name, bytes);
    ASSERT_TRUE(plat::os::SetFileTime(R"(C:\Tonvera\)" + name,
                                      {plat::Date::FromYmd(2024, 3, 15), 10, 15, 42, 0})
                    .ok());
  }

  // Found regardless of case: the error log may have made "ALLGEM\PROT" first.
  std::filesystem::path Archived() {
    return plat::os::HostPath(R"(F:\Allgem\Prot\QPPERROR\QPPERROR_RUZIROREV_20240315_101542.LOG)");
  }

  // The lines of every MELDUNG shown, box by box: first line only.
  std::vector<std::string> FirstLines() {
    std::vector<std::string> out;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (!s.lines.empty()) out.push_back(s.lines.front());
    }
    return out;
  }

  LoopbackServer smtp_{LoopbackServer::Kind::kSmtp};
  LoopbackServer check_{LoopbackServer::Kind::kHttp};
  plat::os::DesktopOpener previous_opener_;
  std::vector<std::string> opened_;
};

TEST_F(CrashMailTest, YesMailsTheLogThenArchivesIt) {
  LeaveCrashLog();
  responder_.AnswerKey(kKeyReturn);  // "~Ja"
  responder_.AnswerKey(kKeyReturn);  // "Fehlerprotokoll gesendet!"
  AutoStart();

  const std::vector<TestResponder::Shown> shown = responder_.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, kCrashMailTitle);
  EXPECT_EQ(shown[0].lines.back(), "Darf das Protokoll gesendet werden?");
  EXPECT_EQ(shown[1].lines, std::vector<std::string>{"Fehlerprotokoll gesendet!"});
  EXPECT_EQ(shown[1].picture, kPictureInfo);

  EXPECT_EQ(check_.commands(), std::vector<std::string>{"GET /robots.txt HTTP/1.0"});
  const std::vector<std::string> commands = smtp_.commands();
  auto has = [&](const std::string& c) {
    return std::find(commands.begin(), commands.end(), c) != commands.end();
  };
  EXPECT_TRUE(has("MAIL FROM:<crash@tonvera.test>"));
  EXPECT_TRUE(has("RCPT TO:<service@tonvera.test>"));
  bool authenticated = false;
  for (const std::string& c : commands) {
    if (c.rfind("AUTH PLAIN ", 0) == 0) {
      authenticated = DecodeBase64(c.substr(11)) == std::string("\0crash@tonvera.test\0s3cret", 26);
    }
  }
  EXPECT_TRUE(authenticated);

  const std::string data = smtp_.data();
  EXPECT_NE(data.find("Subject: Fehlerprotokoll \r\n"), std::string::npos) << data;
  EXPECT_NE(data.find("Date: "), std::string::npos);
  EXPECT_NE(data.find("Fehlerprotokoll automatisch versendet von: JUV_UTIL"), std::string::npos);
  EXPECT_EQ(Attachment(data, "QPPERROR.LOG"), std::string(kLog));

  EXPECT_EQ(Read(Archived()), std::string(kLog));
  EXPECT_FALSE(std::filesystem::exists(root_ / "C" / "Tonvera" / "QPPERROR.LOG"));
}

TEST_F(CrashMailTest, FailedSendIsReportedAndTheLogStillArchived) {
  struct Case {
    const char* name;
    bool smtp_reachable;
    bool check_reachable;
    std::vector<std::string> messages;  // first lines after the question
  };
  const Case cases[] = {
      {"mail server unreachable", false, true, {"Fehler beim Senden des Fehlerprotokolls!"}},
      {"internet check fails",
       true,
       false,
       {"Internetverbindung (4) konnte nicht hergestellt werden!",
        "Fehler beim Senden des Fehlerprotokolls!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Configure(c.smtp_reachable ? smtp_.port() : LoopbackServer::ClosedPort(),
              "127.0.0.1:" + std::to_string(c.check_reachable ? check_.port()
                                                              : LoopbackServer::ClosedPort()));
    std::filesystem::remove(Archived());
    LeaveCrashLog();
    const size_t before = responder_.shown().size();
    for (size_t i = 0; i <= c.messages.size(); ++i) responder_.AnswerKey(kKeyReturn);
    AutoStart();
    std::vector<std::string> lines = FirstLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before) + 1);
    EXPECT_EQ(lines, c.messages);
    EXPECT_EQ(Read(Archived()), std::string(kLog));
  }
  EXPECT_TRUE(smtp_.data().empty());
  const std::optional<std::string> error_log =
      Read(plat::os::HostPath(R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)"));
  ASSERT_TRUE(error_log.has_value());
  EXPECT_NE(error_log->find("Mailversand gescheitert: "), std::string::npos);
  EXPECT_EQ(error_log->find("s3cret"), std::string::npos);
}

TEST_F(CrashMailTest, NoSendsNothingAndArchives) {
  LeaveCrashLog();
  responder_.AnswerKey(kKeyEsc);
  AutoStart();
  EXPECT_TRUE(check_.commands().empty());
  EXPECT_TRUE(smtp_.commands().empty());
  EXPECT_EQ(Read(Archived()), std::string(kLog));
  EXPECT_FALSE(std::filesystem::exists(root_ / "C" / "Tonvera" / "QPPERROR.LOG"));
}

TEST_F(CrashMailTest, NumberedLogIsLeftAlone) {
  LeaveCrashLog("QPPERROR.001");
  AutoStart();
  EXPECT_TRUE(responder_.shown().empty());
  EXPECT_EQ(Read(root_ / "C" / "Tonvera" / "QPPERROR.001"), std::string(kLog));
  EXPECT_FALSE(std::filesystem::exists(Archived().parent_path()));
}

TEST_F(CrashMailTest, LogOfAFailedMailingAsksWithNoFirst) {
  LeaveCrashLog("QPPERROR.LOG",
                std::string(kLog) + "Called from JUVDialog:Sende_JUV_Mail(310)\r\n");
  responder_.AnswerKey(kKeyEsc);
  AutoStart();
  const TestResponder::Shown question = responder_.shown().front();
  EXPECT_EQ(question.title, " Mailversand Fehler!");
  ASSERT_EQ(question.buttons.size(), 2u);
  EXPECT_EQ(question.buttons[0], (MessageButton{kKeyEsc, "~Nein"}));
  EXPECT_TRUE(smtp_.commands().empty());
  EXPECT_TRUE(std::filesystem::exists(Archived()));
}

TEST_F(CrashMailTest, ViewedAndEditedTextIsWhatGoesOut) {
  LeaveCrashLog();
  std::string viewed;
  SetCrashMailHooks({.memo_show = [&](const CrashMailMemoArgs& args) -> std::optional<std::string> {
    viewed = args.text;
    return std::string("Bitte ansehen: Fehler beim Öffnen\r\n");
  }});
  responder_.AnswerKey(kButtonAnsehen);
  responder_.AnswerKey(kKeyReturn);
  responder_.AnswerKey(kKeyReturn);  // "Fehlerprotokoll gesendet!"
  AutoStart();
  EXPECT_EQ(viewed.rfind("Fehlerprotokoll automatisch versendet von: JUV_UTIL\r\n", 0), 0u);
  const std::string data = smtp_.data();
  EXPECT_NE(data.find("Bitte ansehen: Fehler beim =C3=96ffnen"), std::string::npos) << data;
  EXPECT_EQ(Attachment(data, "QPPERROR.LOG"), std::string(kLog));
}

TEST_F(CrashMailTest, CustomersWhoMailByHandGetClipboardAndMailProgram) {
  oMainWindow().cJUV_Kunde = "TONVERA_KELDA";
  LeaveCrashLog();
  std::string clipboard;
  SetCrashMailHooks({.clipboard = [&](std::string_view text) { clipboard = text; }});
  responder_.AnswerKey(kKeyReturn);
  AutoStart();
  EXPECT_EQ(clipboard.rfind("Betreff: Fehlerprotokoll TONVERA_KELDA-Zidodod\r\n\r\n"
                            "Fehlerprotokoll automatisch versendet von: JUV_UTIL",
                            0),
            0u);
  EXPECT_EQ(opened_, std::vector<std::string>{"mailto:service@tonvera.test"});
  EXPECT_TRUE(smtp_.commands().empty());
  EXPECT_TRUE(std::filesystem::exists(Archived()));
}

TEST_F(CrashMailTest, HeaderValuesStayOnOneLine) {
  CrashMailSettings settings = LoadCrashMailSettings();
  EXPECT_TRUE(Sende_JUV_Mail(settings, "Absturz\r\nBcc: evil@example.test", "Text", {}));
  const std::string data = smtp_.data();
  EXPECT_NE(data.find("Subject: Absturz  Bcc: evil@example.test\r\n"), std::string::npos) << data;
  EXPECT_EQ(data.find("\r\nBcc:"), std::string::npos);

  EXPECT_TRUE(Sende_JUV_Mail(settings, "Fehler beim Öffnen", "Text", {}));
  EXPECT_NE(smtp_.data().find("Subject: =?UTF-8?B?RmVobGVyIGJlaW0gw5ZmZm5lbg==?=\r\n"),
            std::string::npos);

  // A recipient that would add a header or a command is refused before anything is sent.
  const size_t commands = smtp_.commands().size();
  EXPECT_FALSE(Sende_JUV_Mail(settings, "x", "y", {}, "a@b.test\r\nRCPT TO:<c@d.test>"));
  EXPECT_EQ(smtp_.commands().size(), commands);
}

TEST(CrashMailContentTest, SubjectLinesAndManualMailing) {
  struct Case {
    const char* name;
    std::optional<std::string> customer;
    std::optional<std::string> publisher;
    const char* subject;
    std::vector<std::string> extra_lines;  // after the PORT_ID line
    bool manual;
  };
  const Case cases[] = {
      {"no customer key", std::nullopt, std::nullopt, "Fehlerprotokoll ", {}, false},
      {"customer", "ZORQUIST", std::nullopt, "Fehlerprotokoll ZORQUIST-Zidodod",
       {"Version-ID       : ZORQUIST"}, true},
      {"other customer", "BRELVAN", std::nullopt, "Fehlerprotokoll BRELVAN-Zidodod",
       {"Version-ID       : BRELVAN"}, false},
      {"empty customer key", "", std::nullopt, "Fehlerprotokoll -Zidodod",
       {"Version-ID       : "}, false},
      {"own publisher found", "TONVERA_UXA", "Verlag Nord", "Fehlerprotokoll UXA - Verlag Nord",
       {"Version-ID       : TONVERA_UXA", "uxa-Version      : 4.2",
        "Verlag           : Verlag Nord"},
       true},
      {"own publisher missing", "TONVERA_UXA2", std::nullopt,
       "Fehlerprotokoll TONVERA_UXA2-Zidodod",
       {"Version-ID       : TONVERA_UXA2", "uxa-Version      : 4.2"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CrashMailIdentity identity{.program = "JUV_UTIL",
                                     .windows_user = "Ruzi Rorev",
                                     .user_name = "Zidodod",
                                     .port_id = "WS07",
                                     .customer = c.customer,
                                     .version = "4.2",
                                     .publisher_name = c.publisher};
    const CrashMail mail = BuildCrashMail({"", "Called from MAIN(12)"}, identity);
    EXPECT_EQ(mail.subject, c.subject);
    EXPECT_EQ(mail.manual, c.manual);
    EXPECT_FALSE(mail.mail_failure);
    std::string expected =
        "Fehlerprotokoll automatisch versendet von: JUV_UTIL\r\n"
        "Windows Username : Ruzi Rorev\r\n"
        "Tonvera Username: Zidodod\r\n"
        "Tonvera PORT_ID : WS07\r\n";
    for (const std::string& line : c.extra_lines) expected += line + "\r\n";
    expected += std::string(60, '-') + "\r\n\r\nCalled from MAIN(12)";
    EXPECT_EQ(mail.text, expected);
  }
}

TEST(CrashMailContentTest, ArchiveNameUnderTheDataRoot) {
  PublicVarsScope scope;
  PublicVars().Tonvera = "/srv/tonvera";
  EXPECT_EQ(CrashLogArchivePath(R"(C:\Tonvera\QPPERROR.LOG)", "Ruzi Rorev", "20240315", "101542"),
            R"(/srv/tonvera\Allgem\Prot\QPPERROR\QPPERROR_RUZIROREV_20240315_101542.LOG)");
}

}  // namespace
}  // namespace juv
