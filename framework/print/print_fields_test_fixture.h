#pragma once
// The business tables with a recording report engine and a print job.

#include "framework/business/business_test_fixture.h"
#include "framework/print/druck_standard.h"
#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "platform/report/recording_engine.h"

namespace juv {

class PrintFieldsTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    LL_JUV_ALLVER_MODULEINIT();
    saved_charset_ = GetCharsetSettings();
    SetCharsetSettings({.lCharset_ANSI = true});
  }
  void TearDown() override {
    SetCharsetSettings(saved_charset_);
    LL_JUV_ALLVER_MODULEEXIT();
    BusinessTest::TearDown();
  }

  // name -> content of the values defined (variables or fields).
  std::vector<std::pair<std::string, std::string>> Defined(bool fields) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& v : fields ? engine_.fields() : engine_.variables()) {
      out.emplace_back(v.name, v.content);
    }
    return out;
  }
  std::string Value(const std::string& name) const {
    const plat::report::DefinedValue* v = engine_.Variable(name);
    return v != nullptr ? v->content : "<undefined>";
  }

  CharsetSettings saved_charset_;
  plat::report::RecordingEngine engine_;
  ReportEngineScope scope_{&engine_};
  DruckStandard job_;
};

}  // namespace juv
