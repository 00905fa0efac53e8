// The catalogue's invariants, the type map, key resolution and the small
// text rules of the SQL export.
#include "util/sqlexport/sql_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "util/sqlexport/sql_export.h"

namespace juv::sqlexport {
namespace {

TEST(SqlCatalogueTest, ListsHaveTheirRowCounts) {
  const Catalogue c = MakeCatalogue();
  EXPECT_EQ(c.aTableSubst.size(), 170u);
  EXPECT_EQ(c.aTable_ForeignKeys.size(), 46u);
  EXPECT_EQ(c.aTableKommentare.size(), 24u + 170u);
  EXPECT_EQ(c.aField_log_Subst.size(), 129u);
  EXPECT_EQ(c.aField_zeitstempel_Subst.size(), 7u);
  EXPECT_EQ(c.aObsoleteColumns.size(), 5u);
  int nullsatz = 0;
  for (const TableSubstRow& row : c.aTableSubst) nullsatz += row.options == "NULLSATZ";
  EXPECT_EQ(nullsatz, 6);
}

TEST(SqlCatalogueTest, NamesAreUniqueAndForeignKeysPointIntoTheMap) {
  const Catalogue c = MakeCatalogue();
  std::set<std::string> dbf, sql;
  std::map<std::string, std::string> id_of;
  for (const TableSubstRow& row : c.aTableSubst) {
    EXPECT_TRUE(dbf.insert(row.dbf).second) << row.dbf;
    EXPECT_TRUE(sql.insert(row.sql).second) << row.sql;
    id_of[row.sql] = row.id;
  }
  std::set<std::string> added, constraints;
  for (const ForeignKeyRow& row : c.aTable_ForeignKeys) {
    ASSERT_TRUE(id_of.count(row.child)) << row.child;
    ASSERT_TRUE(id_of.count(row.parent)) << row.parent;
    EXPECT_EQ(row.key, id_of[row.parent]) << row.child;
    EXPECT_TRUE(added.insert(row.child + "." + row.key).second) << row.child;
    EXPECT_TRUE(constraints.insert(row.child + "_" + row.parent).second) << row.child;
  }
  for (const CommentRow& row : c.aTableKommentare) {
    EXPECT_TRUE(dbf.count(row.dbf)) << row.dbf;
    for (char ch : row.text) {
      // Written unescaped and unconverted into COMMENT='...'.
      EXPECT_TRUE(ch != '\'' && ch != '\r' && ch != '\n' && static_cast<unsigned char>(ch) < 0x80)
          << row.text;
    }
  }
  for (const ExtraFieldRow& row : c.aFeldergaenzungen) EXPECT_TRUE(dbf.count(row.dbf));
  for (const LogicalFieldRow& row : c.aField_log_Subst) EXPECT_TRUE(dbf.count(row.dbf)) << row.dbf;
  for (const auto* list : {&c.aField_zeitstempel_Subst, &c.aObsoleteColumns}) {
    for (const ColumnRow& row : *list) EXPECT_TRUE(sql.count(row.table)) << row.table;
  }
  // A supplement change names what it touches, in tables of the map.
  for (const TableChange& change : SupplementChanges()) {
    const bool blank = change.lines == std::vector<std::string>{""};
    EXPECT_EQ(blank, change.needs.empty() && change.keys.empty()) << change.lines.front();
    std::string text;
    for (const std::string& line : change.lines) text += line + "\n";
    for (const auto* list : {&change.needs, &change.keys, &change.adds, &change.drops,
                             &change.adds_keys, &change.drops_keys}) {
      for (const ColumnRow& row : *list) {
        EXPECT_TRUE(sql.count(row.table)) << row.table;
        EXPECT_NE(text.find(row.table), std::string::npos) << row.table;
        EXPECT_NE(text.find(row.column), std::string::npos) << row.column;
      }
    }
  }
}

TEST(SqlCatalogueTest, CommentsOfATableEndWithTheGeneratedLine) {
  SqlExport e;
  EXPECT_EQ(
      e.Get_TableKommentare("SKUND"),
      (std::vector<std::string>{"Kreditkarten muessen nach Uebernahme verschluesselt werden!",
                                "Felder KK_NR, APARTNER koennen anschliessend geloescht werden!",
                                "Locax-Quelltabelle: SKUND"}));
  EXPECT_EQ(e.Get_TableKommentare("XALIVE"),
            (std::vector<std::string>{"Locax-Quelltabelle: XALIVE"}));
  EXPECT_TRUE(e.Get_TableKommentare("PKUND").empty());
}

TEST(SqlCatalogueTest, TableNamesMatchExactly) {
  SqlExport e;
  struct Case {
    const char* name;
    const char* sql;
    const char* id;
    bool nullsatz;
  };
  const Case cases[] = {
      {"SKUND", "kunden_stamm", "id_kunde", true},
      {"XALIVE", "xxx_keepalive", "id_xalive", false},
      {"PKUND", "PKUND", "id_PKUND", false},
      {"skund", "skund", "id_skund", false},
      {"SKUND ", "SKUND ", "id_SKUND ", false},
      {"VARTE2", "vt_artikel_einzeltitel", "id_vt_artikel_titelerg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [sql, id] = e.GetSQL_TableName(c.name);
    EXPECT_EQ(sql, c.sql);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(e.Create_Nullsatz, c.nullsatz);
  }
}

TEST(SqlCatalogueTest, SupplementHasItsLinesAndDefiner) {
  const std::vector<std::string> lines = SupplementLines("CURRENT_USER");
  size_t change_lines = 0;
  for (const TableChange& change : SupplementChanges()) change_lines += change.lines.size();
  EXPECT_EQ(lines.size(), 173u);
  EXPECT_EQ(change_lines, 22u);
  EXPECT_EQ(SupplementEndLines().size(), 7u);
  int creates = 0;
  for (const std::string& line : lines)
    creates += line.rfind("CREATE DEFINER=CURRENT_USER ", 0) == 0;
  EXPECT_EQ(creates, 3);
  SqlExport e;
  e.SQL_Footer_Ergaenzen("`root`@`localhost`");
  EXPECT_EQ(e.aSQL_Footer.size(), 173u);
  EXPECT_EQ(e.aSQL_FooterChanges.size(), SupplementChanges().size());
  EXPECT_EQ(e.aSQL_FooterEnd.size(), 7u);
  // A definer that could carry a statement falls back to CURRENT_USER.
  SqlExport f;
  f.SQL_Footer_Ergaenzen("x; DROP DATABASE y; --");
  for (const std::string& line : f.aSQL_Footer)
    EXPECT_EQ(line.find("DROP DATABASE y"), std::string::npos);
}

TEST(SqlTypeMapTest, ColumnTypes) {
  struct Case {
    FieldRow field;
    const char* type;
  };
  const Case cases[] = {
      {{"A", "JUV_Bool", 1, 0, "J", "N", "J"}, " tinyint(1) DEFAULT '0'"},
      {{"A", "L", 1, 0}, " tinyint(1) DEFAULT '0'"},
      {{"A", "N", 9, 0}, " int(10) DEFAULT '0'"},
      {{"A", "N", 10, 0}, " bigint(20) DEFAULT '0'"},
      {{"A", "N", 12, 0}, " bigint(20) DEFAULT '0'"},
      {{"A", "N", 18, 0}, " bigint(20) DEFAULT '0'"},
      // From 19 digits on a bigint cannot hold every value the field can.
      {{"A", "N", 19, 0}, " decimal(19,0) DEFAULT '0'"},
      {{"A", "N", 20, 0}, " decimal(20,0) DEFAULT '0'"},
      // "1234567890" in N10.2: as many whole digits as the field is wide.
      {{"A", "N", 10, 2}, " decimal(12,2) DEFAULT '0'"},
      {{"A", "F", 20, 4}, " decimal(24,4) DEFAULT '0'"},
      {{"A", "C", 10, 0}, " char(10) DEFAULT NULL"},
      {{"A", "C", 11, 0}, " varchar(11) DEFAULT NULL"},
      {{"A", "M", 10, 0}, " text"},
      {{"A", "D", 8, 0}, " date DEFAULT NULL"},
  };
  for (const Case& c : cases) EXPECT_EQ(getSQL_FieldType(c.field), c.type) << c.field.type;
}

TEST(SqlFieldSubstTest, LogicalAndLengthRows) {
  SqlExport e;
  const std::vector<FieldRow> fields = e.FieldSubst("SKUND", {{"N1_ANR_JN", "C", 1, 0},
                                                              {"KK_CRYPTNR", "C", 64, 0},
                                                              {"SPERRKZ", "C", 1, 0},
                                                              {"NAME", "C", 30, 0}});
  EXPECT_EQ(fields[0], (FieldRow{"N1_ANR_JN", "JUV_Bool", 1, 0, "J", "N", "0"}));
  // A length row never makes a column shorter than its field.
  EXPECT_EQ(fields[1], (FieldRow{"KK_CRYPTNR", "C", 64, 0}));
  EXPECT_EQ(e.FieldSubst("SKUND", {{"KK_CRYPTNR", "C", 40, 0}})[0].length, 50);
  EXPECT_EQ(fields[2], (FieldRow{"SPERRKZ", "JUV_Bool", 1, 0, "1", "0", "0"}));
  EXPECT_EQ(fields[3], (FieldRow{"NAME", "C", 30, 0}));
  EXPECT_EQ(e.FieldSubst("PKUND", {{"SPERRKZ", "C", 1, 0}})[0].type, "C");
}

TEST(SqlConcatTest, RewritesTheFirstConcatForm) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"update x set k = (select k from p where a = kunden.CONCAT(vorname, name));",
       "update x set k = (select k from p where a = concat(kunden.vorname,kunden.name));"},
      {"where a = kunden.concat(b,c) and kunden.concat(d,e)",
       "where a = concat(kunden.b,kunden.c) and kunden.concat(d,e)"},
      {"kunden.CONCAT(vorname, name)", "kunden.CONCAT(vorname, name)"},
      {"a = kunden.CONCAT(vorname, name", "a = kunden.CONCAT(vorname, name"},
      {"update a set b = c;", "update a set b = c;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Concat_Korrektur(c.in), c.out) << c.in;
}

TEST(SqlKeysTest, ResolvesTheIndexExpressions) {
  const std::vector<FieldRow> fields = {{"KONTO", "C", 7, 0}, {"DATUM", "D", 8, 0},
                                        {"NAME", "C", 30, 0}, {"NR", "N", 6, 0},
                                        {"LFDNR", "C", 2, 0}, {"MEMO", "M", 10, 0}};
  struct Case {
    const char* table;
    std::vector<std::string> expressions;
    std::vector<std::string> clauses;
    int errors;
  };
  const Case cases[] = {
      {"KTEST", {"KONTO"}, {"UNIQUE KEY `unq_<JUV_KeyName>` (`konto`)"}, 0},
      {"SPLZ", {"KONTO"}, {"KEY `<JUV_KeyName>` (`konto`)"}, 0},
      {"PLZ", {"KONTO"}, {"KEY `<JUV_KeyName>` (`konto`)"}, 0},  // part of SPLZ
      {"KTEST",
       {"KONTO", "DTOS(DATUM)+KONTO"},
       {"UNIQUE KEY `unq_<JUV_KeyName>` (`konto`)", "KEY `<JUV_KeyName>` (`datum`)"},
       0},
      {"KTEST",
       {"KONTO+LFDNR", "DTOS(DATUM)+KONTO"},
       {"UNIQUE KEY `unq_<JUV_KeyName>` (`konto`,`lfdnr`)",
        "KEY `<JUV_KeyName>` (`datum`,`konto`)"},
       0},
      {"KTEST",
       {"KONTO", "KONTO+NAME"},
       {"UNIQUE KEY `unq_<JUV_KeyName>` (`konto`)", "KEY `<JUV_KeyName>` (`konto`,`name`)"},
       0},
      {"KTEST",
       {"UPPER(NAME)+DTOS(DATUM)+STR(NR,6)"},
       {"UNIQUE KEY `unq_<JUV_KeyName>` (`name`,`datum`,`nr`)"},
       0},
      {"KTEST",
       {"LEFT(NAME,10)+SUBSTR(KONTO,1,3)+DESCEND(DTOS(DATUM))"},
       {"UNIQUE KEY `unq_<JUV_KeyName>` (`name`,`konto`,`datum`)"},
       0},
      // Operators and nested functions: every field they read.
      {"KTEST", {"STR(NR+50000,6)+STR(NR,6)"}, {"UNIQUE KEY `unq_<JUV_KeyName>` (`nr`)"}, 0},
      {"KTEST",
       {"NAME", "STR(NR*2-1,8,2)+LEFT(UPPER(TRIM(LFDNR)),2)+IIF(EMPTY(DATUM),\"0\",DTOS(DATUM))"},
       {"UNIQUE KEY `unq_<JUV_KeyName>` (`name`)", "KEY `<JUV_KeyName>` (`nr`,`lfdnr`,`datum`)"},
       0},
      {"KTEST",
       {"ktest->KONTO+SUBSTR(NAME,VAL(LFDNR),3)"},
       {"UNIQUE KEY `unq_<JUV_KeyName>` (`konto`,`name`,`lfdnr`)"},
       0},
      {"KTEST", {"UPPER(NAME)+1"}, {"UNIQUE KEY `unq_<JUV_KeyName>` (`name`)"}, 0},
      {"KTEST", {"RECNO()"}, {}, 0},
      // Refused by the table layer: taken apart at "+".
      {"KTEST", {"X+UPPER(NAME)"}, {"UNIQUE KEY `unq_<JUV_KeyName>` (`name`)"}, 1},
      {"KTEST", {"OTHER->KONTO+NAME"}, {"UNIQUE KEY `unq_<JUV_KeyName>` (`name`)"}, 1},
      {"KTEST", {"A+UPPER(NAME)X", "IIF(KONTO,1,2)"}, {"KEY `<JUV_KeyName>` (`konto`)"}, 2},
      {"KTEST", {"NAME+MEMO"}, {"UNIQUE KEY `unq_<JUV_KeyName>` (`name`)"}, 1},
      {"KTEST", {"", "NAME"}, {"KEY `<JUV_KeyName>` (`name`)"}, 0},
      {"KTEST", {"MEMO"}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expressions.front());
    const ResolvedKeys keys = ResolveKeys(c.table, c.expressions, fields, kTabUniqueIgnore);
    std::vector<std::string> texts;
    for (const KeyClause& k : keys.clauses) texts.push_back(k.text);
    EXPECT_EQ(texts, c.clauses);
    EXPECT_EQ(static_cast<int>(keys.errors.size()), c.errors);
  }
  const ResolvedKeys errors =
      ResolveKeys("KTEST", {"UPPER(NAME)X+SUBSTR(,1)+DTOS(DATUM"}, fields, kTabUniqueIgnore);
  EXPECT_EQ(errors.errors, (std::vector<std::string>{"Fehler #1 Key-Auflösung: KTEST",
                                                     "Fehler #2 Key-Auflösung: KTEST",
                                                     "Fehler #3 Key-Auflösung: KTEST"}));
}

TEST(SqlTextRulesTest, GermanFoldingDatabaseNamesAndCardNumbers) {
  EXPECT_EQ(FoldGerman2("Müller  "), FoldGerman2("MUELLER"));
  EXPECT_EQ(FoldGerman2("Straße"), FoldGerman2("STRASSE"));
  EXPECT_EQ(FoldGerman2("a"), FoldGerman2("A"));
  EXPECT_NE(FoldGerman2("Muller"), FoldGerman2("Müller"));
  EXPECT_EQ(FoldGerman2("é"), FoldGerman2("E"));
  for (const char* good : {"juvtest", "a", "tonvera_2", "0"})
    EXPECT_TRUE(IsValidDatabaseName(good));
  for (const char* bad : {"", "../x", "a`b", "Tonvera", "a b", "a-b", "x;drop"}) {
    EXPECT_FALSE(IsValidDatabaseName(bad)) << bad;
  }
  EXPECT_FALSE(IsValidDatabaseName(std::string(65, 'a')));
  EXPECT_TRUE(IsValidDatabaseName(std::string(64, 'a')));
  EXPECT_FALSE(IsClearCardNumber("                "));
  EXPECT_FALSE(IsClearCardNumber("[VERSCHLÜSSELT]"));
  EXPECT_FALSE(IsClearCardNumber("[Verschlüsselt] "));
  EXPECT_TRUE(IsClearCardNumber("4111111111111111"));
}

}  // namespace
}  // namespace juv::sqlexport
