#pragma once
// SKUND with the card fields, a cipher key and card encryption switchable.

#include "framework/base/main_window_config.h"
#include "framework/business/business_test_fixture.h"

namespace juv {

class CardTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    oMainWindow().cCryptKey = plat::Secret("Schlüssel der Installation");
  }

  void MakeSkund(const std::vector<std::vector<plat::Value>>& rows, int crypt_width = 40) {
    Make("SKUND", {{"KONTO", 'C', 7}, {"KK_NR", 'C', 20}, {"KK_CRYPTNR", 'C', crypt_width}}, rows);
  }
};

}  // namespace juv
