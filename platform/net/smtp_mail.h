#pragma once
// Sending one mail over SMTP with libcurl: text body (plain or HTML) and
// file attachments.
//
// Transport: TLS is required, from the start on port 465 and by STARTTLS on
// any other port, with the server's certificate checked; a connection
// without TLS is allowed only to the loopback interface or when the
// installation says so (`allow_plain`). The password is handed to libcurl
// only; it never reaches a message or a log.
//
// Texts are code page 1252; they go on the wire as UTF-8.
//
// Thread safety: any thread; one call sends one mail.

#include <string>
#include <vector>

#include "platform/base/secret.h"
#include "platform/base/status.h"

namespace plat::net {

struct SmtpServer {
  std::string host{};  // name or address, no scheme
  int port = 465;
  std::string user{};  // empty: no login
  plat::Secret password{};
  bool allow_plain = false;   // the installation allows a connection without TLS
  long connect_timeout = 20;  // seconds
  long transfer_timeout = 120;
};

struct MailMessage {
  std::string from{};         // the sender's address
  std::string sender_name{};  // shown beside it; may be empty
  std::vector<std::string> to{};
  std::vector<std::string> bcc{};
  std::string subject{};
  std::string body{};
  bool html = false;
  // System paths; missing files are left out, a file that cannot be read
  // fails the mail.
  std::vector<std::string> attachments{};
};

// True for "localhost", 127.x.x.x and ::1.
bool IsLoopback(const std::string& host);
// A host name or "host:port" as settings give them: nothing that would turn
// an address built from it into another URL.
bool IsPlainHost(const std::string& host);

// Sends `message`. A failure says why, without the password.
Status SendMail(const SmtpServer& server, const MailMessage& message);

}  // namespace plat::net
