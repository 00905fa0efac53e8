#include "util/app/start_hooks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/access/server_connect.h"
#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "framework/business/hex_cipher.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/special_password.h"
#include "framework/input/input_trace.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "util/app/app_start.h"
#include "util/app/auto_start.h"
#include "util/app/error_handler.h"
#include "util/app/main_menu.h"
#include "util/app/start_test_fixture.h"
#include "util/app/window_registry_rows.h"

namespace juv {
namespace {

constexpr int kFastIterations = 1000;  // the hash's cost is not under test
constexpr const char* kErrorLog = "root/ALLGEM/PROT/_JUV_Error_Log.TXT";

class StartHooksTest : public StartTest {
 protected:
  void TearDown() override {
    SetSpecialFunctionsCheck({});
    StartTest::TearDown();
  }

  void WriteSecrets(const std::string& lines, mode_t mode = 0600) {
    WriteHost("config/tonvera/secrets.ini", lines);
    ASSERT_EQ(::chmod(Host("config/tonvera/secrets.ini").c_str(), mode), 0);
  }

  // Whether the special-functions prompt takes `password`.
  bool SpecialFunctionsTake(const std::string& password) {
    oMainWindow().lSuperUser = false;
    responder_.AnswerKey(kKeySpecialFunctions);
    responder_.AnswerText(password);
    return MELDUNG({.lines = {"Fehler"}}) == kKeySpecialFunctions;
  }

  bool Contains(const std::string& text, const std::string& part) const {
    return text.find(part) != std::string::npos;
  }

  // A table in the data root's ALLGEM\DATEN with its index <name>K1.NTX.
  void MakeIndexedTable(const std::string& name,
                        const std::vector<plat::table::FieldDescriptor>& fields,
                        const std::string& key) {
    const std::filesystem::path table = Host("root/ALLGEM/DATEN/" + name + ".DBF");
    ASSERT_TRUE(
        plat::table::WorkArea::Create(table, fields, plat::table::TableEngine::kDbfNtx).ok());
    plat::table::OpenOptions options;
    options.path = table;
    options.mode = plat::table::ShareMode::kExclusive;
    plat::Result<std::unique_ptr<plat::table::WorkArea>> area =
        plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << area.status().message();
    plat::table::IndexCreateOptions index;
    index.file = Host("root/ALLGEM/DATEN/" + name + "K1.NTX");
    index.key_expression = key;
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
};

TEST_F(StartHooksTest, SecretsFileGivesTheKeyAndTheSpecialFunctionsPassword) {
  struct Case {
    const char* name;
    std::string secrets;  // empty: no file
    mode_t mode;
    const char* key;      // expected cCryptKey
    bool password_taken;  // "Sesam" opens the special functions
    bool logged;          // a note in the error log file
  };
  const std::string hash_line = MakeSpecialFunctionsSecretLine("Sesam", kFastIterations);
  const Case cases[] = {
      {"both entries", hash_line + "\ncCryptKey=Ab12Cd34\n", 0600, "Ab12Cd34", true, false},
      {"entry names ignore case", "CCRYPTKEY=Xy98Zw76\n", 0600, "Xy98Zw76", false, false},
      {"neither entry", "ADS_ADMIN_PASSWORD=adm\n", 0600, "", false, false},
      {"no file", "", 0600, "", false, false},
      {"file others may read", hash_line + "\ncCryptKey=Ab12Cd34\n", 0644, "", false, true},
      {"unreadable hash", "SONDERFUNKTIONEN_HASH=kaputt\ncCryptKey=Ab12Cd34\n", 0600, "Ab12Cd34",
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Host("config/tonvera/secrets.ini"));
    std::filesystem::remove(Host(kErrorLog));
    if (!c.secrets.empty()) WriteSecrets(c.secrets, c.mode);
    oMainWindow().cCryptKey = plat::Secret("vorher");  // a start never keeps an old key
    SetSpecialFunctionsCheck([](std::string_view) { return true; });

    LoadStartSecrets();

    EXPECT_EQ(oMainWindow().cCryptKey.Reveal(), c.key);
    EXPECT_EQ(JUV_Hex_EnCrypt("4111").ok(), *c.key != '\0');
    EXPECT_EQ(SpecialFunctionsTake("Sesam"), c.password_taken);
    EXPECT_FALSE(SpecialFunctionsTake("Sesam2"));
    const std::string log = ReadHost(kErrorLog);
    EXPECT_EQ(!log.empty(), c.logged) << log;
    EXPECT_FALSE(Contains(log, "Ab12Cd34"));  // never a value
  }
}

TEST_F(StartHooksTest, StartLoadsTheKeyForTheCipherTool) {
  WriteWorkingConfiguration();
  WriteSecrets("cCryptKey=Ab12Cd34\n");
  oMainWindow().cCryptKey = plat::Secret();
  HeadlessLayer layer;
  ASSERT_EQ(
      StartJuvUtil(std::nullopt,
                   {.window = &layer, .responder = &responder_, .install_error_handler = false}),
      0)
      << ::testing::PrintToString(responder_.MessageLines());
  EXPECT_EQ(oMainWindow().cCryptKey.Reveal(), "Ab12Cd34");

  // The cipher tool as a start parameter names it: the digits are shown and
  // put into the clipboard.
  const plat::Result<std::string> expected = JUV_Hex_EnCrypt("Kennwort");
  ASSERT_TRUE(expected.ok());
  responder_.AnswerText("Kennwort");
  responder_.AnswerKey(kKeyReturn);
  AutoStart("tonvera:encrypt_text");
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), *expected), lines.end());
  EXPECT_EQ(plat::gui::ClipboardText().value_or(""), *expected);
}

TEST_F(StartHooksTest, CipherToolWithoutKeyShowsWhyAndLeavesTheClipboard) {
  RegisterProgramFunctions();
  oMainWindow().cCryptKey = plat::Secret();
  ASSERT_TRUE(plat::gui::SetClipboardText("unverändert"));
  responder_.AnswerText("Kennwort");
  responder_.AnswerKey(kKeyReturn);
  AutoStart("ENCRYPT_TEXT");
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Kein Schlüssel (cCryptKey) in der Geheimnisdatei!");
  EXPECT_EQ(plat::gui::ClipboardText().value_or(""), "unverändert");
}

TEST_F(StartHooksTest, ErrorHandlerLearnsTheMainSessionsLastFailure) {
  RegisterProgramFunctions();
  const SessionErrorSource source = SetSessionErrorSource({});
  ASSERT_TRUE(source);
  EXPECT_EQ(source(), std::nullopt);  // no main session set yet
  oMainWindow().cADS_DataDict_Server = "%TONVERA%";
  SetMainSessionSet(Connect_To_Server());
  ASSERT_TRUE(HasMainDictionary());
  EXPECT_EQ(source(), std::nullopt);
  responder_.AnswerKey(kKeyReturn);  // "~Ignorieren" in the server's error box
  ASSERT_TRUE(WithMainDictionary([](DictionarySession& dictionary) {
    EXPECT_EQ(dictionary.Query("SELECT * FROM KEINETABELLE", {}), std::nullopt);
  }));
  const std::optional<SessionLastError> last = source();
  SessionSet taken = TakeMainSessionSet();
  DisconnectSessionSet(taken);
  ASSERT_TRUE(last.has_value());
  EXPECT_NE(last->code, 0);
  // The text the server's error box showed.
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), last->message), lines.end());
  EXPECT_EQ(source(), std::nullopt);  // the set is gone
}

TEST_F(StartHooksTest, PortIdChangesByStartParameter) {
  RegisterProgramFunctions();
  oMainWindow().PORT_ID = "WS07";
  responder_.AnswerText("Kasse 2");
  AutoStart("Change_Port_ID");
  EXPECT_EQ(oMainWindow().PORT_ID, "Kasse 2");
}

// The menu's user administration items run the manual log-off and the list;
// an unattended run the automatic log-off. Without a dictionary session each
// says so, in the error log file too.
TEST_F(StartHooksTest, UserAdministrationRunsFromTheMenuAndUnattended) {
  RegisterProgramFunctions();
  std::vector<MenuAction> actions;
  for (const SubMenuSpec& sub : MainMenuSpec({})) {
    for (const MenuItemSpec& item : sub.items) {
      if (item.action.function.starts_with("ADS_")) actions.push_back(item.action);
    }
  }
  ASSERT_EQ(actions.size(), 2u);
  for (const MenuAction& action : actions) {
    SCOPED_TRACE(action.function);
    EXPECT_TRUE(RunMenuAction(action));
  }
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Aufruf ::ADS_Anzeige_Aktive_Benutzer() - kein Datadictionary verbunden!",
                       "Aufruf ::ADS_AlleBenutzerAbmelden() - kein Datadictionary verbunden!"}));
  EXPECT_TRUE(Contains(ReadHost(kErrorLog), "Manuell!"));
  // The menu's log-off is the manual one even when its argument is lost.
  std::filesystem::remove(Host(kErrorLog));
  EXPECT_TRUE(RunMenuAction({"ADS_AlleBenutzerAbmelden", std::nullopt}));
  EXPECT_TRUE(Contains(ReadHost(kErrorLog), "Manuell!"));

  std::filesystem::remove(Host(kErrorLog));
  WriteWorkingConfiguration();
  HeadlessLayer layer;
  EXPECT_EQ(
      StartJuvUtil("ADS_AlleBenutzerAbmelden",
                   {.window = &layer, .responder = &responder_, .install_error_handler = false}),
      1);
  const std::string log = ReadHost(kErrorLog);
  EXPECT_TRUE(Contains(log, "automatisch")) << log;
  EXPECT_TRUE(Contains(log, "kein Datadictionary verbunden")) << log;
  EXPECT_FALSE(Contains(log, "Manuell!")) << log;
}

// A top-level form registered under a window name, for the window keys.
class TestProtokollTest : public StartHooksTest {
 protected:
  void SetUp() override {
    StartHooksTest::SetUp();
    ConnectTestProtokoll();
    FillUtilWindowRegistry();
    form_ = std::make_unique<JUVDialog>(nullptr, nullptr, plat::gui::Point{10, 10},
                                        plat::gui::Size{200, 100});
    form_->Create();
    ASSERT_TRUE(SetWindowObject("Win_STEXTE", static_cast<plat::gui::Dialog*>(form_.get())));
  }
  void TearDown() override {
    (void)SetWindowObject("Win_STEXTE", nullptr);
    form_->Destroy();
    SetTestProtokoll({});
    SetInputTestProtokoll({});
    StartHooksTest::TearDown();
  }
  std::string Protokoll() const { return ReadHost("C/TEMP/JUV_QpProtokoll.txt"); }

  std::unique_ptr<JUVDialog> form_;
};

TEST_F(TestProtokollTest, WindowKeysAndInputTracesReachTheProtocolWhileItIsOn) {
  oMainWindow().lTestProtokoll = false;
  form_->Keyboard(plat::gui::kKeyEsc);
  InputTrace("QpGet:Keyboard", form_->drawing_area());
  EXPECT_EQ(Protokoll(), "");

  oMainWindow().lTestProtokoll = true;
  form_->Keyboard(plat::gui::kKeyEsc);
  InputTrace("QpGet:Keyboard", form_->drawing_area());
  InputTrace("ohne Fenster", nullptr);
  const std::string protokoll = Protokoll();
  const std::string name = "Win_STEXTE          ";
  EXPECT_TRUE(Contains(protokoll, name + "JUVDialog:keyboard: ESC")) << protokoll;
  EXPECT_TRUE(Contains(protokoll, name + "QpGet:Keyboard")) << protokoll;
  EXPECT_TRUE(Contains(protokoll, std::string(20, ' ') + "ohne Fenster")) << protokoll;
}

// The rights check reads SRECHT and STEXTE from the work areas of the UI
// thread; a start with the check on opens them.
class RightsLayer : public HeadlessLayer {
 public:
  explicit RightsLayer(bool check) : check_(check) {}
  void Construct(std::string_view title) override {
    HeadlessLayer::Construct(title);
    oMainWindow().lCheckZugangsberechtigung = check_;
  }
  void RunEventLoop() override {
    plat::table::TableContext& context = plat::table::CurrentTableContext();
    srecht = context.Find("SRECHT") != nullptr;
    stexte = context.Find("STEXTE") != nullptr;
    selected = context.current();
    HeadlessLayer::RunEventLoop();
  }
  bool srecht = false;
  bool stexte = false;
  int selected = -1;

 private:
  bool check_;
};

TEST_F(StartHooksTest, RightsCheckOpensItsTablesAtStart) {
  struct Case {
    const char* name;
    bool check;
    bool srecht_exists;
    int status;
    bool open;
  };
  const Case cases[] = {
      {"check on", true, true, 0, true},
      {"check off", false, true, 0, false},
      {"check on, SRECHT missing", true, false, 1, false},
  };
  std::vector<int> selected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Host("root/ALLGEM/DATEN"));
    std::filesystem::create_directories(Host("root/ALLGEM/DATEN"));
    WriteWorkingConfiguration();
    MakeIndexedTable("STEXTE", {{"ART", 'C', 3, 0, 0}, {"KZ", 'C', 3, 0, 0}}, "ART+KZ");
    if (c.srecht_exists) {
      MakeIndexedTable("SRECHT", {{"PROG_ID", 'C', 50, 0, 0}, {"ZUGRIFF", 'N', 10, 0, 0}},
                       "PROG_ID");
    }
    RightsLayer layer(c.check);
    const int status = StartJuvUtil(
        std::nullopt, {.window = &layer, .responder = &responder_, .install_error_handler = false});
    EXPECT_EQ(status, c.status) << ::testing::PrintToString(responder_.MessageLines());
    EXPECT_EQ(layer.srecht, c.open);
    EXPECT_EQ(layer.stexte, c.open);
    selected.push_back(layer.selected);
  }
  EXPECT_EQ(selected[0], selected[1]);  // opening them did not move the selection
}

}  // namespace
}  // namespace juv
