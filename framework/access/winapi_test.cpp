#include "framework/access/winapi.h"

#include <gtest/gtest.h>

#include "framework/access/instance_lock.h"
#include "framework/util/file_test_fixture.h"
#include "platform/os/process.h"

namespace juv {
namespace {

using Lines = std::vector<std::string>;

class WinApiTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    previous_opener_ = plat::os::SetDesktopOpener([this](const std::string& target) {
      opened_.push_back(target);
      return plat::os::OsStatus::Ok();
    });
  }
  void TearDown() override {
    plat::os::SetDesktopOpener(previous_opener_);
    SetWindowFunctions({});
    SetHttpTransport({});
    FileTest::TearDown();
  }

  Lines opened_;

 private:
  plat::os::DesktopOpener previous_opener_;
};

TEST_F(WinApiTest, WindowFunctionsPassThroughTheWindowLayer) {
  EXPECT_EQ(FINDWINDOWA(std::nullopt, "JUV Tonvera"), 0);  // no window layer yet
  EXPECT_EQ(BRINGWINDOWTOTOP(7), 0);

  Lines calls;
  SetWindowFunctions({
      .find = [](std::string_view title) -> WindowHandle { return title == "JUV Tonvera" ? 7 : 0; },
      .bring_to_top = [&](WindowHandle w) { calls.push_back("top " + std::to_string(w)); return true; },
      .set_foreground = [&](WindowHandle w) { calls.push_back("fore " + std::to_string(w)); return true; },
      .set_active = [&](WindowHandle w) { calls.push_back("active " + std::to_string(w)); return WindowHandle{3}; },
      .show = [&](WindowHandle w, int cmd) {
        calls.push_back("show " + std::to_string(w) + " " + std::to_string(cmd));
        return false;
      },
  });
  EXPECT_EQ(FINDWINDOWA(std::nullopt, "Kein Fenster"), 0);
  const WindowHandle w = FINDWINDOWA(std::nullopt, "JUV Tonvera");
  EXPECT_EQ(w, 7);
  EXPECT_EQ(SETFOREGROUNDWINDOW(w), 1);
  EXPECT_EQ(BRINGWINDOWTOTOP(w), 1);
  EXPECT_EQ(SHOWWINDOW(w, kSwShowMaximized), 0);  // was not visible before
  EXPECT_EQ(SETACTIVEWINDOW(w), 3);
  EXPECT_EQ(calls, (Lines{"fore 7", "top 7", "show 7 3", "active 7"}));
}

TEST_F(WinApiTest, ShellAndTelephoneGoToTheDesktop) {
  Put("C/TEMP/A.PDF", "%PDF");
  EXPECT_GT(SHELLEXECUTEA(0, "open", R"(C:\TEMP\A.PDF)", "", "", kSwShowNormal), 32);
  EXPECT_EQ(SHELLEXECUTEA(0, "open", R"(C:\TEMP\FEHLT.PDF)", "", "", kSwShowNormal), 2);
  EXPECT_EQ(SHELLEXECUTEA(0, "print", R"(C:\TEMP\A.PDF)", "", "", kSwShowNormal), 31);
  EXPECT_EQ(SHELLEXECUTEA(0, "open", R"(C:\TEMP\A.PDF)", "-x", "", kSwShowNormal), 31);
  EXPECT_EQ(TAPIREQUESTMAKECALL("0301234", "", "", ""), 0);
  EXPECT_EQ(opened_, (Lines{(root_ / "C/TEMP/A.PDF").string(), "tel:0301234"}));
}

TEST_F(WinApiTest, InternetRequestThroughTheTransport) {
  std::vector<HttpRequest> sent;
  SetHttpTransport([&](const HttpRequest& r) -> std::optional<HttpReply> {
    sent.push_back(r);
    return HttpReply{.status = 200, .headers = "HTTP/1.1 200 OK\r\n", .body = "0123456789"};
  });
  const InternetHandle session = INTERNETOPENA("JUV", 0, "", "", 0);
  const InternetHandle connection = INTERNETCONNECTA(session, "www.juv.de", 443, "", "", 3, 0, 0);
  const InternetHandle request =
      HTTPOPENREQUESTA(connection, "head", "index.html", "", "", "", 0, 0);
  ASSERT_NE(request, 0);
  ASSERT_TRUE(HTTPSENDREQUESTA(request, "X-A: 1\r\nrest", 6, "", 0));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "HEAD");
  EXPECT_EQ(sent[0].url, "https://www.juv.de/index.html");
  EXPECT_EQ(sent[0].headers, "X-A: 1");

  std::string status;
  uint32_t length = 2;
  EXPECT_FALSE(HTTPQUERYINFOA(request, kHttpQueryStatusCode, status, length, 0));
  EXPECT_EQ(length, 3u);  // the length needed
  EXPECT_TRUE(HTTPQUERYINFOA(request, kHttpQueryStatusCode, status, length, 0));
  EXPECT_EQ(status, "200");

  uint32_t available = 0;
  EXPECT_TRUE(INTERNETQUERYDATAAVAILABLE(request, available, 0, 0));
  EXPECT_EQ(available, 10u);
  std::string body;
  std::string chunk;
  uint32_t read = 0;
  while (INTERNETREADFILE(request, chunk, 4, read) && read > 0) body += chunk;
  EXPECT_EQ(body, "0123456789");

  // Both names close a handle the same way, and a handle closes once.
  EXPECT_TRUE(INTERNETCLOSEHANDLEA(request));
  EXPECT_FALSE(INTERNETCLOSEHANDLE(request));
  EXPECT_TRUE(INTERNETCLOSEHANDLE(connection));
  EXPECT_FALSE(INTERNETCLOSEHANDLEA(connection));
  EXPECT_TRUE(INTERNETCLOSEHANDLE(session));

  const InternetHandle other = INTERNETOPENA("JUV", 0, "", "", 0);
  const InternetHandle page = INTERNETOPENURLA(other, "http://juv.de:8080/x", "", 0, 0, 0);
  EXPECT_NE(page, 0);
  EXPECT_EQ(sent.back().url, "http://juv.de:8080/x");
  (void)INTERNETCLOSEHANDLE(page);

  SetHttpTransport({});  // no network layer: a request fails
  const InternetHandle c2 = INTERNETCONNECTA(other, "juv.de", 80, "", "", 3, 0, 0);
  const InternetHandle r2 = HTTPOPENREQUESTA(c2, "GET", "/", "", "", "", 0, 0);
  EXPECT_FALSE(HTTPSENDREQUESTA(r2, "", 0, "", 0));
  EXPECT_EQ(INTERNETOPENURLA(other, "http://juv.de/", "", 0, 0, 0), 0);
  EXPECT_EQ(INTERNETCONNECTA(12345, "juv.de", 80, "", "", 3, 0, 0), 0);  // no such session
}

TEST_F(WinApiTest, SecondInstanceFindsTheLockHeld) {
  {
    plat::Result<InstanceLock> first = InstanceLock::Acquire(R"(C:\Tonvera\)", "JUV_UTIL");
    ASSERT_TRUE(first.ok()) << first.status().message();
    plat::Result<InstanceLock> second = InstanceLock::Acquire(R"(C:\Tonvera)", "JUV_UTIL ");
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.status().kind(), plat::Status::Kind::kLocked);
    EXPECT_TRUE(InstanceLock::Acquire(R"(C:\Tonvera\)", "JUV_UPD ").ok());  // the other program
  }
  EXPECT_TRUE(InstanceLock::Acquire(R"(C:\Tonvera\)", "JUV_UTIL").ok());  // released at the end
}

}  // namespace
}  // namespace juv
