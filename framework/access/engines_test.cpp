#include "framework/access/engines.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "framework/base/main_window_config.h"
#include "framework/base/test_responder.h"
#include "platform/base/thread_settings.h"

namespace juv {
namespace {

// Fails the engines it is given, loads or builds all others.
class FailingLoader : public EngineLoader {
 public:
  explicit FailingLoader(std::set<std::string> failing) : failing_(std::move(failing)) {}
  bool Load(std::string_view engine, bool) override { return !failing_.count(std::string(engine)); }
  bool Build(std::string_view compound, std::string_view, std::string_view) override {
    return !failing_.count(std::string(compound));
  }

 private:
  std::set<std::string> failing_;
};

struct DbesysCase {
  const char* what;
  bool server;
  const char* local_server;
  bool fox;
  std::set<std::string> failing;
  std::vector<std::string> messages;
  bool server_after;
  std::set<std::string> available;  // checked among DBFNTX, ADSDBE, FOXCDX, SDFDBE
};

TEST(DbesysTest, LoadsEnginesAndReportsEachFailure) {
  const DbesysCase cases[] = {
      {"server off, no local server", false, "", false, {}, {}, false, {"DBFNTX", "SDFDBE"}},
      {"local server loads the server engine",
       false,
       "/srv/ads",
       false,
       {},
       {},
       false,
       {"DBFNTX", "SDFDBE", "ADSDBE"}},
      {"local server, server engine fails",
       false,
       "/srv/ads",
       false,
       {"ADSDBE"},
       {"Fehler beim Laden der ADSDBE"},
       false,
       {"DBFNTX", "SDFDBE"}},
      {"server engine fails: server off",
       true,
       "",
       false,
       {"ADSDBE"},
       {"Fehler beim Laden der ADSDBE"},
       false,
       {"DBFNTX", "SDFDBE"}},
      {"server on", true, "", false, {}, {}, true, {"DBFNTX", "SDFDBE", "ADSDBE"}},
      {"FoxPro engines", false, "", true, {}, {}, false, {"DBFNTX", "SDFDBE", "FOXCDX"}},
      {"FOXDBE fails: load and build reported",
       false,
       "",
       true,
       {"FOXDBE"},
       {"Database-Engine FOXDBE nicht geladen",
        "FOXCDX Database-Engine;konnte nicht erzeugt werden"},
       false,
       {"DBFNTX", "SDFDBE"}},
      {"NTX component fails",
       false,
       "",
       false,
       {"NTXDBE", "SDFDBE"},
       {"Fehler beim Laden der NTXDBE", "Fehler beim Laden der SDFDBE", "Fehler Create DBFNTX"},
       false,
       {}},
  };
  for (const DbesysCase& c : cases) {
    SCOPED_TRACE(c.what);
    MainWindowConfigScope config;
    EngineSetScope engines;
    TestResponder responder;
    ResponderScope scope(responder);
    oMainWindow().lADS_Datenbank = c.server;
    oMainWindow().cADS_Local_Server = c.local_server;
    oMainWindow().lFOXDBE_Laden = c.fox;
    FailingLoader loader(c.failing);
    DBESYS(loader);
    EXPECT_EQ(responder.MessageLines(), c.messages);
    EXPECT_EQ(oMainWindow().lADS_Datenbank, c.server_after);
    for (const char* engine : {"DBFNTX", "ADSDBE", "FOXCDX", "SDFDBE"}) {
      SCOPED_TRACE(engine);
      EXPECT_EQ(EngineAvailable(engine), c.available.count(engine) > 0);
    }
    EXPECT_EQ(oMainWindow().cADS_Local_Server, c.local_server);
  }
}

TEST(DbesysTest, DateFormatFollowsCentury) {
  for (bool century : {true, false}) {
    SCOPED_TRACE(century);
    MainWindowConfigScope config;
    EngineSetScope engines;
    plat::ThreadSettings saved = plat::CurrentSettings();
    plat::CurrentSettings().century = century;
    DBESYS();
    EXPECT_EQ(plat::CurrentSettings().date_format, century ? "dd.mm.yyyy" : "dd.mm.yy");
    EXPECT_EQ(ServerDateFormat(), century ? "DD.MM.YYYY" : "DD.MM.YY");
    EXPECT_EQ(plat::CurrentSettings().collation, 1);
    plat::CurrentSettings() = saved;
  }
}

TEST(LexRuleTest, AnsiRuleComparesReplacements) {
  // Each thread starts without a rule; run in a thread of its own so the
  // rule does not leak into other tests.
  std::thread([] {
    EXPECT_EQ(LexicalForm("Müller"), "Müller");
    EXPECT_GT(LexicalCompare("Müller", "Muf"), 0);  // ü is above every ASCII letter
    JUV_ANSI_SETLEXRULE();
    struct Case {
      const char* left;
      const char* right;
      int sign;
    };
    const Case cases[] = {
        {"Müller", "Muf", -1},   {"Straße", "Strasse", 0},
        {"Ärger", "AZ3rger", 0}, {"A&B", "A.B", 0},
        {"A$B", "A.B", 0},       {"A§B", "A.B", 0},
        {"äpfel", "az3pfel", 0}, {"éclair", "ez1clair", 0},
        {"Öl", "OEl", 0},        {"ê", "e", 1},
        {"ñ", "n", 1},           {"è", "é", 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.left) + " " + c.right);
      const int got = LexicalCompare(c.left, c.right);
      EXPECT_EQ((got > 0) - (got < 0), c.sign);
    }
    EXPECT_EQ(CurrentLexRule().pairs.size(), 18u);
  }).join();
  EXPECT_FALSE(CurrentLexRule().on);
}

}  // namespace
}  // namespace juv
