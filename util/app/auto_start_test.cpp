#include "util/app/auto_start.h"

#include <gtest/gtest.h>

#include "framework/base/meldung.h"
#include "util/app/crash_test_fixture.h"

namespace juv {
namespace {

class AutoStartTest : public CrashTest {
 protected:
  void SetUp() override {
    CrashTest::SetUp();
    for (const char* name : {"f1", "F3", "ENCRYPT_TEXT"}) {
      RegisterStartFunction(name, [this, name](const std::vector<std::string>& args) {
        calls_.push_back({name, args});
      });
    }
  }
  void TearDown() override {
    for (const char* name : {"f1", "F3", "ENCRYPT_TEXT"}) UnregisterStartFunction(name);
    CrashTest::TearDown();
  }

  std::vector<StartCall> calls_;
};

TEST_F(AutoStartTest, ConfiguredCallsRunInOrderAndUnknownNamesAreReported) {
  oMainWindow().cAutoStart = " f1 , nofn , f3,";
  responder_.AnswerKey(kKeyReturn);
  AutoStart();
  EXPECT_EQ(calls_, (std::vector<StartCall>{{"f1", {}}, {"F3", {}}}));
  const std::vector<TestResponder::Shown> shown = responder_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lines, (std::vector<std::string>{
                                "Fehlerhafter Eintrag in lokaler .INI-Datei!",
                                R"(C:\Tonvera\LOCAX\JUV_UTIL.ini, Eintrag cAutoStart(C):)",
                                " f1 , nofn , f3,", "Funktion/Prozedur existiert nicht:", "nofn",
                                "Eintrag wird ignoriert - Bitte korrigieren!"}));
  EXPECT_EQ(shown[0].picture, kPictureError);
}

TEST_F(AutoStartTest, EmptyConfigurationRunsNothing) {
  for (const char* configured : {"", "   "}) {
    SCOPED_TRACE(configured);
    oMainWindow().cAutoStart = configured;
    AutoStart();
    EXPECT_TRUE(calls_.empty());
  }
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(AutoStartTest, StartParameterCallsItsFunctionInsteadOfTheConfiguredOnes) {
  struct Case {
    const char* parameter;
    StartCall call;
  };
  const Case cases[] = {
      {"JUV_UTIL:ENCRYPT_TEXT_X_abc_X_Def", {"ENCRYPT_TEXT", {"abc", "Def"}}},
      {"JUV_UTIL:ENCRYPT_TEXT", {"ENCRYPT_TEXT", {}}},
      {"encrypt_text_X__X_b", {"ENCRYPT_TEXT", {"", "b"}}},
      {"P:encrypt_text_X_x:y_X_", {"ENCRYPT_TEXT", {"x:y"}}},
  };
  oMainWindow().cAutoStart = "f1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    calls_.clear();
    AutoStart(c.parameter);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].arguments, c.call.arguments);
  }
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(AutoStartTest, UnknownStartParameterIsReportedAndRunsNothing) {
  oMainWindow().cAutoStart = "f1";
  responder_.AnswerKey(kKeyReturn);
  AutoStart("JUV_UTIL:FORMAT_C_X_now");
  EXPECT_TRUE(calls_.empty());
  ASSERT_EQ(responder_.shown().size(), 1u);
  EXPECT_EQ(responder_.shown()[0].lines,
            (std::vector<std::string>{"Fehlerhafter Programmaufruf!",
                                      "Funktion/Prozedur existiert nicht:", "FORMAT_C",
                                      "Eintrag wird ignoriert - Bitte korrigieren lassen!"}));
}

TEST_F(AutoStartTest, HandedOverParameterRunsOnceFromTheWorkstationHome) {
  struct Case {
    const char* content;
    size_t calls;
  };
  const Case cases[] = {
      {"JUV_UTIL:ENCRYPT_TEXT_X_abc\r\n", 1},
      {"ENCRYPT_TEXT", 1},
      {"", 0},
      {"ENCRYPT_TEXT\r\nF1\r\n", 0},  // more than one line: nothing starts
  };
  EXPECT_EQ(StartParameterFilePath(), R"(C:\Tonvera\JUV_UTIL_juv_start_parameter.txt)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    calls_.clear();
    Put("C/Tonvera/JUV_UTIL_juv_start_parameter.txt", c.content);
    AutoStartHandedOver();
    EXPECT_EQ(calls_.size(), c.calls);
    EXPECT_FALSE(
        std::filesystem::exists(root_ / "C" / "Tonvera" / "JUV_UTIL_juv_start_parameter.txt"));
    AutoStartHandedOver();  // consumed: a second focus starts nothing
    EXPECT_EQ(calls_.size(), c.calls);
  }
}

TEST(StartParameterTest, TakenApart) {
  struct Case {
    const char* parameter;
    StartCall call;
  };
  const Case cases[] = {
      {"", {"", {}}},
      {"NAME", {"NAME", {}}},
      {"P:NAME_X_", {"NAME", {}}},
      {"P:NAME_X_1_X__X_3", {"NAME", {"1", "", "3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    EXPECT_EQ(ParseStartParameter(c.parameter), c.call);
  }
}

}  // namespace
}  // namespace juv
