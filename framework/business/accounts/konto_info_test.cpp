#include "framework/business/accounts/konto_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "framework/access/table_open.h"
#include "framework/business/hex_cipher.h"
#include "framework/dialogs/window_test_fixture.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/controls.h"
#include "platform/os/path_map.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

using KontoRows = std::vector<std::vector<plat::Value>>;
constexpr const char* kData = R"(F:\DATEN\)";

class KontoInfoTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    sandbox_.emplace("konto_info");
    std::filesystem::create_directories(sandbox_->root() / "F" / "DATEN");
    sandbox_->SetEnv("JUV_DRIVE_F", (sandbox_->root() / "F").string());
    saved_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;
    Make("SLAND",
         {{"KFZ", 'C', 3},
          {"LAND", 'C', 20},
          {"LDRUCK", 'C', 1},
          {"LPLZ", 'C', 2},
          {"POSPLZ", 'C', 1}},
         {{"   ", "Deutschland", "N", "5", "1"}}, "KFZ");
    Make("STEXTE", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 30}, {"BEZ2", 'C', 30}},
         {{"KDA", "H  ", "Händler "}}, "ART+KZ");
  }
  void TearDown() override {
    (void)plat::table::CurrentTableContext().CloseAll();
    plat::CurrentSettings() = saved_;
    WindowTest::TearDown();
  }

  void Make(const std::string& name, std::vector<plat::table::FieldDescriptor> fields,
            const KontoRows& rows, const std::string& key = "KONTO") {
    const auto host = plat::os::HostPath(std::string(kData) + name + ".DBF");
    ASSERT_TRUE(
        plat::table::WorkArea::Create(host, fields, plat::table::TableEngine::kDbfNtx).ok());
    plat::table::OpenOptions options;
    options.path = host;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (const auto& row : rows) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      for (size_t i = 0; i < std::min(row.size(), fields.size()); ++i) {
        ASSERT_TRUE((*area)->Put(static_cast<int>(i) + 1, row[i]).ok());
      }
    }
    plat::table::IndexCreateOptions index;
    index.file = plat::os::HostPath(std::string(kData) + name + "K1.NTX");
    index.key_expression = key;
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
    ASSERT_TRUE(JUV_USE(name, name, {name + "K1"}, "SHARED", kData));
  }

  // SKUND with the card fields; `ledgers` adds BUCHKTO_L and BUCHKTO_V.
  void MakeSkund(bool ledgers, const KontoRows& rows) {
    std::vector<plat::table::FieldDescriptor> fields = {
        {"KONTO", 'C', 7},     {"KURZ", 'C', 20},    {"NAME1", 'C', 30},    {"STR", 'C', 30},
        {"PLZ", 'C', 5},       {"ORT", 'C', 20},     {"KFZ", 'C', 3},       {"KART", 'C', 3},
        {"USTID", 'C', 15},    {"TELEFON", 'C', 20}, {"FAX", 'C', 20},      {"EMAIL", 'C', 30},
        {"HOMEPAGE", 'C', 30}, {"INFO", 'C', 60},    {"KK_FIRMA", 'C', 10}, {"KK_NR", 'C', 20},
        {"KK_PZ", 'C', 3},     {"KK_INH", 'C', 20},  {"KK_JJMM", 'C', 4},   {"KK_CRYPTNR", 'C', 40},
        {"FIBU_INFO", 'C', 40}};
    if (ledgers) {
      fields.push_back({"BUCHKTO_L", 'C', 8});
      fields.push_back({"BUCHKTO_V", 'C', 8});
    }
    Make("SKUND", fields, rows);
  }

  static KontoInfoArgs Args(long recno, bool view_only = false, bool right = true) {
    return {.konto_alias = "SKUND",
            .land_alias = "SLAND",
            .recno = recno,
            .stexte_alias = "STEXTE",
            .nur_ansicht = view_only,
            .recht = [right](std::string_view) { return right; }};
  }

  plat::gui::Dialog* Focused() { return plat::gui::AppFocus()->window(); }
  std::vector<std::string> Buttons() {
    std::vector<std::string> captions;
    for (plat::gui::Object* child : Focused()->drawing_area()->children()) {
      if (dynamic_cast<plat::gui::PushButton*>(child) != nullptr) {
        captions.push_back(child->caption().AsString());
      }
    }
    return captions;
  }

  std::optional<plat::os::testing::HostSandbox> sandbox_;
  plat::ThreadSettings saved_;
};

const KontoRows kAccounts = {
    {"1000001",
     "Meier",
     "Musikhaus Meier",
     "Gasse 1",
     "76530",
     "Baden-Baden",
     "   ",
     "H",
     "DE123456789",
     " 0721 1 ",
     "",
     "info@meier.de",
     "",
     "Stammkunde",
     "VISA",
     "4111 1111 1111 1234",
     "123",
     "Anna Meier",
     "2703",
     "",
     "",
     "4711",
     "8150.4"},
    {"1000002", "Leer", "", "", "", "", "   ",
     "   ",     "",     "", "", "", "", "",
     "",        "",     "", "", "", "", " offene Posten "},
    {"1000003", "Art", "", "", "", "", "   ", "ZZ"},
};

TEST_F(KontoInfoTest, RowsCardAndInformation) {
  MakeSkund(true, kAccounts);
  const KontoInfoInhalt full = KontoInfoLesen(Args(1));
  EXPECT_EQ(full.titel, " Übersicht Konto Nr.: 1000001");
  ASSERT_EQ(full.zeilen.size(), 15u);
  EXPECT_EQ(full.zeilen[0],
            (std::pair<std::string, std::string>{"Suchbegriff:", "Meier               "}));
  EXPECT_EQ(full.zeilen[1].second, "Musikhaus Meier");
  EXPECT_EQ(full.zeilen[3].second, "76530 Baden-Baden");
  EXPECT_EQ(full.zeilen[8], (std::pair<std::string, std::string>{"Art:", "Händler"}));
  EXPECT_EQ(full.zeilen[9].second, "DE123456789");
  EXPECT_EQ(full.zeilen[10].second, "0721 1");
  EXPECT_EQ(full.zeilen[14], (std::pair<std::string, std::string>{"DATEV-Konten:", "4711/8150"}));
  EXPECT_EQ(full.info,
            "Kreditkarte: VISA 4111 1111 1111 1234 (123)\r\nInhaber: Anna Meier\r\n"
            "Gültig bis: 03/27\r\n" +
                std::string(47, '-') + "\r\n" + "Stammkunde" + std::string(50, ' '));
  // Without the right the number is masked.
  const KontoInfoInhalt masked = KontoInfoLesen(Args(1, false, false));
  EXPECT_EQ(masked.info.substr(0, 40), "Kreditkarte: VISA **** **** **** 1234 (1");

  const KontoInfoInhalt empty = KontoInfoLesen(Args(2));
  EXPECT_EQ(empty.zeilen[8].second, "(Kein Eintrag)");
  EXPECT_EQ(empty.info, "offene Posten");  // no heading without other text
  EXPECT_EQ(KontoInfoLesen(Args(3)).zeilen[8].second, "ZZ  unbekannt STEXTE/KDA!");
}

TEST_F(KontoInfoTest, EncipheredCardBlanksWhenNothingStored) {
  oMainWindow().lCryptCreditCard = true;
  oMainWindow().cCryptKey = plat::Secret("Schlüssel");
  KontoRows rows = kAccounts;
  rows[0][15] = "[Verschlüsselt]";
  rows[0][19] = "";
  MakeSkund(false, rows);
  const KontoInfoInhalt inhalt = KontoInfoLesen(Args(1));
  EXPECT_EQ(inhalt.zeilen.size(), 14u);
  EXPECT_EQ(inhalt.info.substr(0, 40), "Kreditkarte: VISA " + std::string(20, ' ') + " (");
}

TEST_F(KontoInfoTest, EnterPressesTheFocusedButton) {
  MakeSkund(false, kAccounts);
  std::vector<std::string> buttons;
  plat::gui::Size size;
  on_window_ = [&] {
    buttons = Buttons();
    size = Focused()->ClientSize();
  };
  Script({{.keys = {plat::gui::kKeyReturn}}});
  EXPECT_EQ(KONTO_INFO(Args(1)), 2);
  EXPECT_EQ(buttons, (std::vector<std::string>{"~Auswählen", "~Zurück", "Abbruch"}));
  EXPECT_EQ(size.height, 346);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("SKUND")->recno(), 1u);
}

TEST_F(KontoInfoTest, ViewOnlyOffersOnlyBack) {
  MakeSkund(true, kAccounts);
  std::vector<std::string> buttons;
  plat::gui::Size size;
  on_window_ = [&] {
    buttons = Buttons();
    size = Focused()->ClientSize();
  };
  Script({{.keys = {plat::gui::kKeyReturn}}});
  EXPECT_EQ(KONTO_INFO(Args(1, true)), 1);
  EXPECT_EQ(buttons, (std::vector<std::string>{"~Zurück"}));
  EXPECT_EQ(size.height, 360);
}

TEST_F(KontoInfoTest, ClosingGivesZero) {
  MakeSkund(false, kAccounts);
  on_window_ = [&] { plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, Focused()); };
  Script({{}});
  EXPECT_EQ(KONTO_INFO(Args(2)), 0);
}

}  // namespace
}  // namespace juv
