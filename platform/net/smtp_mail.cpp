#include "platform/net/smtp_mail.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/base/runtime_error.h"
#include "platform/os/file_ops.h"
#include "platform/text/cp1252.h"

namespace plat::net {
namespace {

struct SmtpCurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct SmtpListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SmtpCurlPtr = std::unique_ptr<CURL, SmtpCurlDeleter>;
using MimePtr = std::unique_ptr<curl_mime, MimeDeleter>;
using SmtpListPtr = std::unique_ptr<curl_slist, SmtpListDeleter>;

void InitSmtpCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool AppendSmtpItem(SmtpListPtr& list, const std::string& item) {
  curl_slist* grown = curl_slist_append(list.get(), item.c_str());
  if (grown == nullptr) return false;
  list.release();
  list.reset(grown);
  return true;
}

// Header values stay on one line whatever they hold.
std::string OneLine(std::string s) {
  for (char& c : s) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return s;
}

std::string Base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Non-ASCII text as RFC 2047 encoded words ("=?UTF-8?B?...?="), each at most
// 75 characters long and never splitting a UTF-8 sequence, separated by
// blanks that a reader drops between encoded words.
std::string EncodedWords(const std::string& cp1252) {
  constexpr size_t kChunk = 45;  // bytes: 60 in base64, 72 with the frame
  const std::string utf8 = text::Cp1252ToUtf8(cp1252);
  std::string out;
  size_t at = 0;
  while (at < utf8.size()) {
    size_t end = std::min(utf8.size(), at + kChunk);
    while (end < utf8.size() && end > at &&
           (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
      --end;  // a continuation byte: the character starts earlier
    }
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?" + Base64(std::string_view(utf8).substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A 1252 header text for the wire: ASCII as it is, anything else as encoded
// words in UTF-8.
std::string HeaderText(const std::string& cp1252) {
  const std::string line = OneLine(cp1252);
  if (IsAscii(line)) return line;
  return EncodedWords(line);
}

// A display name as a phrase (RFC 5322 3.2.5): encoded words where it is not
// ASCII, else a quoted string, so that commas, angle brackets, colons and
// quotes in a name never make another mailbox or group.
std::string DisplayName(const std::string& cp1252) {
  std::string line = OneLine(cp1252);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  if (!IsAscii(line)) return EncodedWords(line);
  std::string quoted = "\"";
  for (char c : line) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A plain address: no display name, nothing that could end a header or a
// command line, exactly one "@".
bool IsPlainAddress(const std::string& address) {
  if (address.empty()) return false;
  size_t at = 0;
  for (char c : address) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= ' ' || u >= 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' ||
        c == '(' || c == ')') {
      return false;
    }
    if (c == '@') ++at;
  }
  return at == 1 && address.front() != '@' && address.back() != '@';
}

// "Fri, 15 Mar 2024 10:15:42 +0100", in English whatever the locale says.
std::string MailDate() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const long offset = t.tm_gmtoff / 60;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[t.tm_wday],
                t.tm_mday, kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
  return buf;
}

}  // namespace

bool IsPlainHost(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

bool IsLoopback(const std::string& host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  // 127.x.x.x written as an address: a name that only begins with "127."
  // (such as "127.mail.example.org") is any host on the network.
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

Status SendMail(const SmtpServer& server, const MailMessage& message) {
  if (!IsPlainHost(server.host))
    return Status::InvalidArgument("Mailserver fehlt oder ist ungültig");
  if (!IsPlainAddress(message.from))
    return Status::InvalidArgument("Absender fehlt oder ist ungültig");
  if (message.to.empty()) return Status::InvalidArgument("Empfänger fehlt");
  for (const std::vector<std::string>* list : {&message.to, &message.bcc}) {
    for (const std::string& address : *list) {
      if (!IsPlainAddress(address)) {
        return Status::InvalidArgument("Empfänger ungültig: " + OneLine(address));
      }
    }
  }

  InitSmtpCurlOnce();
  SmtpCurlPtr curl(curl_easy_init());
  MimePtr mime(curl ? curl_mime_init(curl.get()) : nullptr);
  if (!curl || !mime) return Status::IoError("Mailversand: libcurl nicht bereit");

  const bool plain = server.allow_plain || IsLoopback(server.host);
  const bool implicit_tls = server.port == 465;
  const std::string url = std::string(implicit_tls ? "smtps://" : "smtp://") + server.host + ":" +
                          std::to_string(server.port);

  std::string to_header;
  for (const std::string& address : message.to) {
    to_header += (to_header.empty() ? "<" : ", <") + address + ">";
  }
  const std::string from_header =
      message.sender_name.empty() ? "<" + message.from + ">"
                                  : DisplayName(message.sender_name) + " <" + message.from + ">";
  SmtpListPtr headers;
  SmtpListPtr recipients;
  bool ok = AppendSmtpItem(headers, "Date: " + MailDate()) &&
            AppendSmtpItem(headers, "Subject: " + HeaderText(message.subject)) &&
            AppendSmtpItem(headers, "From: " + from_header) &&
            AppendSmtpItem(headers, "To: " + to_header);
  for (const std::vector<std::string>* list : {&message.to, &message.bcc}) {
    for (const std::string& address : *list)
      ok = ok && AppendSmtpItem(recipients, "<" + address + ">");
  }

  const std::string text = text::Cp1252ToUtf8(message.body);
  curl_mimepart* part = curl_mime_addpart(mime.get());
  ok = ok && part != nullptr && curl_mime_data(part, text.data(), text.size()) == CURLE_OK &&
       curl_mime_type(part, message.html ? "text/html; charset=UTF-8"
                                         : "text/plain; charset=UTF-8") == CURLE_OK &&
       curl_mime_encoder(part, "quoted-printable") == CURLE_OK;
  for (const std::string& attachment : message.attachments) {
    if (!ok) break;
    if (!os::FileExists(attachment)) continue;
    os::OsResult<std::string> bytes = os::ReadWholeFile(attachment);
    // A file that is there but cannot be read is not a missing one: the mail
    // would go out without it and the sender would never know.
    if (!bytes.ok()) {
      return Status::IoError("Mailversand: Anhang nicht lesbar: " + bytes.status().message());
    }
    const size_t cut = attachment.find_last_of("\\/:");
    const std::string name = text::Cp1252ToUtf8(
        OneLine(cut == std::string::npos ? attachment : attachment.substr(cut + 1)));
    curl_mimepart* file = curl_mime_addpart(mime.get());
    ok = file != nullptr && curl_mime_data(file, bytes->data(), bytes->size()) == CURLE_OK &&
         curl_mime_filename(file, name.c_str()) == CURLE_OK &&
         curl_mime_type(file, "application/octet-stream") == CURLE_OK &&
         curl_mime_encoder(file, "base64") == CURLE_OK;
  }
  if (!ok) return Status::IoError("Mailversand: Nachricht konnte nicht aufgebaut werden");

  const std::string password(server.password.Reveal());
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(plain ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!server.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, ("<" + message.from + ">").c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, server.connect_timeout);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, server.transfer_timeout);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    return Status::IoError(
        RedactSecrets(error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(rc)));
  }
  return Status::Ok();
}

}  // namespace plat::net
