// Shows the account overview of a sample account, to look at it
// (scripts/screenshot.sh): the tables are made in a temporary folder.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "framework/base/public_vars.h"
#include "framework/business/accounts/konto_info.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/events.h"
#include "platform/gui/runtime.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"

namespace {

using Rows = std::vector<std::vector<plat::Value>>;

bool Make(const std::string& name, std::vector<plat::table::FieldDescriptor> fields,
          const Rows& rows, const std::string& key) {
  const auto host = plat::os::HostPath(R"(F:\)" + name + ".DBF");
  if (!plat::table::WorkArea::Create(host, fields, plat::table::TableEngine::kDbfNtx).ok()) {
    return false;
  }
  plat::table::OpenOptions options;
  options.path = host;
  options.mode = plat::table::ShareMode::kExclusive;
  auto area = plat::table::WorkArea::Open(options);
  if (!area.ok()) return false;
  for (const auto& row : rows) {
    if (!(*area)->AppendBlank().ok()) return false;
    for (size_t i = 0; i < row.size(); ++i) (void)(*area)->Put(static_cast<int>(i) + 1, row[i]);
  }
  plat::table::IndexCreateOptions index;
  index.file = plat::os::HostPath(R"(F:\)" + name + "K1.NTX");
  index.key_expression = key;
  if (!(*area)->CreateIndex(index).ok() || !(*area)->Close().ok()) return false;
  return juv::JUV_USE(name, name, {name + "K1"}, "SHARED", R"(F:\)");
}

}  // namespace

int main() {
  using namespace juv;
  std::string folder = (std::filesystem::temp_directory_path() / "konto_info_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  setenv("JUV_DRIVE_F", folder.c_str(), 1);
  plat::CurrentSettings().soft_seek = true;
  plat::gui::EnsureApplication();
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
  GuiResponder responder;
  ResponderScope scope(responder);
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();

  const bool made =
      Make("SLAND",
           {{"KFZ", 'C', 3},
            {"LAND", 'C', 20},
            {"LDRUCK", 'C', 1},
            {"LPLZ", 'C', 2},
            {"POSPLZ", 'C', 1}},
           {{"   ", "Deutschland", "N", "5", "1"}}, "KFZ") &&
      Make("STEXTE", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 30}, {"BEZ2", 'C', 30}},
           {{"KDA", "H  ", "Händler"}}, "ART+KZ") &&
      Make("SKUND", {{"KONTO", 'C', 7},     {"KURZ", 'C', 20},     {"NAME1", 'C', 30},
                     {"NAME2", 'C', 30},    {"STR", 'C', 30},      {"PLZ", 'C', 5},
                     {"ORT", 'C', 20},      {"KFZ", 'C', 3},       {"KART", 'C', 3},
                     {"USTID", 'C', 15},    {"TELEFON", 'C', 20},  {"FAX", 'C', 20},
                     {"EMAIL", 'C', 30},    {"HOMEPAGE", 'C', 30}, {"INFO", 'C', 80},
                     {"KK_FIRMA", 'C', 10}, {"KK_NR", 'C', 20},    {"KK_PZ", 'C', 3},
                     {"KK_INH", 'C', 20},   {"KK_JJMM", 'C', 4},   {"FIBU_INFO", 'C', 60},
                     {"BUCHKTO_L", 'C', 8}, {"BUCHKTO_V", 'C', 8}},
           {{"1000001",
             "MEIER",
             "Musikhaus Meier GmbH",
             "z.Hd. Frau Anna Meier",
             "Lange Straße 12",
             "76530",
             "Baden-Baden",
             "   ",
             "H",
             "DE123456789",
             "07221 12345",
             "07221 12346",
             "info@musikhaus-meier.de",
             "www.musikhaus-meier.de",
             "Stammkunde seit 1998, liefert auch an die Filiale in Rastatt.",
             "VISA",
             "4111 1111 1111 1234",
             "123",
             "Anna Meier",
             "2703",
             "Zahlt pünktlich, Skonto 2 % vereinbart.",
             "10000",
             "80150"}},
           "KONTO");
  if (!made) return 1;
  const int result = KONTO_INFO({.konto_alias = "SKUND",
                                 .land_alias = "SLAND",
                                 .recno = 1,
                                 .stexte_alias = "STEXTE",
                                 .recht = [](std::string_view) { return false; }});
  std::filesystem::remove_all(folder);
  return result;
}
