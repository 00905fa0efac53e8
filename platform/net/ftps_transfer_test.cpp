#include "platform/net/ftps_transfer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/testing/ftps_test_server.h"
#include "platform/net/testing/loopback_server.h"
#include "platform/os/file_ops.h"
#include "platform/os/os_status.h"

namespace plat::net {
namespace {

namespace fs = std::filesystem;
using testing::FtpsServerOptions;
using testing::FtpsTestServer;
using testing::TestCertificates;

constexpr const char kUser[] = "zivo";
constexpr const char kPassword[] = "Pw-7xQ!geheim";

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Large files compared without GoogleTest's line diff, which for 100 000
// lines takes more memory than the machine has.
void ExpectSameBytes(const std::string& got, const std::string& want) {
  EXPECT_EQ(got.size(), want.size());
  const auto differs = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  EXPECT_TRUE(got == want) << "first difference at byte " << (differs.first - got.begin());
}

// 100 000 lines as the exchange writes them: far more than any cut.
std::string BigFile() {
  std::string bytes = "Lagerbestand Zivo\t01.03.2026\r\n";
  for (int i = 0; i < 100000; ++i) bytes += "ED" + std::to_string(100000 + i) + "\t12\r\n";
  return bytes;
}

class FtpsTransferTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/juvftps.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    certificates_folder_ = new fs::path(pattern);
    certificates_ = new TestCertificates(*certificates_folder_);
  }
  static void TearDownTestSuite() {
    delete certificates_;
    std::error_code ec;
    fs::remove_all(*certificates_folder_, ec);
    delete certificates_folder_;
  }

  void SetUp() override {
    ASSERT_TRUE(certificates_->ok()) << "openssl could not make the test certificates";
    char pattern[] = "/tmp/juvftpt.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    home_ = root_ / "home";
    local_ = root_ / "local";
    fs::create_directories(home_);
    fs::create_directories(local_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::unique_ptr<FtpsTestServer> Start(FtpsServerOptions options = {},
                                        const std::string& certificate = "server.pem") {
    options.user = kUser;
    options.password = kPassword;
    options.home = home_.string();
    options.certificate = certificates_->Path(certificate);
    auto server = std::make_unique<FtpsTestServer>(options);
    EXPECT_TRUE(server->ok()) << server->error();
    return server;
  }

  FtpsEndpoint Endpoint(const FtpsTestServer& server) const {
    return {.server = server.address(),
            .user = kUser,
            .password = plat::Secret(kPassword),
            .ca_file = certificates_->Path("ca.pem")};
  }

  static void ExpectNoAccount(const FtpsResult& result) {
    EXPECT_EQ(result.message.find(kPassword), std::string::npos) << result.message;
    EXPECT_EQ(result.message.find(kUser), std::string::npos) << result.message;
  }

  static fs::path* certificates_folder_;
  static TestCertificates* certificates_;
  fs::path root_;
  fs::path home_;
  fs::path local_;
};

fs::path* FtpsTransferTest::certificates_folder_ = nullptr;
TestCertificates* FtpsTransferTest::certificates_ = nullptr;

TEST(FtpsAddressTest, EscapesTheNameAndRefusesWhatCouldLeaveTheLoginFolder) {
  struct Case {
    const char* server;
    std::string name;
    const char* address;  // "" for refused
  };
  const Case kCases[] = {
      {"ftp.example.org", "qw_bestand_an_qs.txt", "ftps://ftp.example.org/qw_bestand_an_qs.txt"},
      {"ftp.example.org:2990", "Bestand Zivo#1.txt",
       "ftps://ftp.example.org:2990/Bestand%20Zivo%231.txt"},
      {"10.0.0.5", "B\xE4nde.txt", "ftps://10.0.0.5/B%C3%A4nde.txt"},  // UTF-8 on the wire
      {"ftp.example.org", "?x=1&y", "ftps://ftp.example.org/%3Fx%3D1%26y"},
      {"ftp.example.org", "", ""},
      {"ftp.example.org", "sub/datei.txt", ""},
      {"ftp.example.org", "sub\\datei.txt", ""},
      {"ftp.example.org", "..", ""},
      {"ftp.example.org", "a..b", ""},
      {"ftp.example.org", "datei.txt\r\nDELE x", ""},
      {"ftp.example.org", std::string("da\ttei"), ""},
      {"user:pw@ftp.example.org", "datei.txt", ""},
      {"ftp.example.org/pfad", "datei.txt", ""},
      {"", "datei.txt", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.server) + " " + c.name);
    EXPECT_EQ(FtpsAddress(c.server, c.name), c.address);
  }
}

TEST_F(FtpsTransferTest, UploadThenDownloadKeepsEveryByte) {
  auto server = Start();
  ASSERT_TRUE(server->ok());
  std::string bytes = BigFile();
  bytes += std::string("\x00\xFF\x1A\r\n", 5);
  WriteAll(local_ / "out.txt", bytes);
  WriteAll(home_ / "bestand.txt", "alter Stand\r\n");

  const FtpsResult up = FtpsUpload(Endpoint(*server), (local_ / "out.txt").string(), "bestand.txt");
  ASSERT_TRUE(up.ok()) << up.message;
  ExpectSameBytes(ReadAll(home_ / "bestand.txt"), bytes);            // replaced the older file
  EXPECT_EQ(Names(home_), std::vector<std::string>{"bestand.txt"});  // no ".part" left

  WriteAll(local_ / "in.txt", "ein altes Ergebnis");
  const FtpsResult down =
      FtpsDownload(Endpoint(*server), "bestand.txt", (local_ / "in.txt").string());
  ASSERT_TRUE(down.ok()) << down.message;
  ExpectSameBytes(ReadAll(local_ / "in.txt"), bytes);
  EXPECT_EQ(Names(local_), (std::vector<std::string>{"in.txt", "out.txt"}));
  EXPECT_EQ(fs::status(local_ / "in.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FtpsTransferTest, FailedDownloadsLeaveTheLocalFileAsItWas) {
  struct Case {
    const char* name;
    FtpsServerOptions options;
    const char* certificate;
    bool trust_store;  // no authority file: the system's store
    std::optional<std::string> password;
    std::string remote;
    FtpsFailure failure;
  };
  const Case kCases[] = {
      {"wrong password", {}, "server.pem", false, "falsch", "bestand.txt", FtpsFailure::kLogin},
      {"system store", {}, "server.pem", true, {}, "bestand.txt", FtpsFailure::kCertificate},
      {"certificate for localhost only",
       {},
       "localhost.pem",
       false,
       {},
       "bestand.txt",
       FtpsFailure::kCertificate},
      {"unknown authority", {}, "other.pem", false, {}, "bestand.txt", FtpsFailure::kCertificate},
      {"plain FTP",
       {.plain = true},
       "server.pem",
       false,
       {},
       "bestand.txt",
       FtpsFailure::kConnection},
      {"remote file missing",
       {},
       "server.pem",
       false,
       {},
       "fehlt.txt",
       FtpsFailure::kRemoteMissing},
      {"cut after 64 KB",
       {.cut_after_bytes = 64 * 1024},
       "server.pem",
       false,
       {},
       "bestand.txt",
       FtpsFailure::kTransfer},
  };
  const std::string old_local = "Lagerbestand Zivo\t28.02.2026\r\nALT\t1\r\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteAll(home_ / "bestand.txt", BigFile());
    WriteAll(local_ / "in.txt", old_local);
    auto server = Start(c.options, c.certificate);
    ASSERT_TRUE(server->ok());
    FtpsEndpoint endpoint = Endpoint(*server);
    if (c.trust_store) endpoint.ca_file.clear();
    if (c.password) endpoint.password = plat::Secret(*c.password);
    const FtpsResult result = FtpsDownload(endpoint, c.remote, (local_ / "in.txt").string());
    EXPECT_EQ(result.failure, c.failure) << result.message;
    EXPECT_NE(result.message.find(server->address()), std::string::npos) << result.message;
    ExpectNoAccount(result);
    EXPECT_EQ(ReadAll(local_ / "in.txt"), old_local);
    EXPECT_EQ(Names(local_), std::vector<std::string>{"in.txt"});  // no temporary file left
  }
}

TEST_F(FtpsTransferTest, NoServerIsAConnectionFailure) {
  const FtpsEndpoint endpoint{
      .server = "127.0.0.1:" + std::to_string(testing::LoopbackServer::ClosedPort()),
      .user = kUser,
      .password = plat::Secret(kPassword)};
  const FtpsResult result = FtpsDownload(endpoint, "bestand.txt", (local_ / "in.txt").string());
  EXPECT_EQ(result.failure, FtpsFailure::kConnection) << result.message;
  ExpectNoAccount(result);
  EXPECT_TRUE(Names(local_).empty());
}

TEST_F(FtpsTransferTest, FailedUploadsLeaveTheServersFileWhole) {
  struct Case {
    const char* name;
    FtpsServerOptions options;
    const char* says;  // part of the message
  };
  const Case kCases[] = {
      {"cut after 64 KB", {.cut_after_bytes = 64 * 1024}, ""},
      // A 226 for a file the server did not take whole.
      {"cut file confirmed",
       {.cut_upload = 114688},
       "Datei bestand.txt.part unvollständig hochgeladen (114688 von 1300030 Bytes), nicht "
       "übernommen"},
      {"size differs",
       {.size_says = 2000000},
       "Server meldet für die hochgeladene Datei bestand.txt.part 2000000 statt 1300030 Bytes, "
       "nicht übernommen"},
      {"no size named",
       {.no_size = true, .no_listing = true},
       "Server nennt die Größe der hochgeladenen Datei bestand.txt.part nicht"},
      {"rename refused",
       {.refuse_rename = true},
       "Umbenennen der hochgeladenen Datei bestand.txt.part in bestand.txt vom Server "
       "abgelehnt (550)"},
  };
  const std::string old_remote = "Lagerbestand Zivo\t28.02.2026\r\nALT\t1\r\n";
  WriteAll(local_ / "out.txt", BigFile());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteAll(home_ / "bestand.txt", old_remote);
    auto server = Start(c.options);
    ASSERT_TRUE(server->ok());
    const FtpsResult result =
        FtpsUpload(Endpoint(*server), (local_ / "out.txt").string(), "bestand.txt");
    EXPECT_EQ(result.failure, FtpsFailure::kTransfer) << result.message;
    EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
    ExpectNoAccount(result);
    EXPECT_EQ(ReadAll(home_ / "bestand.txt"), old_remote);
    fs::remove(home_ / "bestand.txt.part");
  }
}

// A file larger than the bound, a server that sends a few bytes a second for
// ever or falls silent after the log-in, ends the download with the bound it
// hit; the local file stays.
TEST_F(FtpsTransferTest, DownloadsEndAtTheirSizeAndTimeBounds) {
  struct Case {
    const char* name;
    FtpsServerOptions server;
    FtpsEndpoint bounds;  // only the bounds are taken
    const char* says;
  };
  const Case kCases[] = {
      {"larger than the size bound",
       {},
       {.max_download_bytes = 1000},
       "Datei auf dem Server zu groß (mehr als 1000 Bytes), abgebrochen"},
      {"trickle below the low-speed bound",
       {.trickle = true},
       {.low_speed_bytes = 100, .low_speed_seconds = 1},
       "Übertragung zu langsam (weniger als 100 Bytes/s während 1 s), abgebrochen"},
      {"trickle past the total bound",
       {.trickle = true},
       {.low_speed_bytes = 0, .total_timeout = 1},
       "Übertragung dauert länger als 1 s, abgebrochen"},
      {"silent after the log-in",
       {.mute = true},
       {.response_timeout = 1},
       "Server antwortet nicht bei PBSZ/PROT innerhalb von 1 s, abgebrochen"},
  };
  const std::string old_local = "Lagerbestand Zivo\t28.02.2026\r\nALT\t1\r\n";
  WriteAll(home_ / "bestand.txt", BigFile());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteAll(local_ / "in.txt", old_local);
    auto server = Start(c.server);
    ASSERT_TRUE(server->ok());
    FtpsEndpoint endpoint = Endpoint(*server);
    endpoint.low_speed_bytes = c.bounds.low_speed_bytes;
    endpoint.low_speed_seconds = c.bounds.low_speed_seconds;
    endpoint.response_timeout = c.bounds.response_timeout;
    endpoint.total_timeout = c.bounds.total_timeout;
    endpoint.max_download_bytes = c.bounds.max_download_bytes;
    const FtpsResult result = FtpsDownload(endpoint, "bestand.txt", (local_ / "in.txt").string());
    EXPECT_EQ(result.failure, FtpsFailure::kTransfer) << result.message;
    EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(server->address()), std::string::npos) << result.message;
    ExpectNoAccount(result);
    EXPECT_EQ(ReadAll(local_ / "in.txt"), old_local);
    EXPECT_EQ(Names(local_), std::vector<std::string>{"in.txt"});
  }
}

// The connection bound covers everything up to the end of the log-in; a
// server silent in any of its steps is named by that step.
TEST_F(FtpsTransferTest, SilentSetUpIsNamedByItsStep) {
  struct Case {
    const char* name;
    std::optional<FtpsServerOptions> server;  // nullopt: a port that never speaks TLS
    const char* says;
  };
  const Case kCases[] = {
      {"no TLS", std::nullopt,
       "Server antwortet nicht beim Verbindungsaufbau (TCP/TLS) innerhalb von 1 s, abgebrochen"},
      {"no greeting", FtpsServerOptions{.no_greeting = true},
       "Server antwortet nicht bei der Begrüßung innerhalb von 1 s, abgebrochen"},
      {"silent at the log-in", FtpsServerOptions{.mute_at = "USER"},
       "Server antwortet nicht bei der Anmeldung (USER/PASS) innerhalb von 1 s, abgebrochen"},
      {"silent after the log-in", FtpsServerOptions{.mute = true},
       "Server antwortet nicht bei PBSZ/PROT innerhalb von 1 s, abgebrochen"},
  };
  WriteAll(home_ / "bestand.txt", BigFile());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FtpsTestServer> server;
    FtpsEndpoint endpoint{.user = kUser,
                          .password = plat::Secret(kPassword),
                          .ca_file = certificates_->Path("ca.pem")};
    // A socket that takes connections (the kernel accepts them) and never
    // answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{silent};
    if (c.server) {
      server = Start(*c.server);
      ASSERT_TRUE(server->ok());
      endpoint.server = server->address();
    } else {
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t len = sizeof addr;
      ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), len), 0);
      ASSERT_EQ(::listen(silent, 4), 0);
      ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len), 0);
      endpoint.server = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    }
    endpoint.connect_timeout = 1;  // the response bound stays far above it
    for (const bool upload : {false, true}) {
      SCOPED_TRACE(upload ? "upload" : "download");
      WriteAll(local_ / "in.txt", "Lagerbestand Zivo\t28.02.2026\r\n");
      const FtpsResult result =
          upload ? FtpsUpload(endpoint, (local_ / "in.txt").string(), "bestand.txt")
                 : FtpsDownload(endpoint, "bestand.txt", (local_ / "in.txt").string());
      EXPECT_EQ(result.failure, FtpsFailure::kTransfer) << result.message;
      EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
      EXPECT_NE(result.message.find(endpoint.server), std::string::npos) << result.message;
      ExpectNoAccount(result);
    }
  }
}

// What arrived is what came until the server ended the data connection: a
// file longer or shorter than any size the server named is refused, and the
// local file stays as it was.
TEST_F(FtpsTransferTest, DownloadsThatDisagreeWithTheAnnouncedSizeAreRefused) {
  const std::string three_lines =
      "Lagerbestand Zivo\t16.12.2026\r\n"
      "ED100     \t1248\r\n"
      "ED200     \t7\r\n";
  const std::string file = three_lines + "ED300     \t-5\r\n";
  const long whole = static_cast<long>(file.size());
  const long line_end = static_cast<long>(three_lines.size());
  const std::string more = " statt ";
  struct Case {
    const char* name;
    FtpsServerOptions options;
    std::string says;  // empty: taken
  };
  const Case kCases[] = {
      {"SIZE ends at a line end before the file does",
       {.size_says = line_end},
       "Server hat mehr gesendet als angekündigt (" + std::to_string(whole) + more +
           std::to_string(line_end) + " Bytes), Download nicht übernommen"},
      {"SIZE ends in the middle of a line",
       {.size_says = line_end - 5},
       "Server hat mehr gesendet als angekündigt (" + std::to_string(whole) + more +
           std::to_string(line_end - 5) + " Bytes)"},
      {"SIZE beyond the file",
       {.size_says = whole + 3},
       "unvollständig übertragen (" + std::to_string(whole) + " von " + std::to_string(whole + 3) +
           " Bytes)"},
      {"SIZE short, the 150 reply true",
       {.size_says = line_end, .size_in_150 = true},
       "mehr gesendet als angekündigt"},
      {"SIZE true, the data ended cleanly in the middle of a line",
       {.short_at = line_end - 5},
       "unvollständig übertragen (" + std::to_string(line_end - 5) + " von " +
           std::to_string(whole) + " Bytes)"},
      {"no SIZE, the 150 reply names a cut file",
       {.no_size = true, .short_file = true, .size_in_150 = true},
       "unvollständig übertragen ("},
      {"no SIZE, the 150 reply true", {.no_size = true, .size_in_150 = true}, ""},
      {"SIZE and the 150 reply true", {.size_in_150 = true}, ""},
  };
  const std::string old_local = "Lagerbestand Zivo\t28.02.2026\r\nALT\t1\r\n";
  WriteAll(home_ / "bestand.txt", file);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteAll(local_ / "in.txt", old_local);
    auto server = Start(c.options);
    ASSERT_TRUE(server->ok());
    const FtpsResult result =
        FtpsDownload(Endpoint(*server), "bestand.txt", (local_ / "in.txt").string());
    EXPECT_EQ(Names(local_), std::vector<std::string>{"in.txt"});
    if (c.says.empty()) {
      EXPECT_TRUE(result.ok()) << result.message;
      EXPECT_EQ(ReadAll(local_ / "in.txt"), file);
      continue;
    }
    EXPECT_EQ(result.failure, FtpsFailure::kTransfer) << result.message;
    EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
    // Too much is not "incomplete".
    if (c.says.find("mehr") != std::string::npos) {
      EXPECT_EQ(result.message.find("unvollständig"), std::string::npos) << result.message;
    }
    ExpectNoAccount(result);
    EXPECT_EQ(ReadAll(local_ / "in.txt"), old_local);
  }
}

// A server that announces no size and ends the data connection cleanly at a
// line end: only the listing can tell the cut file from a whole one, and
// without a size in the listing the download is refused.
TEST_F(FtpsTransferTest, DownloadsWithoutAnnouncedSizeAreCheckedAgainstTheListing) {
  struct Case {
    const char* name;
    FtpsServerOptions options;
    bool ok;
    const char* says;  // part of the message
  };
  const Case kCases[] = {
      {"cut, size refused, MLSD lists it",
       {.no_size = true, .short_file = true},
       false,
       "unvollständig übertragen ("},
      {"cut, size refused, LIST lists it",
       {.no_size = true, .short_file = true, .no_mlsd = true},
       false,
       "unvollständig übertragen ("},
      {"cut, size refused, no listing",
       {.no_size = true, .short_file = true, .no_listing = true},
       false,
       "Server nennt die Dateigröße nicht"},
      {"cut, size announced", {.short_file = true}, false, ""},
      {"whole, size refused, MLSD lists it", {.no_size = true}, true, ""},
      {"whole, size refused, LIST lists it", {.no_size = true, .no_mlsd = true}, true, ""},
      {"whole, size refused, no listing",
       {.no_size = true, .no_listing = true},
       false,
       "Server nennt die Dateigröße nicht"},
  };
  const std::string old_local = "Lagerbestand Zivo\t28.02.2026\r\nALT\t1\r\n";
  // A name with a blank, beside a name it ends with, so that a listing is
  // read by whole names.
  const std::string remote = "Bestand Zivo.txt";
  WriteAll(home_ / remote, BigFile());
  WriteAll(home_ / "Zivo.txt", "Lagerbestand Zivo\t01.03.2026\r\n");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteAll(local_ / "in.txt", old_local);
    auto server = Start(c.options);
    ASSERT_TRUE(server->ok());
    const FtpsResult result = FtpsDownload(Endpoint(*server), remote, (local_ / "in.txt").string());
    EXPECT_EQ(Names(local_), std::vector<std::string>{"in.txt"});
    if (c.ok) {
      EXPECT_TRUE(result.ok()) << result.message;
      EXPECT_EQ(ReadAll(local_ / "in.txt"), BigFile());
      continue;
    }
    EXPECT_EQ(result.failure, FtpsFailure::kTransfer) << result.message;
    EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(server->address()), std::string::npos) << result.message;
    ExpectNoAccount(result);
    EXPECT_EQ(ReadAll(local_ / "in.txt"), old_local);
  }
}

// An account of one letter each: the messages keep their words and paths;
// only where the account stands as a value would it be blanked.
TEST_F(FtpsTransferTest, ShortAccountLeavesMessagesWhole) {
  struct Case {
    const char* name;
    FtpsServerOptions options;
    const char* certificate;
    std::string remote;
    const char* says;
  };
  const Case kCases[] = {
      {"certificate for localhost only", {}, "localhost.pem", "bestand.txt",
       "gilt nicht für diesen Servernamen"},
      {"no size anywhere",
       {.no_size = true, .no_listing = true},
       "server.pem",
       "bestand.txt",
       "Server nennt die Dateigröße nicht"},
      {"trickle below the low-speed bound",
       {.trickle = true},
       "server.pem",
       "bestand.txt",
       "Übertragung zu langsam"},
  };
  WriteAll(home_ / "bestand.txt", BigFile());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FtpsServerOptions options = c.options;
    options.user = "u";
    options.password = "p";
    options.home = home_.string();
    options.certificate = certificates_->Path(c.certificate);
    FtpsTestServer server(options);
    ASSERT_TRUE(server.ok()) << server.error();
    const FtpsEndpoint endpoint{.server = server.address(),
                                .user = "u",
                                .password = plat::Secret(std::string("p")),
                                .ca_file = certificates_->Path("ca.pem"),
                                .low_speed_bytes = 100,
                                .low_speed_seconds = 1};
    const FtpsResult result = FtpsDownload(endpoint, c.remote, (local_ / "in.txt").string());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
    EXPECT_EQ(result.message.find("***"), std::string::npos) << result.message;
  }
}

TEST_F(FtpsTransferTest, UploadReplacesOnServersThatDoNotRenameOverAFile) {
  auto server = Start({.no_replace = true});
  ASSERT_TRUE(server->ok());
  WriteAll(home_ / "bestand.txt", "alter Stand\r\n");
  WriteAll(local_ / "out.txt", "neuer Stand\r\n");
  const FtpsResult up = FtpsUpload(Endpoint(*server), (local_ / "out.txt").string(), "bestand.txt");
  ASSERT_TRUE(up.ok()) << up.message;
  EXPECT_EQ(ReadAll(home_ / "bestand.txt"), "neuer Stand\r\n");
  EXPECT_EQ(Names(home_), std::vector<std::string>{"bestand.txt"});
}

// A loaded server finishes the data connection's TLS late: its session
// tickets come after the client sent the file. Closed at once, the client's
// socket would answer them with a reset, and the server's system would drop
// what the server had not read yet. (Without the wait, about one run in six
// of this test cuts the file.)
TEST_F(FtpsTransferTest, UploadWaitsForTheServerToEndTheDataConnection) {
  auto server = Start({.late_handshake = true});
  ASSERT_TRUE(server->ok());
  const std::string bytes = BigFile();
  WriteAll(local_ / "out.txt", bytes);
  const FtpsResult up = FtpsUpload(Endpoint(*server), (local_ / "out.txt").string(), "bestand.txt");
  ASSERT_TRUE(up.ok()) << up.message;
  ExpectSameBytes(ReadAll(home_ / "bestand.txt"), bytes);
}

// Where SIZE is refused, the listing names the size the server took.
TEST_F(FtpsTransferTest, UploadIsCheckedByTheListingWhereSizeIsRefused) {
  const FtpsServerOptions kServers[] = {{.no_size = true}, {.no_size = true, .no_mlsd = true}};
  WriteAll(local_ / "out.txt", "neuer Stand\r\n");
  for (const FtpsServerOptions& options : kServers) {
    SCOPED_TRACE(options.no_mlsd ? "LIST" : "MLSD");
    WriteAll(home_ / "bestand.txt", "alter Stand\r\n");
    auto server = Start(options);
    ASSERT_TRUE(server->ok());
    const FtpsResult up =
        FtpsUpload(Endpoint(*server), (local_ / "out.txt").string(), "bestand.txt");
    ASSERT_TRUE(up.ok()) << up.message;
    EXPECT_EQ(ReadAll(home_ / "bestand.txt"), "neuer Stand\r\n");
    EXPECT_EQ(Names(home_), std::vector<std::string>{"bestand.txt"});
  }
}

// A local file that cannot be written or read is named with the code of its
// failure, for the caller's words; the host's (English) words stay out, and
// nothing is left behind.
TEST_F(FtpsTransferTest, LocalFileFaultsNameTheFileAndTheirCode) {
  auto server = Start();
  ASSERT_TRUE(server->ok());
  WriteAll(home_ / "bestand.txt", "Lagerbestand Zivo\t01.03.2026\r\n");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool upload;
    fs::path file;
    int code;
    const char* says;
  };
  const Case kCases[] = {
      {"a folder where the download goes", [&] { fs::create_directories(local_ / "in.txt" / "x"); },
       false, local_ / "in.txt", os::kAccessDenied, "lokale Datei kann nicht geschrieben werden: "},
      {"the download's folder missing", [] {}, false, local_ / "fehlt" / "in.txt",
       os::kPathNotFound, "lokale Datei kann nicht geschrieben werden: "},
      {"a full disk under the download", [] { os::FailNthWriteForTest(1); }, false,
       local_ / "voll.txt", os::kDiskFull, "lokale Datei kann nicht geschrieben werden: "},
      {"the file to send missing", [] {}, true, local_ / "fehlt.txt", os::kFileNotFound,
       "lokale Datei kann nicht gelesen werden: "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const FtpsResult result = c.upload
                                  ? FtpsUpload(Endpoint(*server), c.file.string(), "bestand.txt")
                                  : FtpsDownload(Endpoint(*server), "bestand.txt", c.file.string());
    os::FailNthWriteForTest(0);
    EXPECT_EQ(result.failure, FtpsFailure::kLocalFile) << result.message;
    EXPECT_EQ(result.local_code, c.code) << result.message;
    EXPECT_EQ(result.local_file, c.file.string());
    EXPECT_NE(result.message.find(c.says + c.file.string()), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("(Fehler: " + std::to_string(-c.code) + ")"), std::string::npos)
        << result.message;
    for (const char* english : {"No such", "Is a directory", "No space"}) {
      EXPECT_EQ(result.message.find(english), std::string::npos) << result.message;
    }
  }
  EXPECT_EQ(Names(local_), std::vector<std::string>{"in.txt"});
  EXPECT_EQ(Names(home_), std::vector<std::string>{"bestand.txt"});
  // A refused remote name never reaches the server.
  const FtpsResult refused =
      FtpsUpload(Endpoint(*server), (local_ / "in.txt").string(), "../bestand.txt");
  EXPECT_EQ(refused.failure, FtpsFailure::kSetting);
}

TEST_F(FtpsTransferTest, RefusedSettingsNeverReachTheServerNorTheMessage) {
  auto server = Start();
  ASSERT_TRUE(server->ok());
  WriteAll(home_ / "bestand.txt", "Lagerbestand Zivo\t01.03.2026\r\n");
  WriteAll(local_ / "out.txt", "neuer Stand\r\n");
  // An account written into the server setting, as some write FTP addresses.
  FtpsEndpoint in_address = Endpoint(*server);
  in_address.server = "zivo:Anders-42@" + server->address();
  FtpsResult result = FtpsDownload(in_address, "bestand.txt", (local_ / "in.txt").string());
  EXPECT_EQ(result.failure, FtpsFailure::kSetting);
  EXPECT_EQ(result.message.find("Anders-42"), std::string::npos) << result.message;
  result = FtpsUpload(in_address, (local_ / "out.txt").string(), "bestand.txt");
  EXPECT_EQ(result.failure, FtpsFailure::kSetting);
  EXPECT_EQ(result.message.find("Anders-42"), std::string::npos) << result.message;
  // No name: nothing is sent, not even "<name>.part".
  result = FtpsUpload(Endpoint(*server), (local_ / "out.txt").string(), "");
  EXPECT_EQ(result.failure, FtpsFailure::kSetting) << result.message;
  EXPECT_EQ(Names(home_), std::vector<std::string>{"bestand.txt"});
  EXPECT_EQ(Names(local_), std::vector<std::string>{"out.txt"});
}

// The transfer library's reasons reach the user in German, with the
// server's reply code where it gave one.
TEST_F(FtpsTransferTest, ReasonsAreGermanWithTheServersCode) {
  struct Case {
    const char* name;
    FtpsServerOptions server;
    const char* certificate;
    const char* password;  // nullptr: the right one
    const char* remote;
    const char* says;
  };
  const Case kCases[] = {
      {"wrong password", {}, "server.pem", "falsch", "bestand.txt",
       "Anmeldung vom Server abgelehnt (530)"},
      {"file not on the server", {}, "server.pem", nullptr, "fehlt.txt",
       "Datei auf dem Server nicht vorhanden oder nicht lesbar (550)"},
      {"authority not trusted", {}, "other.pem", nullptr, "bestand.txt",
       "Zertifikat des Servers nicht vertrauenswürdig: Aussteller unbekannt"},
      {"no TLS at all", {.plain = true}, "server.pem", nullptr, "bestand.txt",
       "TLS-Verbindung gescheitert"},
  };
  WriteAll(home_ / "bestand.txt", BigFile());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto server = Start(c.server, c.certificate);
    ASSERT_TRUE(server->ok());
    FtpsEndpoint endpoint = Endpoint(*server);
    if (c.password != nullptr) endpoint.password = plat::Secret(std::string(c.password));
    const FtpsResult result = FtpsDownload(endpoint, c.remote, (local_ / "in.txt").string());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
    ExpectNoAccount(result);
  }
}

// A data connection that never comes up, and a server silent after the
// upload, each cost one bound and are named by their step. libcurl would try
// PASV after EPSV, and wait for the answer to QUIT, each another bound.
TEST_F(FtpsTransferTest, SilentStepsCostOneBoundAndAreNamed) {
  struct Case {
    const char* name;
    FtpsServerOptions server;
    bool upload;
    const char* says;
  };
  const Case kCases[] = {
      {"data connection silent, download",
       {.silent_data = true, .log_commands = "commands.txt"},
       false,
       "Server antwortet nicht beim Aufbau der Datenverbindung (TCP/TLS) innerhalb von 2 s"},
      {"data connection silent, upload",
       {.silent_data = true, .log_commands = "commands.txt"},
       true,
       "Server antwortet nicht beim Aufbau der Datenverbindung (TCP/TLS) innerhalb von 2 s"},
      {"silent at RETR",
       {.mute_at = "RETR"},
       false,
       "Server antwortet nicht auf RETR innerhalb von 2 s"},
      {"silent at STOR",
       {.mute_at = "STOR"},
       true,
       "Server antwortet nicht auf STOR innerhalb von 2 s"},
      // The data connection is open (TCP) but its TLS waits, as a server's
      // does that takes it up only once it serves the command: what went
      // unanswered is the command.
      {"silent at RETR, data connection open",
       {.mute_at = "RETR", .silent_data = true},
       false,
       "Server antwortet nicht auf RETR innerhalb von 2 s"},
      {"silent at STOR, data connection open",
       {.mute_at = "STOR", .silent_data = true},
       true,
       "Server antwortet nicht auf STOR innerhalb von 2 s"},
      // Silent at the size asked before a download, and at the size of
      // the upload's part before the rename: nothing is sent after it.
      {"silent at SIZE, download",
       {.mute_at = "SIZE", .log_commands = "commands.txt"},
       false,
       "Server antwortet nicht auf SIZE innerhalb von 2 s"},
      {"silent at SIZE, upload",
       {.mute_at = "SIZE", .log_commands = "commands.txt"},
       true,
       "Server antwortet nicht auf SIZE innerhalb von 2 s"},
      {"silent at the rename",
       {.mute_at = "RNFR"},
       true,
       "Server antwortet nicht auf RNFR innerhalb von 2 s"},
      // SIZE refused, then no answer to the listing: the server is silent,
      // not one that names no size, and is asked nothing more (LIST, PASV).
      {"size refused, silent at the listing, download",
       {.no_size = true, .mute_at = "MLSD", .log_commands = "commands.txt"},
       false,
       "Server antwortet nicht auf MLSD innerhalb von 2 s"},
      {"size refused, silent at the listing, upload",
       {.no_size = true, .mute_at = "MLSD", .log_commands = "commands.txt"},
       true,
       "Server antwortet nicht auf MLSD innerhalb von 2 s"},
      // STOR was answered (150) and the data went: what is missing is the
      // server's word that the file is whole.
      {"data taken, never confirmed",
       {.no_226 = true},
       true,
       "Server bestätigt die Übertragung (STOR) nicht innerhalb von 2 s, abgebrochen"},
      // Nor does it end the data connection or the control connection: the
      // wait for its end of the data, for the 226 and for the end of the
      // session share the one bound.
      {"data taken, never confirmed, connections held",
       {.no_226 = true, .hold = true},
       true,
       "Server bestätigt die Übertragung (STOR) nicht innerhalb von 2 s, abgebrochen"},
  };
  WriteAll(home_ / "bestand.txt", BigFile());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FtpsServerOptions options = c.server;
    const std::filesystem::path commands = local_ / "commands.txt";
    std::filesystem::remove(commands);
    // Every case logs its commands: the log's last write is when the
    // server heard the last one and went silent.
    options.log_commands = commands.string();
    auto server = Start(options);
    ASSERT_TRUE(server->ok());
    FtpsEndpoint endpoint = Endpoint(*server);
    endpoint.connect_timeout = 2;
    endpoint.response_timeout = 2;
    WriteAll(local_ / "in.txt", "Lagerbestand Zivo\t28.02.2026\r\n");
    const FtpsResult result =
        c.upload ? FtpsUpload(endpoint, (local_ / "in.txt").string(), "bestand.txt")
                 : FtpsDownload(endpoint, "bestand.txt", (local_ / "in.txt").string());
    const auto since_silent = std::filesystem::file_time_type::clock::now() -
                              std::filesystem::last_write_time(commands);
    EXPECT_EQ(result.failure, FtpsFailure::kTransfer) << result.message;
    EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
    // Two bounds would be 4 s from the moment the server went silent,
    // however long a loaded machine took to get there.
    EXPECT_LT(since_silent, std::chrono::milliseconds(3500));
    ExpectNoAccount(result);
    {
      // A data connection that did not come up is not tried again, and a
      // server silent at a command gets no other after it.
      server.reset();
      const std::string got = ReadAll(commands);
      EXPECT_NE(got.find("USER\n"), std::string::npos) << got;  // the server kept its log
      EXPECT_EQ(got.find("PASV\n"), std::string::npos) << got;
      if (!c.server.mute_at.empty()) {
        EXPECT_EQ(got.substr(got.rfind('\n', got.size() - 2) + 1), c.server.mute_at + "\n")
            << got;
      }
    }
  }
}

// A run killed during its download leaves its owner-only temporary file; the
// next download into the same folder removes it, however soon it starts.
TEST_F(FtpsTransferTest, NextDownloadRemovesWhatAKilledOneLeft) {
  WriteAll(home_ / "bestand.txt", BigFile());
  WriteAll(local_ / "in.txt", "alt\r\n");
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    auto slow = Start({.trickle = true});
    ASSERT_TRUE(slow->ok());
    const FtpsEndpoint endpoint = Endpoint(*slow);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)FtpsDownload(endpoint, "bestand.txt", (local_ / "in.txt").string());
      ::_exit(0);
    }
    // Killed once its temporary file is there.
    for (int i = 0; i < 200 && Names(local_).size() < 2; ++i) ::usleep(50'000);
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(Names(local_).size(), 2u);
  }
  auto server = Start();
  ASSERT_TRUE(server->ok());
  const FtpsResult result = FtpsDownload(Endpoint(*server), "bestand.txt",
                                         (local_ / "in.txt").string());
  EXPECT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(Names(local_), std::vector<std::string>{"in.txt"});
  EXPECT_EQ(ReadAll(local_ / "in.txt"), BigFile());
}

}  // namespace
}  // namespace plat::net
