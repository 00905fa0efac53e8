#include "framework/print/engine_binding.h"

#include <gtest/gtest.h>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "platform/report/recording_engine.h"

namespace juv {
namespace {

using plat::report::RecordingEngine;

class EngineBindingTest : public ::testing::Test {
 protected:
  using Args = std::vector<std::string>;
  RecordingEngine engine_;
  ReportEngineScope scope_{&engine_};
  PublicVarsScope publics_;
  MainWindowConfigScope config_;
};

TEST_F(EngineBindingTest, OverlappingRunsStayLoadedUntilTheLastRelease) {
  LL_JUV_ALLVER_MODULEINIT();
  LL_JUV_ALLVER_MODULEINIT();  // a second run starts inside the first
  LL_JUV_ALLVER_MODULEEXIT();
  EXPECT_TRUE(LlLoaded());
  EXPECT_TRUE(LL_JUV_ALLVER_JOBOPEN(-1).has_value());
  LL_JUV_ALLVER_MODULEEXIT();
  EXPECT_FALSE(LlLoaded());
  EXPECT_FALSE(LlPrint(1).has_value());
}

TEST_F(EngineBindingTest, ReleaseWithoutLoadChangesNothing) {
  LL_JUV_ALLVER_MODULEEXIT();
  LL_JUV_ALLVER_MODULEEXIT();
  EXPECT_FALSE(LlLoaded());
  LL_JUV_ALLVER_MODULEINIT();
  EXPECT_TRUE(LlLoaded());
  LL_JUV_ALLVER_MODULEEXIT();
  EXPECT_FALSE(LlLoaded());
}

TEST_F(EngineBindingTest, NotLoadedCallsNothing) {
  EXPECT_EQ(LL_JUV_ALLVER_JOBOPEN(-1), std::nullopt);
  LL_JUV_ALLVER_DEFINEVARIABLESTART(1);
  EXPECT_EQ(LL_JUV_ALLVER_SETOPTIONSTRING(1, 46, "x.LL"), std::nullopt);
  LS_JUV_ALLVER_MODULEINIT();  // the storage library alone does not load the engine
  EXPECT_EQ(LlJobOpen(0), std::nullopt);
  EXPECT_TRUE(LlStgsysStorageOpen("a.LL", "", false, true).has_value());
  LS_JUV_ALLVER_MODULEEXIT();
  EXPECT_EQ(engine_.Operations(), (Args{"LlStgsysStorageOpen"}));
}

TEST(EngineBindingNoEngineTest, WithoutAnEngineJobOpenIsNil) {
  ReportEngineScope none(nullptr);
  EXPECT_FALSE(LL30MODULEINIT());
  EXPECT_EQ(LL_JUV_ALLVER_JOBOPEN(-1), std::nullopt);
  LL_JUV_ALLVER_MODULEEXIT();
}

TEST_F(EngineBindingTest, JobOpenSetsTheStandardOptionsInGerman) {
  struct Case {
    const char* provider;  // nullptr: no parameter
    bool passed;
  };
  const Case cases[] = {{"SMTP", true},  {"MAPI", true}, {"smtp", false},
                        {"", false},     {"XMAPI*", true}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.provider ? c.provider : "(none)");
    RecordingEngine engine;
    ReportEngineScope scope(&engine);
    PublicVars().aParameter.clear();
    if (c.provider) PublicVars().aParameter.push_back({"CMAILPROVIDERLL", plat::Value(c.provider)});
    LL_JUV_ALLVER_MODULEINIT();
    const EngineResult job = LL_JUV_ALLVER_JOBOPEN(1);
    LL_JUV_ALLVER_MODULEEXIT();
    ASSERT_EQ(job, 1);
    std::vector<std::vector<std::string>> expected = {{"0"}, {"1", "135", "0"}};
    if (c.passed) expected.push_back({"1", "1", "", "Export.Mail.Provider", c.provider});
    expected.push_back({"1", "372", "1"});
    std::vector<std::vector<std::string>> got;
    for (const auto& call : engine.calls()) got.push_back(call.args);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(EngineBindingTest, VariableStartDefinesTheTrimmedDataRoot) {
  PublicVars().Tonvera = R"( F:\Tonvera )";
  LL_JUV_ALLVER_MODULEINIT();
  LL_JUV_ALLVER_DEFINEVARIABLESTART(3);
  LL_JUV_ALLVER_MODULEEXIT();
  EXPECT_EQ(engine_.Operations(), (Args{"LlDefineVariableStart", "LlDefineVariableExt"}));
  EXPECT_EQ(engine_.calls()[1].args,
            (Args{"3", "_JUV_Tonvera_Root", R"(F:\Tonvera)", "268435456", "0"}));
}

TEST_F(EngineBindingTest, PreviewNameSetsTheSavePathFirst) {
  struct Case {
    const char* name;
    const char* member;
    int option;
    std::vector<Args> expected;
  };
  const Case cases[] = {
      {"no member", "", 46, {{"1", "28", R"(C:\Tonvera\Temp\x.LL)"}, {"1", "46", "x.LL"}}},
      {"blank member", "   ", 46, {{"1", "28", R"(C:\Tonvera\Temp\x.LL)"}, {"1", "46", "x.LL"}}},
      {"member with backslash", R"( D:\Vorschau\ )", 46,
       {{"1", "28", R"(D:\Vorschau\x.LL)"}, {"1", "46", "x.LL"}}},
      {"member without", R"(D:\Vorschau)", 46,
       {{"1", "28", R"(D:\Vorschau\x.LL)"}, {"1", "46", "x.LL"}}},
      {"other option", "", 24, {{"1", "24", "x.LL"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEngine engine;
    ReportEngineScope scope(&engine);
    oMainWindow().cPfadVorschauSpeichern = c.member;
    LL_JUV_ALLVER_MODULEINIT();
    EXPECT_EQ(LL_JUV_ALLVER_SETOPTIONSTRING(1, c.option, "x.LL"), 0);
    LL_JUV_ALLVER_MODULEEXIT();
    std::vector<Args> got;
    for (const auto& call : engine.calls()) got.push_back(call.args);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(EngineBindingTest, PreviewShowsTheFileInTheEnginesWindow) {
  LL_PREVIEW(R"(C:\Tonvera\Temp\Sammel.LL)");
  EXPECT_EQ(engine_.Operations(), (Args{"LlJobOpen", "LlPreviewDisplay", "LlJobClose"}));
  EXPECT_EQ(engine_.calls()[1].args, (Args{"1", "Sammel.LL", R"(C:\Tonvera\Temp\)"}));
}

}  // namespace
}  // namespace juv
