// The Quistar jobs are reachable under the names the menu items call.
#include "util/app/quistar_functions.h"

#include <gtest/gtest.h>

#include "util/app/main_menu.h"

namespace juv {
namespace {

TEST(QuistarFunctions, MenuNamesAreRegistered) {
  RegisterQuistarFunctions();
  for (const char* name :
       {"QS_RBET01_DEL_5000018", "QS_Buchungsmerker_FAJOUR", "QW_ASBET2", "QW_EKPREIS_Restore",
        "QS_Nachtrag_GEMADBW", "QS_QW_ISMN_Check", "QS_Check_MFAUF", "QS_Aufbau_FAJOUR",
        "QS_ImportBestand", "QW_ExportBestand"}) {
    EXPECT_TRUE(HasMenuFunction(name)) << name;
  }
}

}  // namespace
}  // namespace juv
