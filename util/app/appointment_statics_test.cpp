#include "util/app/appointment_statics.h"

#include <gtest/gtest.h>

#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"

namespace juv {
namespace {

TEST(AppointmentStaticsTest, RowsShowTextsAndColours) {
  plat::gui::EnsureApplication();
  PublicVarsScope publics;
  MainWindowConfigScope config;
  PublicVars().SizeFaktor = 1;
  JUVDialog window(nullptr, nullptr, std::nullopt, plat::gui::Size{420, 260});
  window.Create({.size_block = false});
  Def_TerminStatics statics(window);
  TerminRows rows;
  rows[0] = {"", "2 alte Termine", kColourBlack, kColourDarkRed};
  rows[1] = {"15.06.2026", "Heute", kColourDarkRed, kColourDarkRed};
  rows[2] = {"16.06.2026", "Morgen", kColourBlack, kColourBlack};
  statics.Show(rows);
  EXPECT_EQ(statics.aTerminStatics[0].second->caption().AsString(), "2 alte Termine");
  EXPECT_EQ(statics.aTerminStatics[0].second->color_fg(), plat::gui::kColorDarkRed);
  EXPECT_EQ(statics.aTerminStatics[1].first->caption().AsString(), "15.06.2026");
  EXPECT_EQ(statics.aTerminStatics[2].first->color_fg(), plat::gui::kColorBlack);
  EXPECT_EQ(statics.aTerminStatics[9].second->caption().AsString(), "");
  // Row 1 stands below the header, each next row 14 lower.
  EXPECT_EQ(
      statics.aTerminStatics[0].first->position().y - statics.aTerminStatics[1].first->position().y,
      14);
  window.Destroy();
}

}  // namespace
}  // namespace juv
