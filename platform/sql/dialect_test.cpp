#include "platform/sql/dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/cp1252.h"

namespace plat::sql {
namespace {

struct TranslateCase {
  const char* statement;
  const char* sql;  // UTF-8
};

TEST(DialectTest, SelectsBecomeSqlite) {
  const TranslateCase cases[] = {
      {"SELECT TOP 50 DISTINCT A.KONTO FROM PKUND A ORDER BY A.KONTO",
       "SELECT DISTINCT A . KONTO FROM PKUND A ORDER BY A . KONTO LIMIT 50"},
      {"select distinct top 5 KONTO from PKUND;", "SELECT DISTINCT KONTO from PKUND LIMIT 5"},
      // Text + text: "||"; a literal makes the whole chain text.
      {"SELECT KONTO FROM PKUND WHERE CONTAINS( UPPER( KURZ ) + UPPER( NAME1 ) + ' ' + "
       "UPPER( NAME2 ), '*MEIER*' )ORDER BY KONTO",
       "SELECT KONTO FROM PKUND WHERE CONTAINS (xb_concat((KURZ), (NAME1), "
       "' ' COLLATE XBASE, (NAME2)) , '*MEIER*' COLLATE XBASE) ORDER BY KONTO"},
      // UPPER stays outside CONTAINS and in its search argument.
      {"SELECT UPPER(A) FROM T WHERE CONTAINS( UPPER( A + B ), UPPER( 'x' ) )",
       "SELECT UPPER (A) AS EXPR FROM T WHERE CONTAINS ((xb_plus(A, B)) , UPPER ('x' COLLATE "
       "XBASE))"},
      // Field + field: decided at run time; the unnamed result is EXPR.
      {"SELECT DISTINCT A.KURZ + A.KONTO FROM PKUND A ORDER BY A.KURZ +KONTO",
       "SELECT DISTINCT xb_plus(A . KURZ, A . KONTO) AS EXPR FROM PKUND A ORDER BY "
       "xb_plus(A . KURZ, KONTO)"},
      // Minus and unary signs are left alone; "+" binds looser than "*".
      {"SELECT A - B + C * 2, -1 + X FROM T",
       "SELECT xb_plus((A) - (B), C * 2) AS EXPR, xb_plus(- 1, X) AS EXPR_1 FROM T"},
      {"SELECT A + 'x' + B - 1 AS R FROM T",
       "SELECT (xb_concat(A, 'x' COLLATE XBASE, B)) - (1) AS R FROM T"},
      {"SELECT KONTO NR, COUNT(*) FROM T", "SELECT KONTO NR, COUNT (*) AS EXPR FROM T"},
      {"SELECT CASE WHEN A + 1 > 2 THEN 'Ä' ELSE B END FROM T",
       "SELECT CASE WHEN xb_plus(A, 1) > 2 THEN 'Ä' COLLATE XBASE ELSE B END AS EXPR FROM T"},
      {"SELECT X FROM T WHERE N = 'O''Brien' -- note\n",
       "SELECT X FROM T WHERE N = 'O''Brien' COLLATE XBASE"},
      {"SELECT LEFT(A, 2) + B FROM T LEFT JOIN U ON U.K = T.K",
       "SELECT xb_concat(LEFT (A , 2), B) AS EXPR FROM T LEFT JOIN U ON U . K = T . K"},
      // A text run ends at "-"; what follows starts anew.
      {"SELECT 'a' + B - C + D + 'e' FROM T",
       "SELECT xb_concat(xb_plus((xb_concat('a' COLLATE XBASE, B)) - (C), D), 'e' COLLATE XBASE) "
       "AS EXPR FROM T"},
  };
  for (const TranslateCase& c : cases) {
    SCOPED_TRACE(c.statement);
    Result<Translation> t = Translate(c.statement);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    EXPECT_FALSE(t->is_procedure);
    EXPECT_EQ(text::Utf8ToCp1252(t->sql), c.sql);
  }
}

struct ProcedureCase {
  const char* statement;
  Procedure procedure;
  std::vector<std::string> arguments;
};

TEST(DialectTest, ProcedureCallsHandBackTheirArguments) {
  const ProcedureCase cases[] = {
      {"EXECUTE PROCEDURE sp_mgGetConnectedUsers()", Procedure::kGetConnectedUsers, {}},
      {"execute procedure SP_MGGETUSERTABLES( 'Müller' );", Procedure::kGetUserTables, {"Müller"}},
      {"EXECUTE PROCEDURE sp_mgGetUserLocks( '\\\\SRV\\DATA\\ALLGEM\\DATEN\\PKUND.DBF', "
       "'WS01' )",
       Procedure::kGetUserLocks,
       {"\\\\SRV\\DATA\\ALLGEM\\DATEN\\PKUND.DBF", "WS01"}},
      // An apostrophe in a name stays a character of the argument.
      {"EXECUTE PROCEDURE sp_mgKillUser( 'O''Brien'' OR 1=1 --' )",
       Procedure::kKillUser,
       {"O'Brien' OR 1=1 --"}},
  };
  for (const ProcedureCase& c : cases) {
    SCOPED_TRACE(c.statement);
    Result<Translation> t = Translate(c.statement);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    EXPECT_TRUE(t->is_procedure);
    EXPECT_EQ(t->procedure, c.procedure);
    EXPECT_EQ(t->arguments, c.arguments);
  }
}

TEST(DialectTest, RefusesWhatItDoesNotUnderstand) {
  const char* const cases[] = {
      "",
      ";",
      "DELETE FROM PKUND",
      "INSERT INTO PKUND VALUES (1)",
      "PRAGMA table_info(PKUND)",
      "ATTACH 'x' AS y",
      "SELECT 1; SELECT 2",
      "SELECT * FROM T WHERE A = 'open",
      "SELECT * FROM T WHERE A = ?",
      "SELECT * FROM T WHERE A = :a",
      "SELECT * FROM T WHERE A = @a",
      "SELECT `A` FROM T",
      "SELECT [A] FROM T",
      "SELECT TOP X A FROM T",
      "SELECT TOP 5 A FROM T LIMIT 3",
      "SELECT A FROM T WHERE A IN (SELECT TOP 1 B FROM U)",
      "SELECT (A FROM T",
      "SELECT A) FROM T",
      "SELECT CASE WHEN A THEN B FROM T",
      "SELECT /* open comment FROM T",
      "SELECT 12abc FROM T",
      "SELECT FROM T",
      "EXECUTE PROCEDURE sp_mgDropEverything()",
      "EXECUTE PROCEDURE sp_mgKillUser()",
      "EXECUTE PROCEDURE sp_mgKillUser( 'A', 'B' )",
      "EXECUTE PROCEDURE sp_mgKillUser( USER )",
      "EXECUTE PROCEDURE sp_mgKillUser( 'A' ) SELECT 1",
      "EXECUTE sp_mgKillUser( 'A' )",
  };
  for (const char* statement : cases) {
    SCOPED_TRACE(statement);
    Result<Translation> t = Translate(statement);
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.status().kind(), Status::Kind::kInvalidArgument);
    EXPECT_NE(t.status().message().find("not understood"), std::string::npos);
  }
}

TEST(DialectTest, AnEmptyLastSelectItemIsRefusedAtTheEnd) {
  struct Case {
    const char* statement;
    const char* position;
  };
  const Case cases[] = {
      {"SELECT A,", "(position 9)"},
      {"SELECT DISTINCT A, B ,", "(position 22)"},
      {"SELECT A, (B + 1),", "(position 18)"},
      {"SELECT A, FROM T", "(position 11)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    Result<Translation> t = Translate(c.statement);
    ASSERT_FALSE(t.ok());
    EXPECT_NE(t.status().message().find("empty select item"), std::string::npos)
        << t.status().message();
    EXPECT_NE(t.status().message().find(c.position), std::string::npos) << t.status().message();
  }
}

}  // namespace
}  // namespace plat::sql
