#include "framework/business/orders/performances.h"

#include <gtest/gtest.h>

#include "framework/access/record_primitives.h"
#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/business/orders/copy_performances.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_file.h"

namespace juv {
namespace {

constexpr const char* kPerformancesFolder = R"(F:\ALLGEM\DATEN\)";
constexpr const char* kAuftag = R"(F:\ALLGEM\DATEN\AUFTAG.DBF)";

plat::Date D(int y, int m, int d) { return plat::Date::FromYmd(y, m, d); }

// A row: key, date, place, country, stage, free text, flags in the order
// AUFF R_PROD F_PROD TT_PROD R_SEND F_SEND STREAM ("J" or " ").
std::vector<plat::Value> Row(const char* key, plat::Date date, const char* ort, const char* kfz,
                             const char* buehne, const char* text, const char* flags) {
  std::vector<plat::Value> row = {key, date, ort, kfz, buehne, text};
  for (int i = 0; i < 7; ++i) row.push_back(std::string(1, flags[i]));
  row.push_back("Veranstalter");
  row.push_back("M1");
  return row;
}

class PerformancesTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    saved_settings_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;
    plat::CurrentSettings().deleted_hidden = true;
    MakeTable(kAuftag,
              {{"QAUFTRAG", 'C', 10},
               {"AUFDAT", 'D', 8},
               {"ORT", 'C', 20},
               {"KFZ", 'C', 3},
               {"BUEHNE", 'C', 20},
               {"RG_TEXT", 'C', 30},
               {"AUFF_JN", 'C', 1},
               {"R_PROD_JN", 'C', 1},
               {"F_PROD_JN", 'C', 1},
               {"TT_PROD_JN", 'C', 1},
               {"R_SEND_JN", 'C', 1},
               {"F_SEND_JN", 'C', 1},
               {"STREAM_JN", 'C', 1},
               {"VERAN", 'C', 20},
               {"MATRAB", 'C', 4}},
              {
                  Row("R3076518", D(2023, 11, 3), "Linz", "A  ", "Großer Saal", "", "J      "),
                  Row("R3076518", plat::Date(), "", "   ", "", "", " J     "),
                  Row("R3076518", D(2023, 2, 1), "Wien", "A  ", "", "Mitschnitt", " J  J  "),
                  Row("R3076518", D(2023, 11, 5), "", "   ", "", "", "     JJ"),
                  Row("R3076518", plat::Date(), "", "   ", "", "", "     J "),
                  Row("R3076519", D(2024, 1, 1), "Graz", "A  ", "", "", "J      "),
                  Row("R4000001", D(2024, 3, 1), "Bonn", "   ", "", "", "JJJJJJJ"),
                  Row("R4000002", D(2024, 4, 1), "Köln", "   ", "", "", "  J    "),
              });
    MakeNtx(kAuftag, R"(F:\ALLGEM\DATEN\AUFTAGK1.NTX)", "QAUFTRAG");
    ASSERT_TRUE(JUV_USE("AUFTAG", "AUFTAG", {"AUFTAGK1"}, "SHARED", kPerformancesFolder));
    ASSERT_TRUE(JUV_USE("AUFTAG", "AUFTAG_S", {"AUFTAGK1"}, "SHARED", kPerformancesFolder));
    MakeTable(R"(F:\ALLGEM\DATEN\RBAUF1.DBF)", {{"HAUPTAUFTR", 'C', 7}, {"AUFTR", 'C', 7}},
              {{"5000001", "4000002"}, {"5000001", "4000001"}, {"5000002", "3076518"}});
    MakeNtx(R"(F:\ALLGEM\DATEN\RBAUF1.DBF)", R"(F:\ALLGEM\DATEN\RBAUF1K1.NTX)", "AUFTR");
    MakeNtx(R"(F:\ALLGEM\DATEN\RBAUF1.DBF)", R"(F:\ALLGEM\DATEN\RBAUF1K2.NTX)", "HAUPTAUFTR");
    ASSERT_TRUE(
        JUV_USE("RBAUF1", "RBAUF1", {"RBAUF1K1", "RBAUF1K2"}, "SHARED", kPerformancesFolder));
    (void)Tables().Select("AUFTAG");
  }
  void TearDown() override {
    (void)Tables().CloseAll();
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  plat::table::WorkArea& Auftag() { return *Tables().Find("AUFTAG"); }
  void StandOn(plat::table::RecNo r) { ASSERT_TRUE(Auftag().Goto(r).ok()); }

  plat::ThreadSettings saved_settings_;
};

TEST_F(PerformancesTest, FirstDatesAndPlaceKeepTheRecord) {
  StandOn(6);
  EXPECT_EQ(STAT_GET_PRODUKTIONSDATUM("R3076518"), D(2023, 2, 1));  // the undated one is passed
  EXPECT_EQ(STAT_GET_SENDEDATUM("R3076518"), D(2023, 2, 1));
  EXPECT_EQ(STAT_GET_PRODUKTIONSINFO("R3076518"),
            (std::array<std::string, 3>{"Wien", "", "Mitschnitt"}));
  EXPECT_EQ(STAT_GET_ARRAY_SENDEDATUM("R3076518"),
            (std::vector<plat::Date>{D(2023, 2, 1), D(2023, 11, 5), plat::Date()}));
  EXPECT_EQ(STAT_GET_ARRAY_KFZ_SENDEDATUM("R3076518").front(),
            (std::pair<std::string, plat::Date>{"A  ", D(2023, 2, 1)}));
  EXPECT_EQ(STAT_GET_PRODUKTIONSDATUM("R9999999"), plat::Date());
  EXPECT_EQ(STAT_GET_PRODUKTIONSINFO("R9999999"), (std::array<std::string, 3>{}));
  EXPECT_EQ(Auftag().recno(), 6u);
}

TEST_F(PerformancesTest, MainOrderLooksAtItsFirstWorkLineOnly) {
  // The first work line of 5000001 (by AUFTR order inside the key) is
  // 4000002, a TV production dated 01.04.2024.
  EXPECT_EQ(STAT_GET_RBAUF0_PRODUKTIONSDATUM("5000001"), D(2024, 4, 1));
  EXPECT_EQ(STAT_GET_RBAUF0_SENDEDATUM("5000001"), plat::Date());
  EXPECT_EQ(STAT_GET_RBAUF0_SENDEDATUM("5000002"), D(2023, 2, 1));
  ASSERT_TRUE(Tables().Find("RBAUF1")->Goto(3).ok());
  EXPECT_EQ(STAT_GET_RBAUF0_PRODUKTIONSDATUM("5999999"), plat::Date());
  EXPECT_EQ(Tables().Find("RBAUF1")->recno(), 3u);
  EXPECT_EQ(Tables().Current()->alias(), "RBAUF1");
}

TEST_F(PerformancesTest, AbbreviationsAndTypeLines) {
  struct Case {
    plat::table::RecNo row;
    const char* shortform;
    const char* detail;
    const char* german;
    const char* french;
  };
  const Case cases[] = {
      {1, "A", "A", "(Aufführung)", "(Exécution)"},
      {3, "P/S", "RP/RS", "(Hörfunkproduktion, Rundfunksendung)",
       "(radio production, radio émission)"},
      {7, "A/P/S/W", "A/RP/FP/TP/RS/FS/W",
       "(Aufführung, Hörfunkproduktion, Fernsehproduktion, Tonträgerproduktion, "
       "Rundfunksendung, Fernsehsendung, WEB-Stream)",
       "(Exécution, radio production, TV production, production d'un support de son, radio "
       "émission, TV émission, WEB-Stream)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    StandOn(c.row);
    EXPECT_EQ(STAT_GET_AUFFKUERZEL(), c.shortform);
    EXPECT_EQ(STAT_GET_AUFFDETAILKUERZEL(), c.detail);
    EXPECT_EQ(GETTEXTZEILE_TERMINTYP("D"), c.german);
    EXPECT_EQ(GETTEXTZEILE_TERMINTYP("F"), c.french);
    EXPECT_EQ(Auftag().recno(), c.row);
  }
  StandOn(4);  // stream and TV broadcast
  EXPECT_EQ(GETTEXTZEILE_TERMINTYP("E", false), "TV broadcast, WEB-Stream");
  // A row without flags.
  ASSERT_TRUE(Auftag().LockRecord().ok());
  ASSERT_TRUE(Auftag().Put("F_SEND_JN", "N").ok());
  ASSERT_TRUE(Auftag().Put("STREAM_JN", " ").ok());
  ASSERT_TRUE(Auftag().Unlock().ok());
  EXPECT_EQ(STAT_GET_AUFFKUERZEL(), "???");
  EXPECT_EQ(AuffKuerzelCodes(), (std::vector<std::string>{"?"}));
  EXPECT_EQ(AuffDetailKuerzelCodes(), (std::vector<std::string>{"?"}));
  EXPECT_EQ(GETTEXTZEILE_TERMINTYP("D"), "");
}

TEST_F(PerformancesTest, PerformanceListTexts) {
  EXPECT_EQ(GET_AUFFUEHRUNGEN_FUER_AUFTRAG("R3076518", false, false, true),
            (std::array<std::string, 4>{
                "Linz (A), Großer Saal 03.11.2023 (Aufführung)",
                "03.11.2023 Linz (A), Großer Saal (Aufführung)",
                "Linz (A), Großer Saal 03.11.2023 (Aufführung)\r\n",
                "03.11.2023 Linz (A), Großer Saal (Aufführung)\r\n",
            }));
  const std::array<std::string, 4> all = GET_AUFFUEHRUNGEN_FUER_AUFTRAG("R3076518", true);
  EXPECT_EQ(all[0],
            "Linz (A), Großer Saal 03.11.2023\r\n \r\nWien (A) 01.02.2023\r\n 05.11.2023\r\n ");
  EXPECT_EQ(all[2].substr(all[2].find("Wien")),
            "Wien (A) 01.02.2023\r\nMitschnitt\r\n 05.11.2023\r\n \r\n");
  EXPECT_EQ(GET_AUFFUEHRUNGEN_FUER_AUFTRAG("R9999999"), (std::array<std::string, 4>{}));
}

TEST_F(PerformancesTest, DatesOfOneType) {
  EXPECT_EQ(GET_TERMINE_FUER_AUFTRAG("R3076518", "rdf_sendung", "STRING").AsString(), "01.02.2023");
  EXPECT_EQ(GET_TERMINE_FUER_AUFTRAG("R3076518", "tv_sendung", "RING").AsString(),
            "05.11.2023,   .  .    ");
  const plat::Value array = GET_TERMINE_FUER_AUFTRAG("R3076518", "web_stream", "array");
  ASSERT_TRUE(array.IsArray());
  ASSERT_EQ(array.AsArray().size(), 1u);
  EXPECT_EQ(array.AsArray()[0].AsDate(), D(2023, 11, 5));
  EXPECT_TRUE(GET_TERMINE_FUER_AUFTRAG("R3076518", "AUFFUEHRUNG").AsArray().empty());
}

TEST_F(PerformancesTest, ReadAuffRowsAndDates) {
  const plat::Value rows = READ_AUFF("R3076518");
  ASSERT_EQ(rows.AsArray().size(), 5u);
  const plat::ValueArray& first = rows.AsArray()[0].AsArray();
  ASSERT_EQ(first.size(), 13u);
  EXPECT_EQ(first[1].AsString(), "Linz                ");
  EXPECT_EQ(first[4].AsString(), "A");
  EXPECT_EQ(first[12].AsString(), "Veranstalter        ");
  EXPECT_EQ(READ_AUFF("R3076518", {}, false).AsArray().size(), 1u);
  EXPECT_EQ(READ_AUFF("R3076518", {}, true, true).AsArray()[2].AsArray()[4].AsString(), "RP/RS");
  EXPECT_EQ(READ_AUFF("R3076518", "DATUM_FIRST").AsDate(), D(2023, 2, 1));
  EXPECT_EQ(READ_AUFF("R3076518", "DATUM_LAST").AsDate(), D(2023, 11, 5));
  EXPECT_EQ(READ_AUFF("R9999999", "DATUM_LAST").AsDate(), plat::Date());
  EXPECT_TRUE(READ_AUFF("R3076518", "datum_first").IsArray());
  EXPECT_EQ(responder_.MessageLines().back(),
            "Function Read_Auff( cAuftrag, cAction ) - action ungültig: datum_first Bitte Service "
            "informieren!");
}

TEST_F(PerformancesTest, CopyAppendsTheRowsUnderTheTargetKey) {
  COPY_AUFF("R3076518", "L0000017");
  const plat::Value copies = READ_AUFF("L0000017");
  ASSERT_EQ(copies.AsArray().size(), 5u);
  const plat::Value originals = READ_AUFF("R3076518");
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const plat::ValueArray& copy = copies.AsArray()[i].AsArray();
    const plat::ValueArray& original = originals.AsArray()[i].AsArray();
    ASSERT_EQ(copy.size(), original.size());
    for (size_t j = 0; j < copy.size(); ++j) {
      EXPECT_TRUE(copy[j].ExactlyEquals(original[j])) << j;
    }
  }
  // MATRAB stays blank in the copies.
  ASSERT_TRUE(LESEN("AUFTAG", 1, plat::Value("L0000017")));
  EXPECT_EQ(Auftag().Get("MATRAB")->AsString(), "    ");
  ASSERT_TRUE(LESEN("AUFTAG", 1, plat::Value("R3076518")));
  EXPECT_EQ(Auftag().Get("MATRAB")->AsString(), "M1  ");
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(PerformancesTest, CopyRefusesATargetWithRows) {
  for (const char* target : {"R3076519", "R3076518"}) {
    SCOPED_TRACE(target);
    responder_.AnswerKey(kKeyReturn);
    COPY_AUFF("R4000001", target);
    EXPECT_EQ(responder_.MessageLines().back(), "Bitte Service informieren!");
  }
  EXPECT_EQ(responder_.shown().back().lines[1],
            "Für den Zielauftrag sind bereits Aufführungen eingetragen!");
  EXPECT_EQ(READ_AUFF("R3076518").AsArray().size(), 5u);
  EXPECT_EQ(READ_AUFF("R3076519").AsArray().size(), 1u);
  COPY_AUFF("R9999999", "L0000001");  // a source without rows: nothing at all
  EXPECT_TRUE(READ_AUFF("L0000001").AsArray().empty());
}

// A table write failing from some point on, as on a disk gone bad: the
// copy is whole, or the program ended, or the failure was told; never a
// short copy in silence.
TEST_F(PerformancesTest, CopyIsNeverShortInSilence) {
  int told = 0;
  for (int n = 1; n < 80; ++n) {
    SCOPED_TRACE(n);
    TearDown();
    SetUp();
    if (responder_.pending() == 0) responder_.AnswerKey(kKeyReturn);  // a failure's message
    const size_t before = responder_.shown().size();
    bool ended = false;
    plat::table::TableFile::FailNthWrite(n);
    try {
      COPY_AUFF("R3076518", "L0000017");
    } catch (const ProgramEnd&) {
      ended = true;
    }
    (void)Tables().CloseAll();  // what could not be written is lost here
    plat::table::TableFile::FailNthWrite(0);
    bool shown = false;
    const auto boxes = responder_.shown();
    for (size_t i = before; i < boxes.size(); ++i) {
      const std::vector<std::string>& lines = boxes[i].lines;
      shown = shown || (!lines.empty() && lines[0] == "Fehler beim Schreiben in AUFTAG!");
    }
    told += shown ? 1 : 0;
    ASSERT_TRUE(JUV_USE("AUFTAG", "AUFTAG", {"AUFTAGK1"}, "SHARED", kPerformancesFolder));
    const size_t copies = READ_AUFF("L0000017").AsArray().size();
    if (!ended && !shown) {
      EXPECT_EQ(copies, 5u);
    }
    if (!ended && !shown && copies == 5) break;  // later failures come after the work
  }
  EXPECT_GT(told, 0);
}

TEST_F(PerformancesTest, CopyToAKeyThatBeginsWithTheSourceEnds) {
  COPY_AUFF("R4000002", "R4000002X");
  EXPECT_EQ(READ_AUFF("R4000002X").AsArray().size(), 1u);
  EXPECT_EQ(READ_AUFF("R4000002").AsArray().size(), 2u);  // its own row and the copy
}

}  // namespace
}  // namespace juv
