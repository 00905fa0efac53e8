#include "platform/net/smtp_mail.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/net/testing/loopback_server.h"

namespace plat::net {
namespace {

// The From line of a mail sent with `sender_name`, as the server got it.
std::string FromLine(const std::string& sender_name) {
  testing::LoopbackServer server;
  SmtpServer smtp{.host = "127.0.0.1", .port = server.port()};
  const MailMessage message{.from = "verlag@example.org",
                            .sender_name = sender_name,
                            .to = {"kunde@example.org"},
                            .subject = "Abrechnung",
                            .body = "Text"};
  const Status sent = SendMail(smtp, message);
  EXPECT_TRUE(sent.ok()) << sent.message();
  const std::string data = server.data();
  const size_t at = data.find("\r\nFrom: ");
  if (at == std::string::npos) return data;
  return data.substr(at + 2, data.find("\r\n", at + 2) - at - 2);
}

TEST(SmtpMailTest, DisplayNamesStayOneMailbox) {
  struct Case {
    const char* name;
    std::string sender_name;
    std::string from_line;
  };
  const Case kCases[] = {
      {"no name", "", "From: <verlag@example.org>"},
      {"plain", "Tonvera Verlag", "From: \"Tonvera Verlag\" <verlag@example.org>"},
      {"second mailbox smuggled in", "Chef <boss@example.org>, Buchhaltung",
       "From: \"Chef <boss@example.org>, Buchhaltung\" <verlag@example.org>"},
      {"group syntax", "Alle: a@b.de;", "From: \"Alle: a@b.de;\" <verlag@example.org>"},
      {"quotes and backslash", "Karl \"KK\" Kunz\\",
       "From: \"Karl \\\"KK\\\" Kunz\\\\\" <verlag@example.org>"},
      {"line break", "Max\r\nBcc: x@example.org",
       "From: \"Max  Bcc: x@example.org\" <verlag@example.org>"},
      {"umlauts", "Jürgen Müller, Buchhaltung",
       "From: =?UTF-8?B?SsO8cmdlbiBNw7xsbGVyLCBCdWNoaGFsdHVuZw==?= <verlag@example.org>"},
      // Encoded words stay within 75 characters and keep each character whole.
      {"long umlauts", std::string(40, '\xC4'),
       "From: =?UTF-8?B?w4TDhMOEw4TDhMOEw4TDhMOEw4TDhMOEw4TDhMOEw4TDhMOEw4TDhMOEw4Q=?= "
       "=?UTF-8?B?w4TDhMOEw4TDhMOEw4TDhMOEw4TDhMOEw4TDhMOEw4TDhMOE?= <verlag@example.org>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromLine(c.sender_name), c.from_line);
  }
}

TEST(SmtpMailTest, MissingAttachmentsAreLeftOutButUnreadableOnesFailTheMail) {
  char pattern[] = "/tmp/juvmail.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::string pdf = (dir / "Rechnung.pdf").string();
  std::ofstream(pdf) << "%PDF-1.4";
  // A socket is there but cannot be opened for reading, even by root.
  const std::string socket_path = (dir / "Mahnung.pdf").string();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  struct Case {
    const char* name;
    std::vector<std::string> attachments;
    bool sent;
  };
  const Case kCases[] = {
      {"missing file", {(dir / "fehlt.pdf").string(), pdf}, true},
      {"unreadable file", {pdf, socket_path}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::LoopbackServer server;
    const MailMessage message{.from = "verlag@example.org",
                              .to = {"kunde@example.org"},
                              .subject = "Rechnung",
                              .body = "Anbei",
                              .attachments = c.attachments};
    const Status sent = SendMail({.host = "127.0.0.1", .port = server.port()}, message);
    EXPECT_EQ(sent.ok(), c.sent) << sent.message();
    EXPECT_EQ(server.data().find("Rechnung.pdf") != std::string::npos, c.sent);
    if (!c.sent) {
      EXPECT_NE(sent.message().find("Mahnung.pdf"), std::string::npos) << sent.message();
    }
  }
  ::close(fd);
  std::filesystem::remove_all(dir);
}

// Only the loopback interface may go without TLS: the password would cross
// the network in clear otherwise.
TEST(SmtpMailTest, OnlyLoopbackAddressesCountAsLoopback) {
  struct Case {
    const char* host;
    bool loopback;
  };
  const Case kCases[] = {
      {"localhost", true},
      {"127.0.0.1", true},
      {"127.1.2.3", true},
      {"::1", true},
      {"[::1]", true},
      {"127.mail.example.org", false},
      {"127.0.0.1.example.org", false},
      {"127.0.0.1x", false},
      {"127.0.0", false},
      {"127.0.0.256", false},
      {"127..0.1", false},
      {"127.0.0.1.", false},
      {"mail.example.org", false},
      {"10.0.0.1", false},
      {"", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(IsLoopback(c.host), c.loopback);
  }
}

}  // namespace
}  // namespace plat::net
