#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/access/access_test_fixture.h"
#include "framework/access/ads_server.h"
#include "framework/base/busy_light.h"
#include "framework/base/program_end.h"
#include "platform/sql/sql_test_tables.h"

namespace juv {
namespace {

using plat::Value;

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

class AdsServerTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    SetHostEnv("COMPUTERNAME", "WS-TEST");
    plat::sql::MakeTable(Host("F/ALLGEM/DATEN/PKUND.DBF"), plat::sql::CustomerFields(),
                         {
                             {{"1000001", "MEIER", "Hans Meier", "", "K01", 12.5, 3,
                               plat::Date::FromYmd(1970, 5, 1), true, "Memo"}},
                             {{"1000002", "MÜLLER", "Müller GmbH", "", "K02", 1.0, 1}},
                             {{"1000003", "SCHULZE", "Erika Schulze", "Meierhof", "K01"}},
                             {{"1000004", "LANGE", "Lange", "", "K03"}},
                             {{"1000005", "ZANDER", "Zander", "", "K03"}},
                         });
    plat::sql::MakeTable(Host("F/ABTRECHT/DATEN/RBET01.DBF"),
                         {{"WERKNR", 'C', 6, 0}, {"ZENR", 'C', 7, 0}, {"EINART", 'C', 3, 0}},
                         {{{"W00001", "1000001", "VGM"}}, {{"W00002", "1000002", "VGM"}}});
    WriteHost("F/ALLGEM/DATEN/TONVERA.ADD", "");
    server_.UserName = "tonvera";
    ASSERT_TRUE(server_.Connect(R"( F:\ALLGEM\DATEN\TONVERA.ADD )"));
  }

  // The busy-light changes shown so far, as "ROT:hint" and "GRÜN".
  std::vector<std::string> Lights() const {
    std::vector<std::string> out;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind != BoxKind::kBusyLight) continue;
      out.push_back(s.key == 1 ? "ROT:" + s.lines[0] : "GRÜN");
    }
    return out;
  }

  std::vector<std::string> MsgBoxes() const {
    std::vector<std::string> out;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind == BoxKind::kMsgBox) out.push_back(s.title + "|" + s.lines[0]);
    }
    return out;
  }

  JUV_ADS_Server server_;
};

TEST_F(AdsServerTest, ConnectTrimsThePathAndRefusesAMissingOne) {
  EXPECT_EQ(server_.cDataDict_Verzeichnis, R"(F:\ALLGEM\DATEN\TONVERA.ADD)");
  EXPECT_TRUE(server_.isConnected);
  EXPECT_NE(server_.hServer, 0);
  JUV_ADS_Server other;
  EXPECT_FALSE(other.Connect(R"(F:\NICHTDA\X.ADD)"));
  EXPECT_FALSE(other.isConnected);
  server_.Disconnect();
  EXPECT_FALSE(server_.isConnected);
  EXPECT_TRUE(server_.Connect(R"(F:\ALLGEM\DATEN\)"));  // again after Disconnect
  EXPECT_TRUE(MsgBoxes().empty());
}

TEST_F(AdsServerTest, QueryWalksItsRowsAndLightGoesBackToGreen) {
  std::unique_ptr<JUV_vTable> o = server_.OpenSQL(
      "SELECT KONTO FROM PKUND WHERE CONTAINS( UPPER( KURZ ) + UPPER( NAME1 ) + ' ' + "
      "UPPER( NAME2 ), '*MEIER*' )ORDER BY KONTO");
  ASSERT_NE(o, nullptr);
  std::vector<std::string> kontos;
  while (!o->Eof) {
    kontos.push_back(o->GetField("KONTO").AsString());
    o->Skip();
  }
  o->close();
  EXPECT_EQ(kontos, (std::vector<std::string>{"1000001", "1000003"}));
  EXPECT_EQ(Lights(), (std::vector<std::string>{"ROT:SQL-Abfrage...", "GRÜN"}));
  EXPECT_FALSE(oMainWindow().lBusy);
}

TEST_F(AdsServerTest, TablesOfOtherDepartmentsAndJoins) {
  std::unique_ptr<JUV_vTable> o = server_.OpenSQL(
      "SELECT TOP 1 A.KONTO, B.WERKNR FROM PKUND A LEFT JOIN RBET01 B ON B.ZENR = A.KONTO "
      "WHERE B.EINART = 'VGM' ORDER BY A.KONTO DESC");
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->aRecords.size(), 1u);
  EXPECT_EQ(o->GetField("werknr").AsString(), "W00002");
}

TEST_F(AdsServerTest, ValuesHaveTheColumnsTypes) {
  std::unique_ptr<JUV_vTable> o = server_.OpenSQL(
      "SELECT KONTO, NAME1, UMSATZ, GEBDAT, INFO, AKTIV, COUNT(*) AS N FROM PKUND "
      "WHERE KONTO = '1000001' GROUP BY KONTO");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->aFelder, (std::vector<JUV_Feld>{{"KONTO", 4, 7, 0},
                                               {"NAME1", 4, 20, 0},
                                               {"UMSATZ", 2, 10, 2},
                                               {"GEBDAT", 3, 8, 0},
                                               {"INFO", 5, 10, 0},
                                               {"AKTIV", 1, 1, 0},
                                               {"N", 11, 4, 0}}));
  EXPECT_EQ(o->GetField("NAME1").AsString(), "Hans Meier          ");  // not trimmed
  EXPECT_EQ(o->GetField("UMSATZ").AsNumber(), 12.5);
  EXPECT_EQ(o->GetField("GEBDAT").AsDate(), plat::Date::FromYmd(1970, 5, 1));
  EXPECT_EQ(o->GetField("INFO").AsString(), "Memo");
  EXPECT_EQ(o->GetField("AKTIV").AsString(), "Feldtyp nicht definiert: 1 (ADS)");
  EXPECT_EQ(o->GetField("N").AsNumber(), 1);
}

TEST_F(AdsServerTest, RowLimit) {
  const struct {
    Value nMax;
    size_t rows;
  } cases[] = {{Value(2), 2}, {Value(0), 5}, {Value(-3), 5}, {Value("2"), 5}, {Value(), 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nMax.type());
    std::unique_ptr<JUV_vTable> o = server_.OpenSQL("SELECT KONTO FROM PKUND", Value(), c.nMax);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->aRecords.size(), c.rows);
  }
}

TEST_F(AdsServerTest, NoRowsIsAnEmptySetAndNoLightWhenAskedSo) {
  std::unique_ptr<JUV_vTable> o =
      server_.OpenSQL("SELECT KONTO FROM PKUND WHERE KONTO = 'X'", Value(false));
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->Eof);
  EXPECT_TRUE(o->Bof);
  EXPECT_TRUE(o->aRecords.empty());
  EXPECT_TRUE(o->GetField("KONTO").IsNil());
  EXPECT_TRUE(Lights().empty());
}

TEST_F(AdsServerTest, FailureGoesToTheMessageBoxOrTheHook) {
  EXPECT_EQ(server_.OpenSQL("DELETE FROM PKUND"), nullptr);
  ASSERT_EQ(MsgBoxes().size(), 1u);
  EXPECT_EQ(MsgBoxes()[0].substr(0, 37), " JUV_ADS_Server Fehler!|Fehler: 7200\r");
  EXPECT_EQ(Lights(), (std::vector<std::string>{"ROT:SQL-Abfrage...", "GRÜN"}));

  std::vector<std::string> hooked;
  server_.Codeblock_Fehlerbehandlung = [&](int code, const std::string& text, JUV_ADS_Server& s) {
    EXPECT_EQ(&s, &server_);
    hooked.push_back(std::to_string(code) + ":" + text.substr(0, 15));
  };
  EXPECT_EQ(server_.OpenSQL("SELECT KONTO FROM NIRGENDS"), nullptr);
  EXPECT_EQ(hooked, std::vector<std::string>{"7041:table not found"});
  EXPECT_EQ(MsgBoxes().size(), 1u);  // the hook took it
}

TEST_F(AdsServerTest, CallerBusyKeepsTheLightRedWithHowTheQueryEnded) {
  const struct {
    const char* sql;
    bool result;
    const char* hint;
  } cases[] = {
      {"SELECT KONTO FROM PKUND", true, "(SQL-Abfrage beendet)"},
      {"EXECUTE PROCEDURE sp_mgKillUser( 'NIEMAND' )", false, "SQL-Fehler:1"},
      {"SELECT KONTO FROM PKUND WHERE CONTAINS( NAME1, KURZ || ' OR' )", false, "SQL-Fehler:2"},
      {"SELEKT", false, "(SQL-Abfrage beendet)"},
  };
  server_.Codeblock_Fehlerbehandlung = [](int, const std::string&, JUV_ADS_Server&) {};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Ampel("ROT", "Eigene Arbeit");
    EXPECT_EQ(server_.OpenSQL(c.sql) != nullptr, c.result);
    EXPECT_TRUE(oMainWindow().lBusy);
    EXPECT_EQ(AmpelHint(), c.hint);
  }
}

TEST_F(AdsServerTest, NotConnectedIsReported) {
  server_.Disconnect();
  EXPECT_EQ(server_.OpenSQL("SELECT KONTO FROM PKUND"), nullptr);
  ASSERT_EQ(MsgBoxes().size(), 1u);
  EXPECT_NE(MsgBoxes()[0].find("Fehler: 5018"), std::string::npos);
}

TEST_F(AdsServerTest, SessionsOfTheDataRootSeeEachOtherAndKillEndsTheOther) {
  JUV_ADS_Server admin;
  admin.UserName = "ADSSYS";
  ASSERT_TRUE(admin.Connect(R"(F:\ALLGEM\DATEN\)"));
  std::unique_ptr<JUV_vTable> o = admin.OpenSQL("EXECUTE PROCEDURE sp_mgGetConnectedUsers()");
  ASSERT_NE(o, nullptr);
  std::vector<std::string> seen;
  for (; !o->Eof; o->Skip()) {
    seen.push_back(Trim(o->GetField("UserName").AsString()) + "/" +
                   Trim(o->GetField("DictionaryUser").AsString()));
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"WS-TEST/ADSSYS", "WS-TEST/tonvera"}));

  // The table layer's notes of this thread land in the session that registered first.
  plat::sql::NoteTableOpened(R"(F:\ALLGEM\DATEN\PKUND.DBF)");
  plat::sql::NoteRecordLocked(R"(F:\ALLGEM\DATEN\PKUND.DBF)", 4);
  o = admin.OpenSQL(
      R"(EXECUTE PROCEDURE sp_mgGetUserLocks( '\\SRV\TONVERA\ALLGEM\DATEN\PKUND.DBF', 'WS-TEST' ))");
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->aRecords.size(), 1u);
  EXPECT_EQ(o->GetField("LockedRecNo").AsNumber(), 4);

  // A kill of the own name spares the asking session and ends the other.
  EXPECT_EQ(admin.OpenSQL("EXECUTE PROCEDURE sp_mgKillUser( 'WS-TEST' )"), nullptr);
  EXPECT_TRUE(server_.KillRequested());
  EXPECT_FALSE(admin.KillRequested());
  EXPECT_THROW(JUV_ADS_CheckKillRequest(), ProgramEnd);
  // The cut-off session's statements fail.
  EXPECT_EQ(server_.OpenSQL("SELECT KONTO FROM PKUND"), nullptr);
  ASSERT_FALSE(MsgBoxes().empty());
  EXPECT_NE(MsgBoxes().back().find("Fehler: 5018\rVerbindung vom Server getrennt"),
            std::string::npos);
}

struct GetFieldCase {
  std::vector<std::string> columns;
  const char* name;
  const char* value;  // nullptr: nil
};

TEST(JuvVTableTest, GetFieldFindsExactNameFirstThenByPrefix) {
  const GetFieldCase cases[] = {
      {{"KONTO", "KONTONR"}, "KONTONR", "v2"}, {{"KONTO", "KONTONR"}, " kontonr ", "v2"},
      {{"KONTO", "NAME"}, "KONTONR", "v1"},  // no exact column: the prefix rule
      {{"KONTO", "KONTONR"}, "KONT", nullptr}, {{"KONTO"}, "", nullptr},
      {{"tableName"}, "TABLENAME", "v1"},      {{"ÄNDERUNG"}, "änderung", "v1"},
  };
  for (const GetFieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    JUV_vTable t;
    std::vector<JUV_Feld> columns;
    plat::ValueArray row;
    for (size_t i = 0; i < c.columns.size(); ++i) {
      columns.push_back({c.columns[i], 4, 10, 0});
      row.push_back(Value("v" + std::to_string(i + 1)));
    }
    t.Create_vTable(columns).AddRecord(row);
    const Value v = t.GetField(c.name);
    if (c.value == nullptr) {
      EXPECT_TRUE(v.IsNil());
    } else {
      EXPECT_EQ(v.AsString(), c.value);
    }
  }
}

TEST(JuvVTableTest, SkipMovesWithinTheRows) {
  JUV_vTable t;
  t.Create_vTable({{"N", 2, 5, 0}});
  for (int i = 1; i <= 3; ++i) t.AddRecord({Value(i)});
  EXPECT_EQ(t.nAktRecNo, 1);
  t.Skip();
  t.Skip();
  EXPECT_EQ(t.GetField("N").AsNumber(), 3);
  EXPECT_FALSE(t.Eof);
  t.Skip();  // past the last row: stays on it
  EXPECT_TRUE(t.Eof);
  EXPECT_EQ(t.nAktRecNo, 3);
  EXPECT_EQ(t.GetField("N").AsNumber(), 3);
  t.Skip(-2);
  EXPECT_EQ(t.nAktRecNo, 1);
  EXPECT_FALSE(t.Eof);
  t.Skip(-5);  // no lower bound
  EXPECT_EQ(t.nAktRecNo, -4);
  EXPECT_FALSE(t.Eof);
  EXPECT_TRUE(t.GetField("N").IsNil());
  t.close();
  EXPECT_TRUE(t.aRecords.empty());
  EXPECT_TRUE(t.Eof);
}

}  // namespace
}  // namespace juv
