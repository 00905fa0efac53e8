#include "framework/lookup/sql_statement.h"

#include <gtest/gtest.h>

#include "framework/base/meldung.h"
#include "framework/base/test_responder.h"

namespace juv {
namespace {

using plat::Value;

const SqlCriterion kName{"Name:", "C", 40, 0, "PKUND", "NAME1 + NAME2"};
const SqlCriterion kKurz{"Suchbegriff:", "C", 40, 0, "PKUND", "KURZ"};
const SqlCriterion kPlzOrt{"PLZ/Ort:", "C", 40, 0, "PKUND", "PLZ + ORT"};
const SqlCriterion kTitel{"Titel:", "C", 40, 0, "PWERK", "TITEL1 + TITEL2", {{"KONTO", "KONTO"}}};
const SqlCriterion kKomponist{"Komponist:", "C", 40, 0, "PWERK", "KOMP",
                              {{"NICHT", "GENOMMEN"}}};
const SqlCriterion kBank{"Bank:", "C", 40, 0, "PBANK", "BANKNAME",
                         {{"KTO+NR", "KONTO+NR"}}};
const SqlCriterion kAnzahl{"Anzahl:", "N", 5, 0, "PKUND", "ANZAHL"};
const SqlCodeCriterion kArt{"Kunden-Art:", "KDA", "KART"};
const SqlCodeCriterion kGruppe{"Gruppe:", "GRP", "GRUPPE"};

struct Golden {
  const char* name;
  std::string select;
  std::vector<Value> values;
  std::vector<SqlCriterion> rows;
  std::vector<SqlCodeCriterion> code_rows;
  int limit;
  std::string text;
};

const Golden kGolden[] = {
    {"the example", "KONTO", {"meier", "K01"}, {kName}, {kArt}, 0,
     "SELECT DISTINCT A.KONTO FROM PKUND A WHERE CONTAINS ( UPPER ( A.NAME1 + ' ' + A.NAME2 ), "
     "'*MEIER*' ) AND CONTAINS ( UPPER ( A.KART ), '*K01*' ) ORDER BY A.KONTO"},
    {"a row limit", "KONTO", {"abc"}, {kKurz}, {}, 50,
     "SELECT TOP 50 DISTINCT A.KONTO FROM PKUND A WHERE CONTAINS ( UPPER ( A.KURZ ), '*ABC*' ) "
     "ORDER BY A.KONTO"},
    {"a result name", "KONTO AS NR", {"*abc*"}, {kKurz}, {}, 0,
     "SELECT DISTINCT A.KONTO AS NR FROM PKUND A WHERE CONTAINS ( UPPER ( A.KURZ ), '*ABC*' ) "
     "ORDER BY NR"},
    {"joined select fields", "KURZ + KONTO", {"abc*"}, {kKurz}, {}, 0,
     "SELECT DISTINCT A.KURZ + A.KONTO FROM PKUND A WHERE CONTAINS ( UPPER ( A.KURZ ), '*ABC*' ) "
     "ORDER BY A.KURZ +KONTO"},
    {"two rows of one further table join once", "KONTO",
     {"", "adagio", "bach", "   "}, {kKurz, kTitel, kKomponist, kPlzOrt}, {}, 0,
     "SELECT DISTINCT A.KONTO FROM PKUND A LEFT JOIN PWERK B ON B.KONTO = A.KONTO WHERE CONTAINS "
     "( UPPER ( B.TITEL1 + ' ' + B.TITEL2 ), '*ADAGIO*' ) AND CONTAINS ( UPPER ( B.KOMP ), "
     "'*BACH*' ) ORDER BY A.KONTO"},
    {"joins on joined fields, in the order of first use", "KONTO",
     {"x", "sparkasse", "", "y"}, {kKurz, kBank, kKomponist, kTitel}, {}, 0,
     "SELECT DISTINCT A.KONTO FROM PKUND A LEFT JOIN PBANK B ON B.KTO+ B.NR = A.KONTO+ A.NR "
     "LEFT JOIN PWERK C ON C.KONTO = A.KONTO WHERE CONTAINS ( UPPER ( A.KURZ ), "
     "'*X*' ) AND CONTAINS ( UPPER ( B.BANKNAME ), '*SPARKASSE*' ) AND CONTAINS ( UPPER ( "
     "C.TITEL1 + ' ' + C.TITEL2 ), '*Y*' ) ORDER BY A.KONTO"},
    {"operator words are searched as words", "KONTO", {"x and y"}, {kKurz}, {}, 0,
     "SELECT DISTINCT A.KONTO FROM PKUND A WHERE CONTAINS ( UPPER ( A.KURZ ), '*X \"AND\" Y*' ) "
     "ORDER BY A.KONTO"},
    {"a lone asterisk stays", "KONTO", {"*"}, {kKurz}, {}, 0,
     "SELECT DISTINCT A.KONTO FROM PKUND A WHERE CONTAINS ( UPPER ( A.KURZ ), '*' ) "
     "ORDER BY A.KONTO"},
    {"an apostrophe becomes a blank", "KONTO", {"o'neil"}, {kKurz}, {}, 0,
     "SELECT DISTINCT A.KONTO FROM PKUND A WHERE CONTAINS ( UPPER ( A.KURZ ), '*O NEIL*' ) "
     "ORDER BY A.KONTO"},
    {"the second code-list row", "KONTO", {"", "", "k1"}, {kKurz}, {kArt, kGruppe}, 0,
     "SELECT DISTINCT A.KONTO FROM PKUND A WHERE CONTAINS ( UPPER ( A.GRUPPE ), '*K1*' ) "
     "ORDER BY A.KONTO"},
    {"a number criterion; 0 sets none", "KONTO", {0.0, 42.0, 0.0}, {kAnzahl, kAnzahl, kPlzOrt},
     {}, 0,
     "SELECT DISTINCT A.KONTO FROM PKUND A WHERE CONTAINS ( UPPER ( A.ANZAHL ), '*42*' ) "
     "ORDER BY A.KONTO"},
    {"a trailing blank in the fields", "KONTO", {"meier"},
     {{"Name (1-4):", "C", 40, 0, "PKUND", "NAME1 + NAME2 + NAME3 + NAME4 "}}, {}, 0,
     "SELECT DISTINCT A.KONTO FROM PKUND A WHERE CONTAINS ( UPPER ( A.NAME1 + ' ' + A.NAME2 + ' ' "
     "+ A.NAME3 + ' ' + A.NAME4 ), '*MEIER*' ) ORDER BY A.KONTO"},
};

// The bound form with each "?" replaced by its value as a quoted literal.
std::string PutBack(const SqlStatement& s) {
  std::string out;
  size_t next = 0;
  for (char c : s.bound) {
    if (c == '?' && next < s.values.size()) {
      out += "'" + s.values[next++].AsString() + "'";
    } else {
      out += c;
    }
  }
  EXPECT_EQ(next, s.values.size());
  return out;
}

TEST(SqlStatementTest, GoldenStatements) {
  for (const Golden& g : kGolden) {
    SCOPED_TRACE(g.name);
    TestResponder responder;
    ResponderScope scope(responder);
    EXPECT_EQ(JUV_SQL_STATEM_BASTELN(g.select, g.values, g.rows, g.code_rows, g.limit), g.text);
    const SqlStatement s = BuildSqlStatement(g.select, g.values, g.rows, g.code_rows, g.limit);
    EXPECT_EQ(s.text, g.text);
    EXPECT_EQ(s.bound.find('\''), s.bound.find("' '"));  // only the blanks between fields
    EXPECT_EQ(PutBack(s), g.text);
    EXPECT_TRUE(responder.shown().empty());
  }
}

TEST(SqlStatementTest, NothingToSearchGivesTheMessageAndNoStatement) {
  TestResponder responder;
  ResponderScope scope(responder);
  const std::vector<Value> values = {"   ", Value(), ""};
  EXPECT_EQ(JUV_SQL_STATEM_BASTELN("KONTO", values, {kKurz, kName}, {kArt}), "");
  ASSERT_EQ(responder.shown().size(), 1u);
  EXPECT_EQ(responder.shown()[0].kind, BoxKind::kMsgBox);
  EXPECT_EQ(responder.MessageLines(),
            std::vector<std::string>{"Keine Einschränkung der Suche eingetragen!"});
  EXPECT_TRUE(BuildSqlStatement("KONTO", {}, {kKurz}, {}).values.empty());
}

TEST(SqlStatementTest, MoreThanSevenFurtherTablesAreRefused) {
  std::vector<SqlCriterion> rows = {kKurz};
  std::vector<Value> values = {"a"};
  for (int t = 1; t <= 8; ++t) {
    rows.push_back({"T:", "C", 10, 0, "T" + std::to_string(t), "F", {{"K", "KONTO"}}});
    values.emplace_back("b");
  }
  TestResponder responder;
  ResponderScope scope(responder);
  responder.AnswerKey(kKeyReturn);
  const SqlStatement s = BuildSqlStatement("KONTO", values, rows, {});
  EXPECT_EQ(s.text, "");
  EXPECT_EQ(s.bound, "");
  ASSERT_EQ(responder.shown().size(), 1u);
  EXPECT_EQ(responder.shown()[0].picture, kPictureError);

  // Seven further tables are still served: "H" is the last alias.
  rows.pop_back();
  values.pop_back();
  const std::string seven = JUV_SQL_STATEM_BASTELN("KONTO", values, rows, {});
  EXPECT_NE(seven.find("LEFT JOIN T7 H ON H.K = A.KONTO "), std::string::npos) << seven;
}

}  // namespace
}  // namespace juv
