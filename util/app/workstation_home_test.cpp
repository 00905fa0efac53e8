#include "util/app/workstation_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "framework/access/instance_lock.h"
#include "framework/base/program_end.h"
#include "util/app/start_test_fixture.h"

namespace juv {
namespace {

class WorkstationHomeTest : public StartTest {
 protected:
  // Runs Check_Multiuser; false when it ended the program.
  bool Check() {
    try {
      Check_Multiuser();
      return true;
    } catch (const ProgramEnd&) {
      return false;
    }
  }
  std::string UserBase() const { return (root_ / "home").string() + "\\"; }
};

TEST_F(WorkstationHomeTest, PerUserBaseNeedsThreeCharacters) {
  struct Case {
    const char* drive;
    const char* path;
    std::optional<std::string> base;
  };
  const Case cases[] = {
      {"H:", "\\", std::string("H:\\")},
      {"H:", "\\Users\\anna", std::string("H:\\Users\\anna\\")},
      {"H:", "", std::nullopt},
      {"", "/home/anna", std::string("/home/anna\\")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drive) + c.path);
    EXPECT_EQ(PerUserBase(c.drive, c.path), c.base);
  }
}

TEST_F(WorkstationHomeTest, WithoutMarkerTheHomeIsTheInstallationFolder) {
  SetHostEnv("HOMEDRIVE", "Q:");
  SetHostEnv("HOMEPATH", "\\elsewhere");
  ASSERT_TRUE(Check());
  EXPECT_EQ(oMainWindow().JUV_Local_Home, R"(C:\Tonvera\)");
  EXPECT_EQ(oMainWindow().JUV_Local_Temp, R"(C:\TEMP\)");
}

TEST_F(WorkstationHomeTest, PreparedUserHomeIsUsed) {
  WriteHost("C/Tonvera/Multiuser.juv", "");
  WriteHost("home/Tonvera/LOCAX/JUVPARAM.INI", "[PARAMETER]\r\n");
  SetHostEnv("HOMEDRIVE", "");
  SetHostEnv("HOMEPATH", (root_ / "home").string());
  ASSERT_TRUE(Check());
  EXPECT_EQ(oMainWindow().JUV_Local_Home, UserBase() + R"(Tonvera\)");
  EXPECT_EQ(oMainWindow().JUV_Local_Temp, UserBase() + R"(Tonvera\Sort\)");
}

TEST_F(WorkstationHomeTest, FirstStartCopiesTheLocalFoldersAndEnds) {
  WriteHost("C/Tonvera/Multiuser.juv", "");
  WriteHost("C/Tonvera/LOCAX/JUVPARAM.INI", "[PARAMETER]\r\nFONT(C)=8.Arial\r\n");
  WriteHost("C/Tonvera/LOCAX/JUV_UTIL.INI", "[Parameter]\r\n");
  WriteHost("C/Tonvera/Inputsafe/Suche/letzte.txt", "abc\r\n");
  WriteHost("C/Tonvera/termin.dbf", "T");
  WriteHost("C/Tonvera/TERMINK1.NTX", "K");
  WriteHost("C/Tonvera/other.dbf", "O");
  SetHostEnv("HOMEDRIVE", "");
  SetHostEnv("HOMEPATH", (root_ / "home").string());
  EXPECT_FALSE(Check());  // the first start always ends
  EXPECT_EQ(ReadHost("home/Tonvera/LOCAX/JUVPARAM.INI"), "[PARAMETER]\r\nFONT(C)=8.Arial\r\n");
  EXPECT_EQ(ReadHost("home/Tonvera/Inputsafe/Suche/letzte.txt"), "abc\r\n");
  EXPECT_EQ(ReadHost("home/Tonvera/termin.dbf"), "T");
  EXPECT_EQ(ReadHost("home/Tonvera/TERMINK1.NTX"), "K");
  EXPECT_FALSE(std::filesystem::exists(Host("home/Tonvera/other.dbf")));
  EXPECT_TRUE(std::filesystem::is_directory(Host("home/Tonvera/Sort")));
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Programm wird beendet - bitte erneut starten!"), std::string::npos);

  // The next start finds the home prepared.
  ASSERT_TRUE(Check());
  EXPECT_EQ(oMainWindow().JUV_Local_Home, UserBase() + R"(Tonvera\)");
}

TEST_F(WorkstationHomeTest, BadHomeVariablesEndTheStart) {
  WriteHost("C/Tonvera/Multiuser.juv", "");
  // Unset variables fall back to the login's home folder; a home of "/"
  // gives a base too short to hold a user's folders.
  SetHostEnv("HOMEDRIVE", std::nullopt);
  SetHostEnv("HOMEPATH", std::nullopt);
  SetHostEnv("HOME", "/");
  EXPECT_FALSE(Check());
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 39), "Tonvera Multiuserbetrieb eingeschaltet,");
  EXPECT_NE(lines[0].find("\rHOMEDRIVE=\rHOMEPATH=/\r"), std::string::npos);
}

TEST_F(WorkstationHomeTest, HandOverFileIsTakenOnceAndOnlyWithOneLine) {
  const std::string home = R"(C:\Tonvera\)";
  ASSERT_TRUE(WriteStartParameterHandOver(home, "X:Win_STEXTE"));
  EXPECT_TRUE(std::filesystem::exists(Host("C/Tonvera/JUV_UTIL_juv_start_parameter.txt")));
  EXPECT_EQ(TakeStartParameterHandOver(home), "X:Win_STEXTE");
  EXPECT_EQ(TakeStartParameterHandOver(home), std::nullopt);  // consumed

  WriteHost("C/Tonvera/JUV_UTIL_juv_start_parameter.txt", "eins\r\nzwei\r\n");
  EXPECT_EQ(TakeStartParameterHandOver(home), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(Host("C/Tonvera/JUV_UTIL_juv_start_parameter.txt")));
}

TEST_F(WorkstationHomeTest, SecondStartHandsOverOrAsksWhenAllowed) {
  const std::string home = R"(C:\Tonvera\)";
  plat::Result<InstanceLock> running = InstanceLock::Acquire(home, "JUV_UTIL");
  ASSERT_TRUE(running.ok());

  // Not allowed: no question, the parameter is handed over, this start ends.
  EXPECT_THROW(JUV_ToTopIfRuns("Win_STEXTE"), ProgramEnd);
  EXPECT_TRUE(responder_.MessageLines().empty());
  EXPECT_EQ(TakeStartParameterHandOver(home), "Win_STEXTE");

  // Allowed and answered "~Ja": this instance starts, nothing is handed over.
  TestResponder asked;
  ResponderScope scope(asked);
  asked.AnswerKey(13);
  oMainWindow().lMehrfachaufruf = true;
  JUV_ToTopIfRuns("Win_STEXTE");
  EXPECT_EQ(asked.MessageLines().at(1), "Das Programm ist bereits gestartet!");
  EXPECT_EQ(TakeStartParameterHandOver(home), std::nullopt);

  // "~Nein" hands over as before.
  asked.AnswerKey(27);
  EXPECT_THROW(JUV_ToTopIfRuns(std::nullopt), ProgramEnd);
  EXPECT_EQ(TakeStartParameterHandOver(home), std::nullopt);  // no parameter given
}

TEST_F(WorkstationHomeTest, RunningInstanceHearsARaiseRequest) {
  const std::string home = R"(C:\Tonvera\)";
  EXPECT_FALSE(RequestRaise(home));  // nobody listens yet
  std::mutex mutex;
  std::condition_variable heard;
  int requests = 0;
  ListenForSecondStarts(home, [&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++requests;
    heard.notify_all();
  });
  EXPECT_TRUE(RequestRaise(home));
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Generous bound: only a broken listener gets near it.
    heard.wait_for(lock, std::chrono::seconds(30), [&] { return requests > 0; });
    EXPECT_EQ(requests, 1);
  }
  StopListening();
  EXPECT_FALSE(RequestRaise(home));
}

}  // namespace
}  // namespace juv
