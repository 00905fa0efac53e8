#include "util/app/error_handler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/utsname.h>

#include <thread>

#include "framework/access/version_check.h"
#include "framework/base/call_chain.h"
#include "framework/base/meldung.h"
#include "util/app/crash_log.h"
#include "util/app/crash_test_fixture.h"

namespace juv {
namespace {

using Kind = plat::ErrorAnswer::Kind;

class ErrorHandlerTest : public CrashTest {
 protected:
  void SetUp() override {
    CrashTest::SetUp();
    previous_handler_ = plat::SetErrorHandler(nullptr);
    previous_source_ = plat::SetCallStackSource(nullptr);
    ERRORSYS();
  }
  void TearDown() override {
    plat::SetErrorHandler(std::move(previous_handler_));
    plat::SetCallStackSource(std::move(previous_source_));
    SetSessionErrorSource(nullptr);
    CrashTest::TearDown();
  }

  std::filesystem::path CrashLogHost(const std::string& name = "QPPERROR.LOG") {
    return root_ / "C" / "Tonvera" / name;
  }

  // The death tests fork, so that the child's files land in this test's folder.
  static void ForkForDeath() { GTEST_FLAG_SET(death_test_style, "fast"); }

  plat::ErrorHandler previous_handler_;
  plat::CallStackSource previous_source_;
};

plat::RuntimeError TableError() {
  plat::RuntimeError e;
  e.gen_code = 21;
  e.sub_system = "DBFNTX";
  e.sub_code = 1001;
  e.description = "Open error";
  e.file_name = R"(F:\ALLGEM\DATEN\RBET01.DBF)";
  e.operation = "DBUSEAREA";
  e.os_code = 0;
  return e;
}

struct SilentCase {
  const char* name;
  int gen_code;
  int os_code;
  bool can_default;
  bool can_substitute;
  std::optional<Kind> silent;  // nullopt: a box is shown
};

const SilentCase kSilentCases[] = {
    {"division by zero", 11, 0, false, true, Kind::kSubstitute},
    {"open refused by sharing violation", 71, 32, true, false, Kind::kDefault},
    {"open refused, no default allowed", 71, 32, false, false, std::nullopt},
    {"open refused for another reason", 71, 5, true, false, std::nullopt},
    {"append lock refused", 78, 0, true, false, Kind::kDefault},
    {"append lock refused, no default allowed", 78, 0, false, false, std::nullopt},
};

TEST_F(ErrorHandlerTest, SettlesThreeKindsSilentlyAndShowsTheRest) {
  for (const SilentCase& c : kSilentCases) {
    SCOPED_TRACE(c.name);
    plat::RuntimeError e = TableError();
    e.gen_code = c.gen_code;
    e.os_code = c.os_code;
    e.can_default = c.can_default;
    e.can_substitute = c.can_substitute;
    e.can_retry = true;  // so a shown box can be answered without ending the program
    const size_t shown_before = responder_.shown().size();
    if (!c.silent) responder_.AnswerKey(kButtonRetry);
    const plat::ErrorAnswer answer = plat::RaiseError(e);
    if (c.silent) {
      EXPECT_EQ(answer.kind, *c.silent);
      if (answer.kind == Kind::kSubstitute) {
        EXPECT_TRUE(answer.substitute.IsNumeric());
        EXPECT_EQ(answer.substitute.AsNumber(), 0);
      }
      EXPECT_EQ(responder_.shown().size(), shown_before);
    } else {
      EXPECT_EQ(answer.kind, Kind::kRetry);
      EXPECT_EQ(responder_.shown().size(), shown_before + 1);
    }
  }
  EXPECT_EQ(plat::Divide(5, 0), 0);  // the system's division helper, through the handler
}

struct ButtonCase {
  bool can_retry;
  bool can_default;
  std::vector<std::string> captions;
  int answer;
  Kind result;
};

TEST_F(ErrorHandlerTest, ButtonsFollowWhatTheErrorAllows) {
  const ButtonCase cases[] = {
      {true, true, {"Abort", "Retry", "Ignore"}, kButtonRetry, Kind::kRetry},
      {true, true, {"Abort", "Retry", "Ignore"}, kButtonIgnore, Kind::kDefault},
      {true, false, {"Retry", "Cancel"}, kButtonRetry, Kind::kRetry},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.captions.size() * 10 + c.answer);
    plat::RuntimeError e = TableError();
    e.can_retry = c.can_retry;
    e.can_default = c.can_default;
    responder_.AnswerKey(c.answer);
    EXPECT_EQ(plat::RaiseError(e).kind, c.result);
    const TestResponder::Shown box = responder_.shown().back();
    std::vector<std::string> captions;
    for (const MessageButton& b : box.buttons) captions.push_back(b.caption);
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(box.title, kRuntimeErrorTitle);
  }
}

TEST_F(ErrorHandlerTest, BoxShowsDetailsSessionMessageAndCallChain) {
  const std::string session_message =
      "Error 7008: The specified table, memo file, or index file was unable to be opened";
  struct SessionCase {
    int code;
    bool shows_session;
  };
  for (const SessionCase sc : {SessionCase{7008, true}, SessionCase{0, false}}) {
    SCOPED_TRACE(sc.code);
    SetSessionErrorSource([&] { return SessionLastError{sc.code, session_message}; });
    plat::RuntimeError e = TableError();
    e.os_code = 32;
    e.can_retry = true;
    e.cargo = "Kunde";
    responder_.AnswerKey(kButtonRetry);
    {
      CallGuard outer("MAIN", 10);
      CallGuard inner("JUV_USE", 77);
      (void)plat::RaiseError(e);
    }
    const std::vector<std::string> lines = responder_.shown().back().lines;
    std::vector<std::string> expected = {
        "Error DBFNTX/1001",
        "Description : Open error",
        R"(File : F:\ALLGEM\DATEN\RBET01.DBF)",
        "Operation : DBUSEAREA",
        "Thread ID : 1",
    };
    if (sc.shows_session) {
      // The previous cargo, then the session's message wrapped at 50; its code is not shown.
      expected.insert(expected.end(), {"Kunde", "Error 7008: The specified table, memo file, or",
                                       "index file was unable to be opened"});
    }
    expected.insert(expected.end(),
                    {"Operating system error : 32",
                     "The process cannot access the file because it is being used by another "
                     "process.",
                     "Called from JUV_USE(77)", "Called from MAIN(10)"});
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(responder_.shown().back().picture, kPictureError);
  }
}

TEST_F(ErrorHandlerTest, WarningsAndTheirIcons) {
  struct IconCase {
    int severity;
    const char* first_line;
    int picture;
  };
  const IconCase cases[] = {{3, "Error ????" "/????", kPictureError},
                            {2, "Error ????" "/????", kPictureError},
                            {1, "Warning ????" "/????", kPictureWarning},
                            {0, "Warning ????" "/????", kPictureInfo}};
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.severity);
    plat::RuntimeError e;
    e.severity = c.severity;
    e.can_retry = true;
    responder_.AnswerKey(kButtonRetry);
    (void)plat::RaiseError(e);
    EXPECT_EQ(responder_.shown().back().lines.front(), c.first_line);
    EXPECT_EQ(responder_.shown().back().picture, c.picture);
  }
}

TEST(LineSplitTest, WrapsAtBlanksAndCutsLongWords) {
  struct Case {
    const char* text;
    int width;
    const char* split;
  };
  const Case cases[] = {
      {"", 10, ""},
      {"short", 10, "short"},
      {"exactly ten", 11, "exactly ten"},
      {"one two three four", 9, "one two;three;four"},
      {"one two  three", 7, "one two; three"},
      {"abcdefghijkl", 5, "abcde;fghij;kl"},
      {"ab abcdefghij", 5, "ab;abcde;fghij"},
      {"trailing blanks   ", 8, "trailing;blanks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LINESPLIT(c.text, c.width), c.split);
  }
}

TEST_F(ErrorHandlerTest, CancelAndNoContinuesInTheRecoverySection) {
  plat::RuntimeError e = TableError();
  e.can_retry = true;  // Retry, Cancel
  responder_.AnswerKey(kButtonCancel);
  responder_.AnswerKey(kButtonNo);
  std::optional<plat::RuntimeError> recovered;
  const bool finished = plat::BeginSequence([&] { (void)plat::RaiseError(e); },
                                            [&](const plat::RuntimeError& r) { recovered = r; });
  EXPECT_FALSE(finished);
  ASSERT_TRUE(recovered.has_value());
  EXPECT_EQ(recovered->sub_code, 1001);
  const std::vector<TestResponder::Shown> shown = responder_.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].lines, std::vector<std::string>{"Exit with LOG file"});
  EXPECT_EQ(shown[1].picture, kPictureWarning);
  EXPECT_FALSE(std::filesystem::exists(CrashLogHost()));
}

// The crash log of an error in the main thread, as the file holds it.
std::string ExpectedLog(const std::string& args_lines, const std::string& chain_lines) {
  struct utsname host {};
  ::uname(&host);
  const std::string rule(78, '-');
  return "\r\n" + rule + "\r\nERROR LOG of \"" + RunningProgramFile() +
         "\" Date: 15.03.2024 10:15:42\r\n\r\nC++ runtime version : " +
         CurrentCrashLogContext().runtime_version + "\r\nOperating system    : " +
         host.sysname + " " + host.release + "\r\n" + rule + "\r\noError:args         :\r\n" +
         args_lines +
         "oError:canDefault   : .F.\r\n"
         "oError:canRetry     : .F.\r\n"
         "oError:canSubstitute: .F.\r\n"
         "oError:cargo        : NIL\r\n"
         "oError:description  : Open error\r\n"
         "oError:filename     : F:\\ALLGEM\\DATEN\\RBET01.DBF\r\n"
         "oError:genCode      : 21\r\n"
         "oError:operation    : DBUSEAREA\r\n"
         "oError:osCode       : 0\r\n"
         "oError:severity     : 2\r\n"
         "oError:subCode      : 1001\r\n"
         "oError:subSystem    : DBFNTX\r\n"
         "oError:thread       : 1\r\n"
         "oError:tries        : 0\r\n" +
         rule + "\r\nCALLSTACK:\r\n" + rule + "\r\n(EVM Event Dispatcher)\r\n" + chain_lines;
}

const char* const kArgsLines =
    "          -> VALTYPE: C VALUE: RBET01\r\n"
    "          -> VALTYPE: N VALUE: 3.5\r\n"
    "          -> VALTYPE: L VALUE: .T.\r\n";
const char* const kNoArgsLine = "           -> NIL\r\n";
const char* const kChainLines = "Called from OEFFNEN(345)\r\nCalled from MAIN(12)\r\n";

// Raises TableError (with arguments when asked) two routines deep.
void RaiseInOeffnen(bool with_args) {
  CallGuard main("MAIN", 12);
  CallGuard open("OEFFNEN", 345);
  plat::RuntimeError e = TableError();
  if (with_args) e.args = plat::ValueArray{"RBET01", 3.5, true};
  (void)plat::RaiseError(e);
}

TEST_F(ErrorHandlerTest, ProvokedErrorWritesTheCrashLogAndExitsWithOne) {
  ForkForDeath();
  Put("C/Tonvera/QPPERROR.LOG", std::string(5000, 'x'));  // an old log is replaced
  EXPECT_EXIT(
      {
        responder_.AnswerKey(kButtonOk);
        RaiseInOeffnen(true);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(Read(CrashLogHost()), ExpectedLog(kArgsLines, kChainLines));
  EXPECT_FALSE(std::filesystem::exists(CrashLogHost("QPPERROR.001")));
}

TEST_F(ErrorHandlerTest, LockedCrashLogGivesWayToTheNextNumber) {
  ForkForDeath();
  struct Case {
    std::vector<std::string> held;
    std::string written;
  };
  const Case cases[] = {{{"QPPERROR.LOG"}, "QPPERROR.001"},
                        {{"QPPERROR.LOG", "QPPERROR.001"}, "QPPERROR.002"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::vector<int> held_fds;
    for (const std::string& name : c.held) {
      Put("C/Tonvera/" + name, "held by another writer");
      const int fd = ::open(CrashLogHost(name).c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
      held_fds.push_back(fd);
    }
    EXPECT_EXIT(
        {
          responder_.AnswerKey(kButtonOk);
          RaiseInOeffnen(true);
        },
        ::testing::ExitedWithCode(1), "");
    for (const int fd : held_fds) ::close(fd);
    for (const std::string& name : c.held) {
      EXPECT_EQ(Read(CrashLogHost(name)), "held by another writer");
    }
    EXPECT_EQ(Read(CrashLogHost(c.written)), ExpectedLog(kArgsLines, kChainLines));
  }
}

TEST_F(ErrorHandlerTest, CancelAndNoWithoutRecoverySectionEndsWithTheLog) {
  ForkForDeath();
  EXPECT_EXIT(
      {
        responder_.AnswerKey(kButtonCancel);
        responder_.AnswerKey(kButtonNo);
        CallGuard main("MAIN", 12);
        CallGuard open("OEFFNEN", 345);
        plat::RuntimeError e = TableError();
        e.can_default = true;  // OK, Cancel
        (void)plat::RaiseError(e);
      },
      ::testing::ExitedWithCode(1), "");
  const std::optional<std::string> log = Read(CrashLogHost());
  ASSERT_TRUE(log.has_value());
  EXPECT_NE(log->find("oError:canDefault   : .T.\r\n"), std::string::npos);
  EXPECT_NE(log->find(kNoArgsLine), std::string::npos);
}

TEST_F(ErrorHandlerTest, WithoutTheTonveraFolderTheLogGoesToTheCurrentFolder) {
  ForkForDeath();
  std::filesystem::remove_all(root_ / "C" / "Tonvera");
  EXPECT_EXIT(
      {
        responder_.AnswerKey(kButtonOk);
        RaiseInOeffnen(false);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(Read(root_ / "work" / "QPPERROR.LOG"), ExpectedLog(kNoArgsLine, kChainLines));
  EXPECT_FALSE(std::filesystem::exists(root_ / "C" / "Tonvera"));  // never made
}

TEST_F(ErrorHandlerTest, BreakThatReachesTheTopEndsWithTheRaisersCallChain) {
  ForkForDeath();
  EXPECT_EXIT(
      {
        plat::ErrorHandlerScope no_handler(nullptr);  // every error breaks
        (void)RunWithErrorHandling([] {
          RaiseInOeffnen(false);
          return 0;
        });
      },
      ::testing::ExitedWithCode(1), "");
  // Written after the routines were unwound, yet it names them.
  EXPECT_EQ(Read(CrashLogHost()), ExpectedLog(kNoArgsLine, kChainLines));
}

TEST_F(ErrorHandlerTest, BreakAtTheTopOfAThreadEndsTheWholeProgram) {
  ForkForDeath();
  EXPECT_EXIT(
      {
        plat::ErrorHandlerScope no_handler(nullptr);
        std::thread worker([] {
          (void)RunWithErrorHandling([] {
            RaiseInOeffnen(false);
            return 0;
          });
        });
        worker.join();
        std::_Exit(0);  // not reached: the thread ends the program
      },
      ::testing::ExitedWithCode(1), "");
  const std::optional<std::string> log = Read(CrashLogHost());
  ASSERT_TRUE(log.has_value());
  EXPECT_EQ(log->find("(EVM Event Dispatcher)"), std::string::npos);
  EXPECT_EQ(log->find("oError:thread       : 1\r\n"), std::string::npos);
  EXPECT_NE(log->find("CALLSTACK:\r\n" + std::string(78, '-') + "\r\n" + kChainLines),
            std::string::npos);
}

TEST_F(ErrorHandlerTest, NoCrashLogNameFreeEndsWithOne) {
  ForkForDeath();
  // Folders under every name: none of them can be opened as a file.
  std::filesystem::create_directory(CrashLogHost("QPPERROR.LOG"));
  for (int n = 1; n <= kCrashLogAlternatives; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "QPPERROR.%03d", n);
    std::filesystem::create_directory(CrashLogHost(name));
  }
  EXPECT_EXIT(
      {
        responder_.AnswerKey(kButtonOk);
        RaiseInOeffnen(false);
      },
      ::testing::ExitedWithCode(1), "");
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "C" / "Tonvera")) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
}

}  // namespace
}  // namespace juv
