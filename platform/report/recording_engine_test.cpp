#include "platform/report/recording_engine.h"

#include <gtest/gtest.h>

#include "platform/report/report_codes.h"

namespace plat::report {
namespace {

TEST(RecordingEngineTest, AnswersFromItsScriptThenZero) {
  RecordingEngine engine;
  engine.Answer("LlPrintFields", kPageFull);
  engine.Answer("LlPrintFields", kCancelled);
  const int job = engine.LlJobOpen(0);
  EXPECT_EQ(job, 1);
  EXPECT_EQ(engine.LlJobOpen(0), 2);
  EXPECT_EQ(engine.LlPrintFields(job), kPageFull);
  EXPECT_EQ(engine.LlPrintFields(job), kCancelled);
  EXPECT_EQ(engine.LlPrintFields(job), kOk);
  EXPECT_EQ(engine.LlPrint(job), kOk);
  EXPECT_EQ(engine.Operations(),
            (std::vector<std::string>{"LlJobOpen", "LlJobOpen", "LlPrintFields", "LlPrintFields",
                                      "LlPrintFields", "LlPrint"}));
}

TEST(RecordingEngineTest, NeverRecordsTheMailPassword) {
  RecordingEngine engine;
  (void)engine.LlXSetParameter(1, 1, "", "Export.Mail.SMTP.ServerPassword", "geheim");
  (void)engine.LlXSetParameter(1, 1, "", "Export.Mail.SMTP.ServerUser", "konto");
  const auto calls = engine.CallsOf("LlXSetParameter");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args.back(), "***");
  EXPECT_EQ(calls[1].args.back(), "konto");
}

TEST(RecordingEngineTest, KeepsLastDefinitionAndForgetsOnStart) {
  RecordingEngine engine;
  (void)engine.LlDefineVariableStart(1);
  (void)engine.LlDefineVariableExt(1, "A", "1", kLlText, 0);
  (void)engine.LlDefineVariableExt(1, "B", "2", kLlNumeric, 0);
  (void)engine.LlDefineVariableExt(1, "A", "3", kLlText, 0);
  ASSERT_EQ(engine.variables().size(), 2u);
  EXPECT_EQ(engine.variables()[0].name, "A");
  EXPECT_EQ(engine.Variable("A")->content, "3");
  EXPECT_EQ(engine.Variable("B")->type, kLlNumeric);
  (void)engine.LlDefineFieldExt(1, "F", "x", kLlText, 0);
  EXPECT_TRUE(engine.Field("F")->field);
  (void)engine.LlDefineVariableStart(1);
  EXPECT_TRUE(engine.variables().empty());
  EXPECT_NE(engine.Field("F"), nullptr);
}

TEST(RecordingEngineTest, FillsCallerBuffersPaddedWithZero) {
  RecordingEngine engine;
  engine.SetChosenFile("F:\\FRM\\Neu.lst");
  std::string buffer = "F:\\FRM\\*.lst";
  EXPECT_EQ(engine.LlSelectFileDlgTitleEx(1, nullptr, "Auswahl Formular", 2 + 32768, buffer, 255),
            kOk);
  ASSERT_EQ(buffer.size(), 255u);
  EXPECT_EQ(buffer.substr(0, 14), "F:\\FRM\\Neu.lst");
  EXPECT_EQ(buffer[14], '\0');
  engine.Answer("LlSelectFileDlgTitleEx", kCancelled);
  std::string untouched = "x";
  EXPECT_EQ(engine.LlSelectFileDlgTitleEx(1, nullptr, "t", 2, untouched, 255), kCancelled);
  EXPECT_EQ(untouched, "x");
}

}  // namespace
}  // namespace plat::report
