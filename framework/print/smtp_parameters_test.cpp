#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "platform/report/recording_engine.h"

namespace juv {
namespace {

using plat::report::RecordingEngine;
using Args = std::vector<std::string>;

class SmtpParameterTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    std::filesystem::create_directories(root_ / "C/Daten");
    std::ofstream(root_ / "C/Daten/Rechnung.pdf") << "%PDF-1.4";
    std::ofstream(root_ / "C/Daten/AGB.pdf") << "%PDF-1.4";
    LL_JUV_ALLVER_MODULEINIT();
    job_.hJob = 4;
  }
  void TearDown() override {
    LL_JUV_ALLVER_MODULEEXIT();
    TableAccessTest::TearDown();
  }

  static SmtpParameter Standard() {
    SmtpParameter p;
    p.cTo = " a@example.org, b@example.org ";
    p.cFrom = " verlag@example.org ";
    p.cLogonName = " konto ";
    p.cServer = " smtp.example.org ";
    p.cPort = " 587 ";
    p.cUser = " konto ";
    p.cPassword = plat::Secret("geheim-123");
    p.cSenderName = " Musikverlag ";
    p.cSubject = "Ihre Rechnung";
    p.cBody = "Guten Tag";
    p.lOhneDialog = true;
    return p;
  }
  // Key and value of every parameter set, in order.
  std::vector<Args> Parameters() const {
    std::vector<Args> set;
    for (const auto& call : engine_.CallsOf("LlXSetParameter")) {
      EXPECT_EQ(call.args[0], "4");
      EXPECT_EQ(call.args[1], "1");
      EXPECT_EQ(call.args[2], "");
      set.push_back({call.args[3], call.args[4]});
    }
    return set;
  }

  RecordingEngine engine_;
  ReportEngineScope scope_{&engine_};
  DruckStandard job_;
};

TEST_F(SmtpParameterTest, SetsEveryValueAndWritesItsTrace) {
  SmtpParameter p = Standard();
  p.lSecure1 = true;
  p.lSecure2 = true;
  p.aAnhaenge = Args{R"(C:\Daten\Rechnung.pdf)", R"(C:\Daten\Fehlt.pdf)"};
  EXPECT_EQ(job_.SET_SMTP_Parameter(p), 0);
  EXPECT_EQ(Parameters(), (std::vector<Args>{
                              {"Export.SendAsMail", "1"},
                              {"Export.Mail.To", "a@example.org; b@example.org"},
                              {"Export.Mail.From", "verlag@example.org"},
                              {"Export.Mail.Provider", "SMTP"},
                              {"Export.Mail.SMTP.LogonName", "konto"},
                              {"Export.Mail.SMTP.SecureConnection", "1"},
                              {"Export.Mail.SMTP.SecureConnection", "2"},
                              {"Export.Mail.SMTP.ServerAddress", "smtp.example.org"},
                              {"Export.Mail.SMTP.ServerPort", "587"},
                              {"Export.Mail.SMTP.ServerUser", "konto"},
                              {"Export.Mail.SMTP.ServerPassword", "***"},
                              {"Export.Mail.SMTP.POPBeforeSMTP", "0"},
                              {"Export.Mail.SMTP.SenderAddress", "verlag@example.org"},
                              {"Export.Mail.SMTP.SenderName", "Musikverlag"},
                              {"Export.Mail.Subject", "Ihre Rechnung"},
                              {"Export.Mail.Body", "Guten Tag"},
                              {"Export.Mail.ShowDialog", "0"},
                              {"Export.Mail.AttachmentList", R"(C:\\Daten\\Rechnung.pdf)"},
                          }));
  EXPECT_EQ(job_.aLLProtokollZeilen,
            (Args{"Mailexport erfolgreich eingeleitet LL_LLX_EXTENSIONTYPE_EXPORT/Export.SendAsMail",
                  "Mail.To: a@example.org; b@example.org Code: 0",
                  "Mail.From: verlag@example.org Code: 0",
                  R"(Zusätzlicher Anhang: C:\Daten\Rechnung.pdf)",
                  R"(Zusätzlicher Anhang nicht gefunden: C:\Daten\Fehlt.pdf)"}));
  for (const std::string& line : job_.aLLProtokollZeilen) {
    EXPECT_EQ(line.find("konto"), std::string::npos);
    EXPECT_EQ(line.find("geheim"), std::string::npos);
  }
}

TEST_F(SmtpParameterTest, Cases) {
  struct Case {
    const char* name;
    std::string from;
    std::string body;
    bool html;
    std::optional<Args> attachments;
    std::vector<std::pair<const char*, int>> answers;
    int result;
    Args expected_keys;  // keys that must (or, with "!", must not) be set
    Args log_lines;      // lines the trace must hold
  };
  const Case cases[] = {
      {"blank sender", "  ", "x", false, std::nullopt, {}, 0,
       {"!Export.Mail.From", "Export.Mail.SMTP.SenderAddress="}, {}},
      {"html in lower case", "a@b", "<html><body>Hallo</body></html>", false, std::nullopt, {}, 0,
       {"Export.Mail.Body:text/html=<html><body>Hallo</body></html>"},
       {"Automatische Erkennung HTML-Mailtext: Export.Mail.Body:text/html"}},
      {"html said by the caller", "a@b", "<HTML>x", true, std::nullopt, {}, 0,
       {"Export.Mail.Body:text/html=<HTML>x"}, {}},
      {"two attachments, doubled paths stay", "a@b", "x", false,
       Args{R"(C:\\Daten\\Rechnung.pdf)", R"(C:\Daten\AGB.pdf)"}, {}, 0,
       {"Export.Mail.AttachmentList=C:\\\\Daten\\\\Rechnung.pdf\tC:\\\\Daten\\\\AGB.pdf"}, {}},
      {"only missing attachments", "a@b", "x", false, Args{R"(C:\Daten\Fehlt.pdf)"}, {}, 0,
       {"!Export.Mail.AttachmentList"}, {}},
      {"failed switch-on is the result, the rest still set", "a@b", "x", false, std::nullopt,
       {{"LlXSetParameter", -14}}, -14, {"Export.Mail.ShowDialog=0"},
       {"Fehlercode LL_LLX_EXTENSIONTYPE_EXPORT/Export.SendAsMail: -14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEngine engine;
    ReportEngineScope scope(&engine);
    LL_JUV_ALLVER_MODULEINIT();
    for (const auto& [op, answer] : c.answers) engine.Answer(op, answer);
    DruckStandard job;
    job.hJob = 1;
    SmtpParameter p = Standard();
    p.cFrom = c.from;
    p.cBody = c.body;
    p.lHTML = c.html;
    p.aAnhaenge = c.attachments;
    EXPECT_EQ(job.SET_SMTP_Parameter(p), c.result);
    LL_JUV_ALLVER_MODULEEXIT();
    Args set;
    for (const auto& call : engine.CallsOf("LlXSetParameter")) {
      set.push_back(call.args[3] + "=" + call.args[4]);
    }
    for (const std::string& key : c.expected_keys) {
      if (key.starts_with("!")) {
        for (const std::string& s : set) EXPECT_FALSE(s.starts_with(key.substr(1) + "=")) << s;
      } else {
        EXPECT_NE(std::find(set.begin(), set.end(), key), set.end()) << key;
      }
    }
    for (const std::string& line : c.log_lines) {
      EXPECT_NE(std::find(job.aLLProtokollZeilen.begin(), job.aLLProtokollZeilen.end(), line),
                job.aLLProtokollZeilen.end())
          << line;
    }
    const bool detected = std::find(job.aLLProtokollZeilen.begin(), job.aLLProtokollZeilen.end(),
                                    "Automatische Erkennung HTML-Mailtext: "
                                    "Export.Mail.Body:text/html") != job.aLLProtokollZeilen.end();
    EXPECT_EQ(detected, !c.html && c.body.find("<html>") != std::string::npos);
  }
}

}  // namespace
}  // namespace juv
