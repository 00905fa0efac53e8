#pragma once
// Moving one file to or from an FTPS server with libcurl, in this process.
//
// Only FTPS with implicit TLS (port 990 unless the server is given as
// "host:port"), TLS 1.2 or newer on control and data connections, the
// server's certificate and host name always checked; there is no switch to
// turn that off and no fallback to plain FTP. Trust comes from the system's
// store, or from the authority file the installation names (a private
// authority). The remote name is relative to the login folder and is one
// plain name: "/", "\", ".." and control characters are refused.
//
// Download: into a new owner-only file beside the local target, renamed over
// it only when the transfer succeeded and the bytes that came until the
// server ended the data connection are exactly the size the server announced
// (its answer to SIZE and the size in its 150 reply, where it gives them):
// fewer or more, the file is refused. On any failure the temporary file goes
// and the target stays as it was. A server that announces no size (SIZE
// refused, none in the 150 reply) is asked for its listing of the login
// folder (MLSD, else LIST); a file whose size is in neither is refused, since
// a data connection ended cleanly at a line end looks like a whole file.
// Upload: to "<name>.part", then in the same session "DELE <name>" (its
// failure ignored) and RNFR/RNTO to the final name, so a cut upload leaves
// the server's previous file whole. The rename follows only when the bytes
// sent and the server's size of "<name>.part" (SIZE, else its listing) are
// the local file's size; a server that names no size is refused. After the
// last byte the data connection is closed only once the server has ended its
// side (at most the response bound), so that what a TLS 1.3 server sends late
// cannot reset it and cut the file.
//
// Bounds (FtpsEndpoint): a download larger than its size bound is abandoned
// while it comes; a connection not set up within the connection bound (TCP,
// TLS, greeting, log-in, PBSZ/PROT), a session slower than the low-speed
// bound for its time, a server that does not answer a command within the
// response bound, or a session longer than the total bound, is abandoned. A
// server that trickles, falls silent or never ends its file ends the call
// with a message saying which bound it hit, and for a silent server at which
// step (one that opened the data connection and then does not confirm the
// transfer is named so; a RETR or STOR left unanswered is named by that
// command, however far its data connection came); no retries. After an
// upload's last byte one response bound covers the rest: the server's end of
// the data connection and its confirmation.
//
// A download's temporary file is locked from its creation until it is renamed
// or removed, so the next download removes a killed one's at once.
//
// A local file that cannot be read or written is named with its code
// (FtpsResult::local_file, local_code), never in the host's words.
//
// Activity: `on_activity`, when set, is called about once a second while the
// session runs (from the calling thread), so that a watchdog sees a running
// transfer, which ends by its own bounds, as progress.
//
// The password goes to libcurl only; messages name host and reason, never
// the account. Texts are 1252; names go on the wire as UTF-8.
//
// Thread safety: any thread; one call is one session.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/secret.h"

namespace plat::net {

struct FtpsEndpoint {
  std::string server{};  // "host" or "host:port"
  std::string user{};
  plat::Secret password{};
  std::string ca_file{};        // system path of the trusted authorities; empty: the system store
  long connect_timeout = 60;    // seconds from the connect to the end of the log-in
  long low_speed_bytes = 1024;      // bytes per second; 0: no low-speed bound
  long low_speed_seconds = 60;      // slower than low_speed_bytes this long: abandoned
  long response_timeout = 60;       // seconds a command may wait for the server's answer
  long total_timeout = 900;         // seconds for the whole session; 0: none
  int64_t max_download_bytes = 256 * 1024 * 1024;  // a larger download is abandoned
  std::function<void()> on_activity{};             // the session still runs
};

enum class FtpsFailure {
  kNone,
  kSetting,        // server or file name refused before any connection
  kConnection,     // no connection, time-out, no TLS spoken
  kCertificate,    // certificate or host name not trusted
  kLogin,          // account refused
  kRemoteMissing,  // the file is not on the server
  kTransfer,       // cut, refused, incomplete, too slow, too long or too big
                   // transfer, refused rename
  kLocalFile,      // the local file cannot be read or written
};

struct FtpsResult {
  FtpsFailure failure = FtpsFailure::kNone;
  std::string message{};  // 1252; empty on success
  // kLocalFile: the local file (the system path given) and the plat::os code
  // of its failure (kDiskFull, kPathNotFound, ...), for the caller's words.
  std::string local_file{};
  int local_code = 0;
  bool ok() const { return failure == FtpsFailure::kNone; }
};

// Whether `name` may be used as the remote file name: not empty, no "/",
// "\", "..", or control character.
bool IsAcceptableRemoteName(const std::string& name);
// "ftps://" + server + "/" + the escaped name; empty when the server or the
// name is refused.
std::string FtpsAddress(const std::string& server, const std::string& remote_name);

// Fetches `remote_name` into the local file `local_path` (a system path).
FtpsResult FtpsDownload(const FtpsEndpoint& endpoint, const std::string& remote_name,
                        const std::string& local_path);
// Sends the local file `local_path` (a system path) as `remote_name`.
FtpsResult FtpsUpload(const FtpsEndpoint& endpoint, const std::string& local_path,
                      const std::string& remote_name);

}  // namespace plat::net
