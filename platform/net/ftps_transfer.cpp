#include "platform/net/ftps_transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/redaction.h"
#include "platform/base/runtime_error.h"
#include "platform/net/smtp_mail.h"
#include "platform/os/atomic_file.h"
#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"

namespace plat::net {
namespace {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool Append(ListPtr& list, const std::string& item) {
  curl_slist* grown = curl_slist_append(list.get(), item.c_str());
  if (grown == nullptr) return false;
  list.release();
  list.reset(grown);
  return true;
}

FtpsFailure KindOf(CURLcode rc) {
  switch (rc) {
    case CURLE_OK:
      return FtpsFailure::kNone;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return FtpsFailure::kSetting;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_USE_SSL_FAILED:
      return FtpsFailure::kConnection;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CERTPROBLEM:
      return FtpsFailure::kCertificate;
    case CURLE_LOGIN_DENIED:
      return FtpsFailure::kLogin;
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return FtpsFailure::kRemoteMissing;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
      return FtpsFailure::kLocalFile;
    default:
      return FtpsFailure::kTransfer;
  }
}

// The server as a message shows it: an account written into the setting
// ("user:password@host") stays out.
std::string ShownServer(const std::string& server) {
  const size_t at = server.rfind('@');
  return at == std::string::npos ? server : "***" + server.substr(at);
}

// libcurl's English reasons, in the user's words; the server's reply code,
// where there is one, is kept in brackets.
std::string ReasonOf(CURLcode rc, std::string_view said, long reply_code, long verify_result) {
  const std::string code = reply_code > 0 ? " (" + std::to_string(reply_code) + ")" : "";
  const auto has = [&](std::string_view part) { return said.find(part) != std::string_view::npos; };
  switch (rc) {
    case CURLE_LOGIN_DENIED:
      return "Anmeldung vom Server abgelehnt" + code;
    case CURLE_UPLOAD_FAILED:
      return "Hochladen vom Server abgelehnt" + code;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
      return "Datei auf dem Server nicht vorhanden oder nicht lesbar" + code;
    case CURLE_PARTIAL_FILE:
      return "Übertragung vom Server nicht bestätigt" + code;
    case CURLE_QUOTE_ERROR:
      return "Befehl vom Server abgelehnt" + code;
    case CURLE_REMOTE_ACCESS_DENIED:
      return "Zugriff vom Server verweigert" + code;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR: {
      if (has("subject name") || has("host name")) {
        return "Zertifikat des Servers gilt nicht für diesen Servernamen";
      }
      std::string why;
      switch (verify_result) {
        case 9: why = ": noch nicht gültig"; break;
        case 10: why = ": abgelaufen"; break;
        case 18: case 19: why = ": selbst ausgestellt"; break;
        case 2: case 20: case 21: why = ": Aussteller unbekannt"; break;
        case 23: why = ": zurückgezogen"; break;
        default: break;
      }
      return "Zertifikat des Servers nicht vertrauenswürdig" + why +
             (verify_result > 0 ? " (Prüfcode " + std::to_string(verify_result) + ")" : "");
    }
    case CURLE_SSL_CACERT_BADFILE:
      return "Datei der Zertifizierungsstellen nicht lesbar";
    case CURLE_SSL_CERTPROBLEM:
      return "Zertifikat nicht lesbar";
    case CURLE_SSL_CONNECT_ERROR:
      if (has("wrong version number") || has("unsupported protocol")) {
        return "TLS-Verbindung gescheitert: der Server spricht kein TLS 1.2 oder neuer";
      }
      return "TLS-Verbindung gescheitert";
    case CURLE_USE_SSL_FAILED:
      return "Server bietet kein TLS an" + code;
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Servername nicht gefunden";
    case CURLE_COULDNT_CONNECT:
      return "Verbindung zum Server nicht möglich";
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
      return "unerwartete Antwort des Servers" + code;
    case CURLE_GOT_NOTHING:
      return "Server hat die Verbindung ohne Antwort beendet";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return "Verbindung zum Server unterbrochen" + code;
    case CURLE_WRITE_ERROR:
      return "lokale Datei kann nicht geschrieben werden";
    case CURLE_READ_ERROR:
      return "lokale Datei kann nicht gelesen werden";
    case CURLE_OUT_OF_MEMORY:
      return "zu wenig Speicher";
    default:
      return "Übertragung gescheitert (libcurl " + std::to_string(static_cast<int>(rc)) + ")" +
             code;
  }
}

// The digits that begin `text` as a number; nullopt when there are none or
// too many.
std::optional<int64_t> LeadingNumber(std::string_view text) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 18) return std::nullopt;
  int64_t n = 0;
  for (size_t i = 0; i < digits; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

// The size a reply that opens the data connection names: "150 Opening BINARY
// mode data connection for x (77 bytes)."; nullopt when it names none.
std::optional<int64_t> SizeInOpeningReply(std::string_view line) {
  for (size_t open = line.rfind('('); open != std::string_view::npos;
       open = open == 0 ? std::string_view::npos : line.rfind('(', open - 1)) {
    std::string_view rest = line.substr(open + 1);
    const std::optional<int64_t> n = LeadingNumber(rest);
    if (!n) continue;
    rest.remove_prefix(std::to_string(*n).size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.substr(0, 5) == "bytes") return n;
  }
  return std::nullopt;
}

class Session {
 public:
  explicit Session(const FtpsEndpoint& endpoint) : endpoint_(endpoint) {
    InitCurlOnce();
    curl_.reset(curl_easy_init());
  }
  bool ready() const { return curl_ != nullptr; }
  // `*sent_all` tells when an upload's read callback reached the file's end.
  void WatchUpload(const bool* sent_all) { sent_all_ = sent_all; }
  // The last Perform failed on a command of a quote list.
  bool quote_failed() const { return quote_failed_; }
  // A Perform ended on a bound: the server is asked nothing more.
  bool timed_out() const { return timed_out_; }
  CURL* get() const { return curl_.get(); }
  // What the server said of the file's size in this session: its answer to
  // SIZE ("213 <n>"), and the "(<n> bytes)" of the reply that opened the data
  // connection.
  std::optional<int64_t> size_reply() const { return size_reply_; }
  std::optional<int64_t> opening_reply() const { return opening_reply_; }

  // The options every transfer shares; the password stays in libcurl.
  void Configure(const std::string& url) {
    CURL* c = curl_.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftps");
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!endpoint_.ca_file.empty()) {
      ca_host_ = os::HostPath(endpoint_.ca_file).string();
      curl_easy_setopt(c, CURLOPT_CAINFO, ca_host_.c_str());
    }
    user_ = text::Cp1252ToUtf8(endpoint_.user);
    password_ = std::string(endpoint_.password.Reveal());
    curl_easy_setopt(c, CURLOPT_USERNAME, user_.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password_.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, endpoint_.connect_timeout);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, endpoint_.low_speed_bytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, endpoint_.low_speed_seconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, endpoint_.response_timeout);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, endpoint_.total_timeout);
    // Called about once a second: the watchdog's sign of life, and the end
    // of a session whose data connection fell back from EPSV to PASV.
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text_);
    // The server's replies reach the header callback; the commands sent, the
    // debug callback, which only runs with VERBOSE on (and then prints
    // nothing itself).
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnReply);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &OnDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, this);
  }

  ~Session() {
    // After a time-out libcurl would still wait one more bound for the
    // answer to QUIT: a silent server gets no QUIT.
    if (timed_out_) ShutControl();
    // The handle goes first: its clean-up still sends QUIT and runs the
    // callbacks, which use the members below.
    curl_.reset();
    // The password's copy goes with the session.
    std::fill(password_.begin(), password_.end(), '\0');
  }

  FtpsResult Fail(FtpsFailure kind, std::string reason) const {
    std::string text = ShownServer(endpoint_.server) + ": " + reason;
    text = BlankSecret(std::move(text), password_);
    text = BlankName(std::move(text), endpoint_.user);
    return {kind, RedactSecrets(std::move(text))};
  }

  FtpsResult Perform() {
    error_text_[0] = '\0';
    tail_end_.reset();
    tail_silent_ = false;
    const CURLcode rc = curl_easy_perform(curl_.get());
    quote_failed_ = rc == CURLE_QUOTE_ERROR;
    // The bound after the upload's last byte ended the wait, whatever
    // libcurl then made of the shut connection.
    if (tail_silent_) {
      timed_out_ = true;
      return Fail(FtpsFailure::kTransfer,
                  "Server bestätigt die Übertragung (STOR) nicht innerhalb von " +
                      std::to_string(endpoint_.response_timeout) + " s, abgebrochen");
    }
    if (rc == CURLE_OK) return {};
    if (data_failed_ && (rc == CURLE_SEND_ERROR || rc == CURLE_RECV_ERROR)) {
      // The data connection's own bound passed first; the command the
      // server left unanswered is named, else the data connection.
      timed_out_ = true;
      data_silent_ = true;
      return NoAnswer(answered_ ? endpoint_.connect_timeout : endpoint_.response_timeout);
    }
    if (rc == CURLE_ABORTED_BY_CALLBACK && data_fallback_) {
      timed_out_ = true;
      return NoAnswer(endpoint_.connect_timeout);
    }
    if (rc == CURLE_OPERATION_TIMEDOUT) {
      timed_out_ = true;
      // libcurl says "timed out" for every bound; the user needs to know which.
      const std::string_view said(error_text_);
      if (said.find("too slow") != std::string_view::npos) {
        return Fail(FtpsFailure::kTransfer,
                    "Übertragung zu langsam (weniger als " +
                        std::to_string(endpoint_.low_speed_bytes) + " Bytes/s während " +
                        std::to_string(endpoint_.low_speed_seconds) + " s), abgebrochen");
      }
      if (said.find("response timeout") != std::string_view::npos) {
        return NoAnswer(endpoint_.response_timeout);
      }
      // libcurl's own clock stops a little before the bound it checks.
      curl_off_t elapsed = 0;
      const curl_off_t bound = static_cast<curl_off_t>(endpoint_.total_timeout) * 1000000;
      if (endpoint_.total_timeout > 0 &&
          curl_easy_getinfo(curl_.get(), CURLINFO_TOTAL_TIME_T, &elapsed) == CURLE_OK &&
          elapsed >= bound - bound / 10) {
        return Fail(FtpsFailure::kTransfer, "Übertragung dauert länger als " +
                                                std::to_string(endpoint_.total_timeout) +
                                                " s, abgebrochen");
      }
      // The connection bound covers the set-up up to the log-in's last step,
      // and the data connection's TCP and TLS.
      if (InSetUp()) return NoAnswer(endpoint_.connect_timeout);
      if (said.find("SSL") != std::string_view::npos || said.find("onnect") != std::string_view::npos) {
        data_silent_ = true;
        return NoAnswer(endpoint_.connect_timeout);
      }
      return NoAnswer(endpoint_.response_timeout);
    }
    if (rc == CURLE_FILESIZE_EXCEEDED) return TooBig();
    long reply_code = 0;
    long verify_result = 0;
    (void)curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &reply_code);
    (void)curl_easy_getinfo(curl_.get(), CURLINFO_SSL_VERIFYRESULT, &verify_result);
    return Fail(KindOf(rc), ReasonOf(rc, error_text_, reply_code, verify_result));
  }

  // The local file `local_path` could not be read or written: `status`
  // gives its code; its host words stay out of the message.
  static FtpsResult LocalFailure(std::string_view what, const std::string& local_path,
                                 const os::OsStatus& status) {
    return {FtpsFailure::kLocalFile,
            "lokale Datei kann nicht " + std::string(what) + ": " + os::ShownPath(local_path) +
                " (Fehler: " + std::to_string(-status.code()) + ")",
            local_path, status.code()};
  }

  FtpsResult TooBig() const {
    return Fail(FtpsFailure::kTransfer, "Datei auf dem Server zu groß (mehr als " +
                                            std::to_string(endpoint_.max_download_bytes) +
                                            " Bytes), abgebrochen");
  }

  // A timed-out wait, named by the step it was in. A server that opened the
  // data connection for a transfer has answered its command: what it does
  // not send is the confirmation that the file arrived or went whole.
  FtpsResult NoAnswer(long seconds) const {
    if (transfer_opened_ && !data_fallback_ && !data_silent_) {
      return Fail(FtpsFailure::kTransfer, "Server bestätigt die Übertragung (" + last_command_ +
                                              ") nicht innerhalb von " + std::to_string(seconds) +
                                              " s, abgebrochen");
    }
    return Fail(FtpsFailure::kTransfer, "Server antwortet nicht " + Step() + " innerhalb von " +
                                            std::to_string(seconds) + " s, abgebrochen");
  }

  // The server would not rename the uploaded file to its final name.
  FtpsResult RenameRefused(const std::string& part_name, const std::string& final_name) const {
    long code = 0;
    (void)curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &code);
    return Fail(FtpsFailure::kTransfer, "Umbenennen der hochgeladenen Datei " + part_name +
                                            " in " + final_name + " vom Server abgelehnt" +
                                            (code > 0 ? " (" + std::to_string(code) + ")" : ""));
  }

 private:
  static size_t OnReply(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Session*>(user);
    const size_t total = size * count;
    std::string_view line(data, total);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    self->replied_ = true;
    // Only the last line of a reply has a blank after its code.
    if (line.size() > 4 && line[3] == ' ') {
      const std::string_view code = line.substr(0, 3);
      self->answered_ = true;
      // The server's word on the transfer ends the wait for it.
      if (code != "150" && code != "125") self->tail_end_.reset();
      if (code == "229") self->epsv_answered_ = true;
      if (code == "150" || code == "125") self->data_opened_ = true;
      if (code[0] == '4' || code[0] == '5') self->refused_ = true;
      if (code == "213" && !self->size_reply_) {
        // SIZE is the only command of a download that is answered 213.
        std::string_view rest = line.substr(4);
        const std::optional<int64_t> n = LeadingNumber(rest);
        if (n && rest.size() == std::to_string(*n).size()) self->size_reply_ = n;
      } else if (code == "150" || code == "125") {
        if (const std::optional<int64_t> n = SizeInOpeningReply(line)) self->opening_reply_ = n;
        if (self->last_command_ == "STOR" || self->last_command_ == "RETR") {
          self->transfer_opened_ = true;
        }
      }
    }
    return total;
  }

  // Notes which socket is the data connection: the one opened right after
  // EPSV or PASV named its port. The others carry the commands.
  static curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* self = static_cast<Session*>(user);
    const curl_socket_t socket =
        ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket == CURL_SOCKET_BAD) return socket;
    if (self->last_command_ == "EPSV" || self->last_command_ == "PASV") {
      self->data_socket_ = socket;
    } else {
      self->control_sockets_.push_back(socket);
    }
    return socket;
  }

  // Ends libcurl's wait on the control connection at once: a server that let
  // its bound pass gets no more time, for QUIT neither.
  void ShutControl() {
    for (const curl_socket_t socket : control_sockets_) ::shutdown(socket, SHUT_RDWR);
  }

  // The upload's last byte went: from now on one response bound covers all
  // the server still owes, the end of its data connection and its 226.
  bool InUploadTail() const {
    return sent_all_ != nullptr && *sent_all_ && transfer_opened_ && last_command_ == "STOR";
  }

  // The bound after the upload's last byte passed: the transfer is not
  // confirmed, and the wait ends now.
  void TailSilent() {
    tail_silent_ = true;
    tail_end_.reset();
    ShutControl();
  }

  // libcurl closes an upload's data connection right after its TLS
  // close_notify. A TLS 1.3 server that sends its session tickets later
  // then meets a closed socket, whose reset makes the server's system drop
  // the end of the file it has not read yet. So the connection is ended
  // first (FIN after the data) and closed once the server has ended its
  // side, what it sends meanwhile read and dropped, or once it answered on
  // the control connection; all within the one bound of the upload's tail.
  static int CloseSocket(void* user, curl_socket_t socket) {
    auto* self = static_cast<Session*>(user);
    const auto control =
        std::find(self->control_sockets_.begin(), self->control_sockets_.end(), socket);
    if (control != self->control_sockets_.end()) {
      self->control_sockets_.erase(control);
      return ::close(socket);
    }
    if (socket != self->data_socket_) return ::close(socket);
    self->data_socket_ = CURL_SOCKET_BAD;
    // EPSV's data connection goes before the server opened it, and not
    // because it refused the command: its set-up failed, and libcurl would
    // try PASV next, another bound on a server that fell silent. The
    // session ends here: nothing more is sent.
    if (self->epsv_answered_ && !self->data_opened_ && !self->refused_ &&
        !self->data_fallback_) {
      self->data_failed_ = true;
      self->ShutControl();
    }
    if (self->InUploadTail() && !self->tail_silent_ && ::shutdown(socket, SHUT_WR) == 0) {
      const auto end = self->StartTail();
      std::vector<pollfd> watched = {{.fd = socket, .events = POLLIN, .revents = 0}};
      for (const curl_socket_t c : self->control_sockets_) {
        watched.push_back({.fd = c, .events = POLLIN, .revents = 0});
      }
      char drop[4096];
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
          self->TailSilent();
          break;
        }
        for (pollfd& p : watched) p.revents = 0;
        const int n = ::poll(watched.data(), watched.size(),
                             static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        if (n < 0 && errno != EINTR) break;
        if (self->endpoint_.on_activity) self->endpoint_.on_activity();
        if (n <= 0) continue;
        // The server spoke on the control connection: it has read the data.
        if (std::any_of(watched.begin() + 1, watched.end(),
                        [](const pollfd& p) { return p.revents != 0; })) {
          break;
        }
        if (watched[0].revents == 0) continue;
        const ssize_t got = ::recv(socket, drop, sizeof drop, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
      }
    }
    return ::close(socket);
  }

  // The end of the upload's tail, set when it begins.
  std::chrono::steady_clock::time_point StartTail() {
    if (!tail_end_) {
      tail_end_ = std::chrono::steady_clock::now() +
                  std::chrono::seconds(std::max(1L, endpoint_.response_timeout));
    }
    return *tail_end_;
  }

  // Notes the verb of each command sent, nothing after it: the password
  // follows PASS.
  static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_OUT) return 0;
    auto* self = static_cast<Session*>(user);
    size_t n = 0;
    while (n < size && n < 8 && data[n] >= 'A' && data[n] <= 'Z') ++n;
    const std::string previous = std::move(self->last_command_);
    const bool previous_answered = self->answered_;
    self->last_command_.assign(data, n);
    self->transfer_opened_ = false;
    self->data_opened_ = false;
    self->refused_ = false;
    self->answered_ = false;
    self->tail_end_.reset();
    // PASV after an answered EPSV: the data connection EPSV named did not
    // come up within its bound; PASV would cost the same bound again. Where
    // the command before it was not answered either, that command is what
    // the server left unanswered.
    if (self->last_command_ == "PASV" && self->epsv_answered_) {
      self->data_fallback_ = true;
      if (!previous_answered && previous != "EPSV") self->unanswered_ = previous;
    }
    return 0;
  }

  static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<Session*>(user);
    if (self->data_fallback_) return 1;
    // The 226 of an upload is waited for within what is left of its bound.
    if (self->tail_end_ && std::chrono::steady_clock::now() >= *self->tail_end_) {
      self->TailSilent();
      return 1;
    }
    if (self->endpoint_.on_activity) self->endpoint_.on_activity();
    return 0;
  }

  bool InSetUp() const {
    static constexpr std::string_view kSetUp[] = {"",     "USER", "PASS", "ACCT",
                                                  "PBSZ", "PROT", "PWD"};
    return std::find(std::begin(kSetUp), std::end(kSetUp), last_command_) != std::end(kSetUp);
  }

  // Where the session waited: "beim Verbindungsaufbau (TLS)", "bei der
  // Anmeldung (USER/PASS)", "auf RETR", ...
  std::string Step() const {
    if (last_command_.empty()) {
      curl_off_t tls = 0;
      (void)curl_easy_getinfo(curl_.get(), CURLINFO_APPCONNECT_TIME_T, &tls);
      if (tls == 0 && !replied_) return "beim Verbindungsaufbau (TCP/TLS)";
      return "bei der Begrüßung";
    }
    if (last_command_ == "USER" || last_command_ == "PASS" || last_command_ == "ACCT") {
      return "bei der Anmeldung (USER/PASS)";
    }
    if (last_command_ == "PBSZ" || last_command_ == "PROT") return "bei PBSZ/PROT";
    // A data connection not up although its command was answered; an
    // unanswered RETR or STOR is named itself, however far the data
    // connection had come.
    if (data_fallback_ && !unanswered_.empty()) return "auf " + unanswered_;
    if (data_fallback_ || (data_silent_ && answered_)) {
      return "beim Aufbau der Datenverbindung (TCP/TLS)";
    }
    return "auf " + last_command_;
  }

  const FtpsEndpoint& endpoint_;
  std::string ca_host_;
  std::string user_;
  std::string password_;
  char error_text_[CURL_ERROR_SIZE] = {};
  bool quote_failed_ = false;
  bool replied_ = false;                  // the server said anything at all
  bool timed_out_ = false;                // the last Perform ended on a bound
  bool epsv_answered_ = false;            // the server named a data port (229)
  bool data_fallback_ = false;            // EPSV's data connection failed, PASV was next
  bool data_silent_ = false;              // a bound hit while the data connection came up
  bool transfer_opened_ = false;          // the last command, STOR or RETR, was answered 150/125
  bool data_opened_ = false;              // the last command was answered 150/125
  bool refused_ = false;                  // the last command was answered 4xx/5xx
  bool data_failed_ = false;              // EPSV's data connection closed before it opened
  std::string last_command_;              // verb of the last command sent
  std::optional<int64_t> size_reply_;     // see size_reply()
  std::optional<int64_t> opening_reply_;  // see opening_reply()
  const bool* sent_all_ = nullptr;        // see WatchUpload()
  bool answered_ = false;                 // the last command got its final reply
  std::string unanswered_;                // the command left unanswered before PASV
  bool tail_silent_ = false;              // the upload's tail passed its bound
  std::optional<std::chrono::steady_clock::time_point> tail_end_;  // see StartTail()
  curl_socket_t data_socket_ = CURL_SOCKET_BAD;                    // see OpenSocket()
  std::vector<curl_socket_t> control_sockets_;                     // see OpenSocket()
  // Last: destroyed first, while everything its callbacks touch still lives.
  CurlPtr curl_;
};

struct DownloadSink {
  os::AtomicFile* file = nullptr;  // keeps the first failed write's code
  curl_off_t bytes = 0;
  curl_off_t max_bytes = 0;
  bool too_big = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<DownloadSink*>(user);
  const size_t total = size * count;
  // The server's announced size is not always there, or true.
  if (sink->bytes + static_cast<curl_off_t>(total) > sink->max_bytes) {
    sink->too_big = true;
    return 0;
  }
  // A failed write ends the transfer with CURLE_WRITE_ERROR.
  if (!sink->file->Append(std::string_view(data, total)).ok()) return 0;
  sink->bytes += static_cast<curl_off_t>(total);
  return total;
}

struct UploadSource {
  int fd = -1;
  int error = 0;          // errno of the first failed read
  int64_t left = 0;       // bytes of the file not yet read
  bool sent_all = false;  // every byte was read; libcurl asks no more
};

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* user) {
  auto* source = static_cast<UploadSource*>(user);
  for (;;) {
    const ssize_t n = ::read(source->fd, buffer, size * count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      source->error = errno;
      return CURL_READFUNC_ABORT;
    }
    source->left -= n;
    if (source->left <= 0) source->sent_all = true;
    return static_cast<size_t>(n);
  }
}

std::string Escaped(CURL* curl, const std::string& name) {
  const std::string utf8 = text::Cp1252ToUtf8(name);
  char* escaped = curl_easy_escape(curl, utf8.c_str(), static_cast<int>(utf8.size()));
  if (escaped == nullptr) return {};
  std::string out(escaped);
  curl_free(escaped);
  return out;
}

std::string AddressOf(CURL* curl, const std::string& server, const std::string& name) {
  if (!IsPlainHost(server) || !IsAcceptableRemoteName(name)) return {};
  const std::string escaped = Escaped(curl, name);
  if (escaped.empty()) return {};
  return "ftps://" + server + "/" + escaped;
}

constexpr std::string_view kNotWritten = "geschrieben werden";
constexpr std::string_view kNotRead = "gelesen werden";

// A listing is a few lines a file; one this large is no login folder's.
constexpr size_t kMaxListingBytes = 4 * 1024 * 1024;

size_t WriteToString(char* data, size_t size, size_t count, void* user) {
  auto* text = static_cast<std::string*>(user);
  const size_t total = size * count;
  if (text->size() + total > kMaxListingBytes) return 0;
  text->append(data, total);
  return total;
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const size_t end = std::min(line.find(' ', pos), line.size());
    if (end > pos) words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

std::optional<int64_t> Number(std::string_view digits) {
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

// One MLSD line: "fact=value;...; name"; the size of a plain file `name`.
std::optional<int64_t> MlsdSize(std::string_view line, std::string_view name) {
  const size_t space = line.find(' ');
  if (space == std::string_view::npos || line.substr(space + 1) != name) return std::nullopt;
  std::optional<int64_t> size;
  bool file = false;
  for (std::string_view facts = line.substr(0, space); !facts.empty();) {
    const size_t semi = std::min(facts.find(';'), facts.size());
    const std::string_view fact = facts.substr(0, semi);
    facts.remove_prefix(std::min(semi + 1, facts.size()));
    const size_t eq = fact.find('=');
    if (eq == std::string_view::npos) continue;
    if (EqualsNoCase(fact.substr(0, eq), "size")) size = Number(fact.substr(eq + 1));
    if (EqualsNoCase(fact.substr(0, eq), "type")) file = EqualsNoCase(fact.substr(eq + 1), "file");
  }
  return file ? size : std::nullopt;
}

// Where the name of a LIST line begins: after `words` words.
size_t AfterWords(std::string_view line, size_t words) {
  size_t pos = 0;
  for (size_t i = 0; i < words; ++i) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
  }
  // One blank separates; a name may begin with more.
  return pos < line.size() ? pos + 1 : pos;
}

// One LIST line in the Unix form ("-rw-r--r-- 1 owner group 1234 Dec 18 11:40
// name", the group sometimes left out) or the DOS form ("12-18-26 11:40AM
// 1234 name"); the size of a plain file `name`.
std::optional<int64_t> ListSize(std::string_view line, std::string_view name) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::vector<std::string_view> words = Words(line);
  if (words.size() < 4) return std::nullopt;
  if (words[0].size() >= 10 && words[0][0] == '-') {
    // The month follows the size, which follows owner and group (or owner).
    for (size_t m = 4; m <= 5 && m + 3 < words.size(); ++m) {
      if (std::find(std::begin(kMonths), std::end(kMonths), words[m]) == std::end(kMonths)) {
        continue;
      }
      if (line.substr(AfterWords(line, m + 3)) != name) return std::nullopt;
      return Number(words[m - 1]);
    }
    return std::nullopt;
  }
  const bool dos_date = words[0].size() >= 8 && words[0][2] == '-' && words[0][5] == '-';
  if (dos_date && line.substr(AfterWords(line, 3)) == name) return Number(words[2]);
  return std::nullopt;
}

// What the server's listing of the login folder gives `remote_name`, on the
// session's connection: its size; none when the server lists nothing or not
// that file with a size; or the server's silence, which ends the session:
// a server that let a bound pass is asked nothing more (no LIST, no PASV).
struct ListedFile {
  std::optional<int64_t> size;
  std::optional<FtpsResult> silent;
};

ListedFile ListedSize(Session& session, const std::string& server,
                      const std::string& remote_name) {
  CURL* curl = session.get();
  const std::string folder = "ftps://" + server + "/";
  const std::string name = text::Cp1252ToUtf8(remote_name);
  std::string listing;
  // The handle outlives `listing`: what it might still write goes nowhere.
  struct Unhook {
    CURL* curl;
    ~Unhook() {
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    }
  } unhook{curl};
  curl_easy_setopt(curl, CURLOPT_URL, folder.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToString);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxListingBytes));
  for (const char* command : {"MLSD", "LIST"}) {
    listing.clear();
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command);
    if (FtpsResult listed = session.Perform(); !listed.ok()) {
      if (session.timed_out()) return {.size = std::nullopt, .silent = std::move(listed)};
      continue;
    }
    std::string_view rest(listing);
    while (!rest.empty()) {
      const size_t end = std::min(rest.find('\n'), rest.size());
      std::string_view line = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const std::optional<int64_t> size =
          command[0] == 'M' ? MlsdSize(line, name) : ListSize(line, name);
      if (size) return {.size = size, .silent = std::nullopt};
    }
  }
  return {};
}

}  // namespace

bool IsAcceptableRemoteName(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string FtpsAddress(const std::string& server, const std::string& remote_name) {
  InitCurlOnce();
  CurlPtr curl(curl_easy_init());
  if (!curl) return {};
  return AddressOf(curl.get(), server, remote_name);
}

FtpsResult FtpsDownload(const FtpsEndpoint& endpoint, const std::string& remote_name,
                        const std::string& local_path) {
  // What the handle's options and callbacks use is made before the session,
  // so it outlives the handle's clean-up.
  std::optional<os::AtomicFile> file;
  DownloadSink sink{.max_bytes = endpoint.max_download_bytes};
  ListPtr size_query;
  Session session(endpoint);
  if (!session.ready()) return session.Fail(FtpsFailure::kTransfer, "libcurl nicht bereit");
  const std::string url = AddressOf(session.get(), endpoint.server, remote_name);
  if (url.empty()) {
    return session.Fail(FtpsFailure::kSetting, "Server oder Dateiname ungültig");
  }

  // A run killed during its download left its temporary file. A live
  // download holds its file's lock from the creation to the rename (one a
  // remover took first is given up for another name), so whatever the
  // remover can lock is a leftover, however young.
  (void)os::RemoveStaleTempFiles(os::HostPath(local_path), std::chrono::seconds(0));
  os::OsResult<os::AtomicFile> created =
      os::AtomicFile::Create(os::HostPath(local_path), {}, os::TempLock::kHeld);
  if (!created.ok()) return Session::LocalFailure(kNotWritten, local_path, created.status());
  file.emplace(std::move(created).value());
  file->SetMode(0600);
  sink.file = &*file;
  if (!Append(size_query, "*SIZE " + text::Cp1252ToUtf8(remote_name))) {
    return session.Fail(FtpsFailure::kTransfer, "libcurl nicht bereit");
  }
  session.Configure(url);
  CURL* c = session.get();
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  // The end of the data connection decides what arrived: with a size it
  // knows, libcurl would stop reading there and call a longer file whole.
  // Ignoring sizes also stops libcurl asking, so SIZE is asked here, after
  // TYPE I, a refusal ignored.
  curl_easy_setopt(c, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
  curl_easy_setopt(c, CURLOPT_PREQUOTE, size_query.get());
  FtpsResult result = session.Perform();
  curl_easy_setopt(c, CURLOPT_PREQUOTE, nullptr);
  curl_easy_setopt(c, CURLOPT_IGNORE_CONTENT_LENGTH, 0L);
  if (sink.too_big) return session.TooBig();
  // The temporary file goes with `file`.
  if (!file->status().ok()) return Session::LocalFailure(kNotWritten, local_path, file->status());
  if (!result.ok()) return result;
  // Every size the server named must be what arrived; where it named none,
  // the listing's. The file has no end mark: without a size a cut download
  // cannot be told from a whole one.
  std::vector<int64_t> announced;
  for (const std::optional<int64_t>& size : {session.size_reply(), session.opening_reply()}) {
    if (size) announced.push_back(*size);
  }
  if (announced.empty()) {
    const ListedFile listing = ListedSize(session, endpoint.server, remote_name);
    if (listing.silent) return *listing.silent;
    const std::optional<int64_t> listed = listing.size;
    if (!listed) {
      return session.Fail(FtpsFailure::kTransfer,
                          "Server nennt die Dateigröße nicht (weder SIZE noch Verzeichnisliste), "
                          "Download nicht übernommen");
    }
    announced.push_back(*listed);
  }
  for (const int64_t size : announced) {
    if (sink.bytes < size) {
      return session.Fail(FtpsFailure::kTransfer, "unvollständig übertragen (" +
                                                      std::to_string(sink.bytes) + " von " +
                                                      std::to_string(size) + " Bytes)");
    }
    if (sink.bytes > size) {
      return session.Fail(FtpsFailure::kTransfer, "Server hat mehr gesendet als angekündigt (" +
                                                      std::to_string(sink.bytes) + " statt " +
                                                      std::to_string(size) +
                                                      " Bytes), Download nicht übernommen");
    }
  }
  if (os::OsStatus committed = file->Commit(); !committed.ok()) {
    return Session::LocalFailure(kNotWritten, local_path, committed);
  }
  return {};
}

FtpsResult FtpsUpload(const FtpsEndpoint& endpoint, const std::string& local_path,
                      const std::string& remote_name) {
  // What the handle's options and callbacks use is made before the session,
  // so it outlives the handle's clean-up.
  struct Closer {
    int fd = -1;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer;
  UploadSource source;
  ListPtr size_query, rename, probe, replace;
  Session session(endpoint);
  if (!session.ready()) return session.Fail(FtpsFailure::kTransfer, "libcurl nicht bereit");
  const std::string part_name = remote_name + ".part";
  const std::string url = AddressOf(session.get(), endpoint.server, part_name);
  if (url.empty() || !IsAcceptableRemoteName(remote_name)) {
    return session.Fail(FtpsFailure::kSetting, "Server oder Dateiname ungültig");
  }

  const std::string host_path = os::HostPath(local_path).string();
  const auto unread = [&](int err) {
    return Session::LocalFailure(kNotRead, local_path,
                                 os::OsStatus::FromErrno(err, "read", host_path.c_str()));
  };
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return unread(errno);
  closer.fd = fd;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return unread(errno);

  // The names in the commands are the plain names, relative to the login
  // folder; the checked name holds no line end that could add a command.
  const std::string final_utf8 = text::Cp1252ToUtf8(remote_name);
  const std::string part_utf8 = text::Cp1252ToUtf8(part_name);
  if (!Append(size_query, "*SIZE " + part_utf8) || !Append(rename, "RNFR " + part_utf8) ||
      !Append(rename, "RNTO " + final_utf8) ||
      !Append(probe, "RNFR " + part_utf8) || !Append(probe, "RNTO " + part_utf8) ||
      !Append(replace, "*DELE " + final_utf8) || !Append(replace, "RNFR " + part_utf8) ||
      !Append(replace, "RNTO " + final_utf8)) {
    return session.Fail(FtpsFailure::kTransfer, "libcurl nicht bereit");
  }
  source.fd = fd;
  source.left = size;
  session.Configure(url);
  session.WatchUpload(&source.sent_all);
  CURL* c = session.get();
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadFromFile);
  curl_easy_setopt(c, CURLOPT_READDATA, &source);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  // The size the server took is asked before the rename: a 226 does not
  // prove that every byte arrived (a server may take a reset data
  // connection for the file's end).
  curl_easy_setopt(c, CURLOPT_POSTQUOTE, size_query.get());
  FtpsResult result = session.Perform();
  if (source.error != 0) return unread(source.error);
  if (!result.ok()) return result;
  curl_off_t sent = 0;
  (void)curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &sent);
  std::optional<int64_t> stored = session.size_reply();
  curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
  if (!stored) {
    ListedFile listing = ListedSize(session, endpoint.server, part_name);
    if (listing.silent) return *listing.silent;
    stored = listing.size;
  }
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
  if (!stored) {
    return session.Fail(FtpsFailure::kTransfer,
                        "Server nennt die Größe der hochgeladenen Datei " + part_name +
                            " nicht (weder SIZE noch Verzeichnisliste), nicht übernommen");
  }
  for (const int64_t got : {static_cast<int64_t>(sent), *stored}) {
    if (got < size) {
      return session.Fail(FtpsFailure::kTransfer,
                          "Datei " + part_name + " unvollständig hochgeladen (" +
                              std::to_string(got) + " von " + std::to_string(size) +
                              " Bytes), nicht übernommen");
    }
    if (got > size) {
      return session.Fail(FtpsFailure::kTransfer,
                          "Server meldet für die hochgeladene Datei " + part_name + " " +
                              std::to_string(got) + " statt " + std::to_string(size) +
                              " Bytes, nicht übernommen");
    }
  }

  // Same connection, no transfer: the commands alone.
  const std::string folder = "ftps://" + endpoint.server + "/";
  curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(c, CURLOPT_URL, folder.c_str());
  curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
  curl_easy_setopt(c, CURLOPT_QUOTE, rename.get());
  result = session.Perform();
  if (result.failure != FtpsFailure::kTransfer || !session.quote_failed()) return result;
  const auto refused = [&] { return session.RenameRefused(part_name, remote_name); };

  // Some servers do not rename over an existing file. The old file is
  // deleted first only when the server renames at all, so a server that
  // refuses renames keeps its previous file whole.
  curl_easy_setopt(c, CURLOPT_QUOTE, probe.get());
  if (FtpsResult probed = session.Perform(); !probed.ok()) {
    return session.quote_failed() ? refused() : probed;
  }
  curl_easy_setopt(c, CURLOPT_QUOTE, replace.get());
  FtpsResult replaced = session.Perform();
  return !replaced.ok() && session.quote_failed() ? refused() : replaced;
}

}  // namespace plat::net
