#pragma once
// A throwaway MariaDB server for tests: its data folder, Unix socket and
// client options live in a fresh folder below /tmp (short, for the socket
// path), networking is off. The server dies with the test process
// (PR_SET_PDEATHSIG) and is stopped by its pid when the object goes; the
// folder is removed. The account (root without password on this private
// server) is in an owner-only options file, never on a command line.
//
// Test code only: plain POSIX, programs started with argument vectors.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace juv::sqlexport::testing {

inline constexpr const char* kMariaDbd = "/usr/sbin/mariadbd";
inline constexpr const char* kInstallDb = "/usr/bin/mariadb-install-db";
inline constexpr const char* kClient = "/usr/bin/mariadb";

// Starts `argv` with stdin from `in` (or /dev/null) and stdout and stderr
// into `out` (or /dev/null); the child dies with this process.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& in,
                   const std::string& out) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  const int fd_in = open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
  const int fd_out =
      open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd_in < 0 || fd_out < 0) _exit(127);
  dup2(fd_in, 0);
  dup2(fd_out, 1);
  dup2(fd_out, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

inline int WaitFor(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class MariaDbServer {
 public:
  static bool Available() {
    return access(kMariaDbd, X_OK) == 0 && access(kInstallDb, X_OK) == 0 &&
           access(kClient, X_OK) == 0;
  }

  MariaDbServer() {
    char pattern[] = "/tmp/juvmdb.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      error_ = "no temporary folder";
      return;
    }
    dir_ = pattern;
    socket_ = (dir_ / "sock").string();
    options_ = (dir_ / "client.cnf").string();
    {
      std::ofstream cnf(options_);
      cnf << "[client]\nuser=root\nsocket=" << socket_ << "\n";
    }
    chmod(options_.c_str(), S_IRUSR | S_IWUSR);
    const std::string data = (dir_ / "data").string();
    // A temporary folder of its own: two servers bootstrapping at the same
    // time in the shared /tmp name their temporary tables alike.
    const std::string tmp = (dir_ / "tmp").string();
    std::filesystem::create_directories(tmp);
    std::vector<std::string> user = {"--tmpdir=" + tmp};
    if (geteuid() == 0) user.push_back("--user=root");
    std::vector<std::string> install = {
        kInstallDb,          "--no-defaults",
        "--datadir=" + data, "--auth-root-authentication-method=normal",
        "--skip-test-db",    "--skip-name-resolve"};
    install.insert(install.end(), user.begin(), user.end());
    const std::string install_log = (dir_ / "install.log").string();
    if (WaitFor(Spawn(install, "", install_log)) != 0) {
      error_ = "mariadb-install-db failed: " + ReadAll(install_log);
      return;
    }
    std::vector<std::string> server = {kMariaDbd,
                                       "--no-defaults",
                                       "--datadir=" + data,
                                       "--socket=" + socket_,
                                       "--skip-networking",
                                       "--pid-file=" + (dir_ / "server.pid").string(),
                                       "--innodb-buffer-pool-size=32M",
                                       "--innodb-log-file-size=16M",
                                       "--innodb-flush-log-at-trx-commit=0",
                                       "--innodb-doublewrite=0",
                                       "--skip-log-bin",
                                       "--event-scheduler=OFF"};
    server.insert(server.end(), user.begin(), user.end());
    log_ = (dir_ / "server.log").string();
    pid_ = Spawn(server, "", log_);
    for (int i = 0; i < 600; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        error_ = "mariadbd ended: " + ReadAll(log_);
        return;
      }
      if (std::filesystem::exists(socket_) && Sql("SELECT 1").rfind("1", 0) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error_ = "mariadbd did not answer: " + ReadAll(log_);
  }

  ~MariaDbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      for (int i = 0; i < 300; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = 0;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (pid_ > 0) {
        kill(pid_, SIGKILL);
        (void)waitpid(pid_, nullptr, 0);
      }
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  MariaDbServer(const MariaDbServer&) = delete;
  MariaDbServer& operator=(const MariaDbServer&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Runs the client on `script` (a host file); the exit status, and what it
  // wrote into `output`.
  int Load(const std::string& script, std::string* output = nullptr) {
    const std::string out = (dir_ / "client.out").string();
    // The session clock stands still, so that the rows' timestamps repeat.
    const int status = WaitFor(
        Spawn({kClient, "--defaults-file=" + options_, "--init-command=SET timestamp=1765000000"},
              script, out));
    if (output != nullptr) *output = ReadAll(out);
    return status;
  }

  // One statement's result: rows on lines, columns by TAB; "" on failure.
  std::string Sql(const std::string& statement, const std::string& database = {}) {
    std::vector<std::string> argv = {kClient, "--defaults-file=" + options_, "--batch",
                                     "--skip-column-names", "--default-character-set=utf8mb4"};
    if (!database.empty()) argv.push_back("--database=" + database);
    argv.push_back("--execute=" + statement);
    const std::string out = (dir_ / "sql.out").string();
    if (WaitFor(Spawn(argv, "", out)) != 0) return "";
    return ReadAll(out);
  }

  // The results of many statements, one after the other, as Sql gives
  // them; read from a file, as a command line holds only so much.
  std::string SqlScript(const std::string& statements, const std::string& database) {
    const std::string in = (dir_ / "script.sql").string();
    {
      std::ofstream file(in, std::ios::binary);
      file << statements;
    }
    const std::vector<std::string> argv = {kClient,
                                           "--defaults-file=" + options_,
                                           "--batch",
                                           "--skip-column-names",
                                           "--database=" + database,
                                           "--default-character-set=utf8mb4"};
    const std::string out = (dir_ / "sql.out").string();
    if (WaitFor(Spawn(argv, in, out)) != 0) return "";
    return ReadAll(out);
  }

 private:
  std::filesystem::path dir_;
  std::string socket_;
  std::string options_;
  std::string log_;
  std::string error_;
  pid_t pid_ = 0;
};

}  // namespace juv::sqlexport::testing
