#include "framework/base/busy_light.h"

#include <gtest/gtest.h>

#include "framework/base/main_window_config.h"
#include "framework/base/test_responder.h"

namespace juv {
namespace {

struct Step {
  const char* mode;
  const char* hint;   // nullptr: none given
  bool busy;          // the light afterwards
  const char* shown;  // the hint afterwards
};

TEST(BusyLightTest, FollowsTheModes) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"red keeps its hint when none is given",
       {{"ROT", "Erzeuge Fenster...", true, "Erzeuge Fenster..."},
        {"ROT", nullptr, true, "Erzeuge Fenster..."}}},
      {"red twice, one green ends it",
       {{"ROT", "A", true, "A"}, {"ROT", "B", true, "B"}, {"GRÜN", nullptr, false, ""}}},
      {"green clears a hint it is given", {{"ROT", "A", true, "A"}, {"GRÜN", "B", false, ""}}},
      {"lower case modes", {{"rot", "x", true, "x"}, {"grün", nullptr, false, ""}}},
      {"other modes change nothing",
       {{"ROT", "A", true, "A"}, {"GELB", "B", true, "A"}, {"CREATE", nullptr, true, "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MainWindowConfigScope config;
    TestResponder responder;
    ResponderScope scope(responder);
    Ampel("GRÜN");
    for (const Step& step : c.steps) {
      SCOPED_TRACE(std::string(step.mode) + " " + (step.hint ? step.hint : "-"));
      if (step.hint != nullptr) {
        Ampel(step.mode, step.hint);
      } else {
        Ampel(step.mode);
      }
      EXPECT_EQ(static_cast<bool>(oMainWindow().lBusy), step.busy);
      EXPECT_EQ(AmpelHint(), step.shown);
    }
    // The responder saw the last state of the light.
    const auto shown = responder.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, BoxKind::kBusyLight);
    EXPECT_EQ(shown.back().key, oMainWindow().lBusy ? 1 : 0);
    EXPECT_EQ(shown.back().lines[0], AmpelHint());
  }
}

}  // namespace
}  // namespace juv
