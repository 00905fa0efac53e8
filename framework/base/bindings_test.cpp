#include "framework/base/bindings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace juv {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Kind = SetResult::Kind;

class BindingsTest : public ::testing::Test {
 protected:
  MainWindowConfig config_;
  PublicVariables publics_;
  BindingRegistry registry_ = MakeStandardBindings(config_, publics_);
};

TEST_F(BindingsTest, FreshConfigurationHasTheDefaults) {
  EXPECT_EQ(config_.User_ID, "   ");
  EXPECT_TRUE(config_.lCheckZugangsberechtigung);
  EXPECT_FALSE(config_.lSuperUser);
  EXPECT_TRUE(config_.cCryptKey.empty());
  EXPECT_EQ(config_.cAnsiWaehrung, "\xD5");
  struct Case {
    const char* name;
    plat::Value value;
  };
  const Case cases[] = {
      {"cADS_TableType", "NTX"},
      {"nSekunden_Auto_KeepAlive", 300},
      {"cADS_2_Server", "Kein zweiter Server!"},
      {"lInputHervorheben", true},
      {"lSchnellStartButtons", true},
      {"lCharset_ANSI", false},
      {"lSortfolge_Deutsch", false},
      {"cWaehrung", "EUR"},
      {"cSSB_Paramater50", ""},
      {"cJUV_Kunde", plat::Value()},  // absent until a line sets it
      {"nSpaltenLieferschein", plat::Value()},
      {"nMwStHalbe", plat::Value()},
      {"lTantGEMA_4_NK_Stellen", plat::Value()},
      {"cPfad_RBAUF0_Dokumente", plat::Value()},
      {"Tonvera", "F:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(registry_.GetByName(c.name).ExactlyEquals(c.value));
  }
}

// Stored passwords depend on this table; it must stay a table of distinct
// positions inside the scrambled field.
TEST_F(BindingsTest, PasswordPositionsAreDistinctAndInRange) {
  std::set<int> seen(config_.aZugangPw.begin(), config_.aZugangPw.end());
  EXPECT_EQ(seen.size(), config_.aZugangPw.size());
  EXPECT_GE(*seen.begin(), 1);
  EXPECT_LE(*seen.rbegin(), 70);
}

TEST_F(BindingsTest, SetByNameChecksNameAndType) {
  struct Case {
    const char* name;
    plat::Value value;
    Kind kind;
  };
  const Case cases[] = {
      {"LCHARSET_ANSI", true, Kind::kSet},
      {"cads_tabletype", "CDX", Kind::kSet},
      {"nSekunden_Auto_KeepAlive", 60.5, Kind::kSet},
      {"cSSB_Paramater07", "Knopf 7", Kind::kSet},
      {"cJUV_Kunde", plat::Value::MakeMemo("QFM"), Kind::kSet},  // memo text is text
      {"lIstBuchverlag", "J", Kind::kSet},                       // its type is the line's
      {"SizeFaktor", 1.5, Kind::kSet},
      {"nSpaltenLieferschein", 3, Kind::kSet},
      {"nMwStHalbe", 19, Kind::kSet},
      {"nMwStHalbe", "19", Kind::kTypeMismatch},
      {"lTantGEMA_4_NK_Stellen", true, Kind::kSet},
      {"cPfad_SANGEB_Dokumente", R"(F:\DOK\ANGEBOT\)", Kind::kSet},
      {"cPfad_Produktion_Leihmaterial", R"(\\SRV\VORLAGEN\)", Kind::kSet},
      {"nSpaltenLieferschein", "3", Kind::kTypeMismatch},
      {"lCharset_ANSI", "TRUE", Kind::kTypeMismatch},
      {"nSekunden_Auto_KeepAlive", "60", Kind::kTypeMismatch},
      {"cADS_ServerName", plat::Value(), Kind::kTypeMismatch},
      {"lIstBuchverlag", plat::Value(), Kind::kTypeMismatch},
      {"Tonvera", "X:", Kind::kReadOnly},
      {"PRN", "JUV_UPD ", Kind::kReadOnly},
      {"cNichtVorhanden", "x", Kind::kUnknownName},
      {"lSuperUser", true, Kind::kRefused},
      {"lCheckZugangsberechtigung", false, Kind::kRefused},
      {"cCryptKey", "12345678", Kind::kRefused},
      {"User_ID", "ADM", Kind::kRefused},
      {"PORT_ID", "X01", Kind::kRefused},
      {"cADS_Passwort", "x", Kind::kRefused},
      {"oADS_Session", "x", Kind::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const plat::Value was = registry_.GetByName(c.name);
    const SetResult result = registry_.SetByName(c.name, c.value);
    EXPECT_EQ(result.kind, c.kind) << result.warning;
    if (c.kind == Kind::kSet) {
      EXPECT_TRUE(result.warning.empty());
      EXPECT_EQ(registry_.GetByName(c.name).AsString(), c.value.AsString());
      EXPECT_EQ(registry_.GetByName(c.name).AsNumber(), c.value.AsNumber());
      EXPECT_EQ(registry_.GetByName(c.name).AsLogical(), c.value.AsLogical());
    } else {
      EXPECT_THAT(result.warning, HasSubstr(c.name));
      EXPECT_TRUE(registry_.GetByName(c.name).ExactlyEquals(was)) << "a skipped line changed it";
    }
  }
  EXPECT_TRUE(config_.lCharset_ANSI);
  EXPECT_EQ(config_.cSSB_Paramater[6], "Knopf 7");
  EXPECT_EQ(config_.cJUV_Kunde, "QFM");
  EXPECT_TRUE(config_.lIstBuchverlag.has_value());
  EXPECT_EQ(config_.nSpaltenLieferschein, 3.0);
  EXPECT_EQ(config_.nMwStHalbe, 19.0);
  EXPECT_EQ(config_.lTantGEMA_4_NK_Stellen, true);
  EXPECT_EQ(config_.cPfad_SANGEB_Dokumente, R"(F:\DOK\ANGEBOT\)");
  EXPECT_EQ(publics_.SizeFaktor, 1.5);
  EXPECT_FALSE(config_.lSuperUser);
  EXPECT_TRUE(config_.lCheckZugangsberechtigung);
  EXPECT_TRUE(config_.cCryptKey.empty());
  EXPECT_EQ(config_.User_ID, "   ");
}

TEST_F(BindingsTest, WarningsNeverRepeatTheValue) {
  const SetResult refused = registry_.SetByName("cCryptKey", "Geheim-4711");
  const SetResult mismatch = registry_.SetByName("lADS_Datenbank", "Geheim-4711");
  EXPECT_THAT(refused.warning, Not(HasSubstr("Geheim")));
  EXPECT_THAT(mismatch.warning, Not(HasSubstr("Geheim")));
}

TEST_F(BindingsTest, NoSecurityMemberCanBeBound) {
  for (const std::string& name : registry_.Names()) {
    EXPECT_FALSE(IsSecurityName(name)) << name;
  }
  std::string target;
  bool flag = false;
  for (const char* name : {"lSuperUser", "LCHECKZUGANGSBERECHTIGUNG", "cCryptKey", "cMail_Passwort",
                           "cBoerse_Password", "oADS_DataDict_Session", "aZugangPw"}) {
    SCOPED_TRACE(name);
    BindingRegistry registry;
    EXPECT_EQ(registry.Bind(name, &target).kind(), plat::Status::Kind::kInvalidArgument);
    EXPECT_EQ(registry.Bind(name, &flag).kind(), plat::Status::Kind::kInvalidArgument);
    EXPECT_EQ(registry.Find(name), nullptr);
  }
}

TEST_F(BindingsTest, OwnVariablesBindBesideTheStandardOnes) {
  BindingRegistry tool;
  std::string ziel = "C:\\TEMP\\";
  double jahre = 3;
  plat::Date stichtag;
  ASSERT_TRUE(tool.Bind("cZielPfad", &ziel).ok());
  ASSERT_TRUE(tool.Bind("nJahre", &jahre).ok());
  ASSERT_TRUE(tool.Bind("dStichtag", &stichtag).ok());
  EXPECT_FALSE(tool.Bind("CZIELPFAD", &ziel).ok()) << "the same name twice";

  EXPECT_TRUE(tool.SetByName("dstichtag", plat::Date::FromYmd(2026, 12, 31)).ok());
  EXPECT_EQ(tool.SetByName("dStichtag", "31.12.2026").kind, Kind::kTypeMismatch);
  EXPECT_TRUE(tool.SetByName("NJAHRE", 5).ok());
  EXPECT_EQ(stichtag, plat::Date::FromYmd(2026, 12, 31));
  EXPECT_EQ(jahre, 5);
  EXPECT_EQ(ziel, "C:\\TEMP\\");
}

}  // namespace
}  // namespace juv
