#include "util/sales/sales_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/sales/sales_test_fixture.h"

namespace juv {
namespace {

std::vector<std::string> Codes(const plat::Value& list) {
  std::vector<std::string> codes;
  for (const plat::Value& v : list.AsArray()) codes.push_back(v.AsString());
  return codes;
}

class SalesCodesTest : public SalesTest {
 protected:
  void SetUp() override {
    SalesTest::SetUp();
    MakeCodes({{"VAA", "000", "Auftragsarten", ""},
               {"VAA", "RE ", "Rechnung", "FAKT! VORZ- |001|002|"},
               {"VAA", "GS ", "Gutschrift", "STORNO=RE  |001| 002|"},
               {"VAA", "ZA1", "Zahlart leer", "FAKT! ZAHLART="},
               {"VAA", "ZA2", "Zahlart bekannt", "ZAHLART=BAR REISE NOVA AUTO"},
               {"VAA", "ZA3", "Zahlart fremd", "ZAHLART=XYZ PROFORMA"},
               {"VAA", "BS1", "Storno kaputt", "STORNO=QQQ"},
               {"VAA", "BL1", "Liste kaputt", "|001|009|"},
               {"VAA", "BE1", "Echt kaputt", "ECHT=QQQ"},
               {"VAA", "BQ1", "Quelle kaputt", "GQ=QQQ"},
               {"VAB", "000", "Positionsarten", ""},
               {"VAB", "001", "Lieferung", "*L+*L- *V+ PARTIE"},
               {"VAB", "002", "Rückgabe", "*L+ *V- *W- *S+ STORNO=001"},
               {"VAB", "BS2", "Storno kaputt", "STORNO=QQQ"},
               {"VAB", "BE2", "Echt kaputt", "ECHT=QQQ"},
               {"VSK", "000", "Status", ""},
               {"VSK", "LF ", "lieferbar", "LAGERBUCHUNG E=available<x"},
               {"VSK", "LF2", "auch lieferbar", "LAGERBUCHUNG"},
               {"VSK", "GES", "gesperrt", "ABSPERREN"},
               {"VSK", "AUS", "ausgelaufen", "AUSGELAUFEN"},
               {"ZAZ", "BAR", "bar", ""}});
    codes_.JUV_Init();
  }

  SalesCodes codes_;
};

TEST_F(SalesCodesTest, InitReadsListsAndSetsPlaceholders) {
  ASSERT_EQ(codes_.aAuftragsArten.size(), 10u);
  EXPECT_EQ(codes_.aAuftragsArten[0].KZ, "000");
  EXPECT_EQ(codes_.aPositionsArten.size(), 5u);
  EXPECT_EQ(codes_.aStatusKz[3].KZ, "LF ");  // index order
  EXPECT_EQ(codes_.aStatusKz[3].BEZ.substr(0, 9), "lieferbar");
  EXPECT_EQ(codes_.aAuftArtParameter.size(), 16u);
  EXPECT_EQ(codes_.aPosArtParameter.size(), 10u);
  EXPECT_EQ(codes_.aStatusParameter.size(), 8u);
  EXPECT_EQ(codes_.AuftArt(1).AsString(), "XXX");
  EXPECT_TRUE(codes_.AuftArt(2).AsString().empty());
}

TEST_F(SalesCodesTest, OrderKindKeywords) {
  codes_.AuftragsArt_Init("RE ");
  EXPECT_EQ(codes_.AuftArt(1).AsString(), "RE ");
  EXPECT_TRUE(codes_.AuftArt(2).AsLogical());
  EXPECT_FALSE(codes_.AuftArt(3).AsLogical());
  EXPECT_EQ(codes_.AuftArt(4).AsNumber(), -1);
  EXPECT_EQ(codes_.AuftArt(5).AsString(), "");
  EXPECT_EQ(Codes(codes_.AuftArt(6)), (std::vector<std::string>{"001", "002"}));
  EXPECT_FALSE(codes_.AuftArt(11).AsLogical());

  // Blanks around a listed code are ignored.
  codes_.AuftragsArt_Init("GS ");
  EXPECT_EQ(codes_.AuftArt(5).AsString(), "RE ");
  EXPECT_EQ(Codes(codes_.AuftArt(6)), (std::vector<std::string>{"001", "002"}));
  EXPECT_EQ(codes_.AuftArt(4).AsNumber(), 1);

  codes_.AuftragsArt_Init("ZA2");
  EXPECT_EQ(codes_.AuftArt(12).AsString(), "BAR");
  EXPECT_TRUE(codes_.AuftArt(9).AsLogical());
  EXPECT_TRUE(codes_.AuftArt(10).AsLogical());
  EXPECT_TRUE(codes_.AuftArt(11).AsLogical());
}

TEST_F(SalesCodesTest, UnknownOrderKindKeepsDefaultsAndIsCached) {
  codes_.AuftragsArt_Init("???");
  EXPECT_EQ(codes_.AuftArt(1).AsString(), "???");
  EXPECT_EQ(codes_.AuftArt(4).AsNumber(), 1);
  EXPECT_FALSE(codes_.AuftArt(2).AsLogical());
  EXPECT_TRUE(codes_.AuftArt(6).AsArray().empty());
  const int parses = codes_.parse_count();
  codes_.AuftragsArt_Init("???");
  EXPECT_EQ(codes_.parse_count(), parses);
}

TEST_F(SalesCodesTest, PositionList) {
  const struct {
    const char* text;
    std::vector<std::string> codes;
  } cases[] = {
      {"FAKT! VORZ- |001|002|", {"001", "002"}},
      {"|001| 002|", {"001", "002"}},
      {"|001|002", {"001"}},
      {"|", {}},
      {"|01|002|", {}},
      {"no bars", {}},
      {"x|ABC|", {"ABC"}},
  };
  for (const auto& c : cases) EXPECT_EQ(PositionsListe(c.text), c.codes) << c.text;
}

TEST_F(SalesCodesTest, OneEntryCache) {
  codes_.AuftragsArt_Init("RE ");
  codes_.AuftragsArt_Init("RE ");
  EXPECT_EQ(codes_.parse_count(), 1);
  codes_.AuftragsArt_Init("GS ");
  codes_.AuftragsArt_Init("RE ");
  EXPECT_EQ(codes_.parse_count(), 3);
  // Same code without its trailing blank is another request.
  codes_.AuftragsArt_Init("RE");
  EXPECT_EQ(codes_.parse_count(), 4);
}

TEST_F(SalesCodesTest, PaymentTypeKeyword) {
  const long before = Recno("STEXTE");
  codes_.AuftragsArt_Init("ZA1");
  EXPECT_EQ(codes_.AuftArt(12).AsString(), "   ");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Recno("STEXTE"), before);  // no look-up

  responder_.AnswerKey(13);
  codes_.AuftragsArt_Init("ZA3");
  EXPECT_EQ(codes_.AuftArt(12).AsString(), "");
  EXPECT_TRUE(codes_.AuftArt(16).AsLogical());  // parsing went on
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].substr(0, 50), "Fehler in den Parametern für die Auftragsart: ZA3|");
  EXPECT_FALSE(ProgramEnded());
}

TEST_F(SalesCodesTest, BrokenReferencesEndTheProgram) {
  const struct {
    bool order_kind;
    const char* code;
    const char* first_line;
  } cases[] = {
      {true, "BS1",
       "Fehlerhafte Verschlüsselung Auftragsart/Storno!|Art: BS1|in STEXTE/PAR/VAA - Abbruch!"},
      {true, "BL1",
       "Fehlerhafte Verschlüsselung Auftragsart!|Art: BL1|Positionsart ungültig: 009|in "
       "STEXTE/PAR/VAA - "
       "Abbruch!"},
      {true, "BE1",
       "Fehlerhafte Verschlüsselung Auftragsart/Echt!|Art: BE1|in STEXTE/PAR/VAA - Abbruch!"},
      {true, "BQ1",
       "Fehlerhafte Verschlüsselung Auftragsart/Quelle!|Art: BQ1|in STEXTE/PAR/VAA - Abbruch!"},
      {false, "BS2",
       "Fehlerhafte Verschlüsselung Positionsart/Storno!|Art: BS2|in STEXTE/PAR/VAB - Abbruch!"},
      {false, "BE2",
       "Fehlerhafte Verschlüsselung Positionsart/Echt!|Art: BE2|in STEXTE/PAR/VAB - Abbruch!"},
  };
  size_t seen = 0;
  for (const auto& c : cases) {
    responder_.AnswerKey(13);
    const int code = EndsWithCode([&] {
      if (c.order_kind) {
        codes_.AuftragsArt_Init(c.code);
      } else {
        codes_.PositionsArt_Init(c.code);
      }
    });
    EXPECT_EQ(code, 1) << c.code;
    ASSERT_EQ(Boxes().size(), ++seen);
    EXPECT_EQ(Boxes().back(), c.first_line);
    EXPECT_EQ(responder_.shown()[responder_.shown().size() - 2].picture, kPictureError);
  }
}

TEST_F(SalesCodesTest, PositionKindSigns) {
  codes_.PositionsArt_Init("001");
  EXPECT_EQ(codes_.PosArt(kPosArtLager).AsNumber(), 1);  // "+" wins over "-"
  EXPECT_EQ(codes_.PosArt(kPosArtVerkauf).AsNumber(), 1);
  EXPECT_EQ(codes_.PosArt(kPosArtFreiEx).AsNumber(), 0);
  EXPECT_TRUE(codes_.PosArt(8).AsLogical());
  codes_.PositionsArt_Init("002");
  EXPECT_EQ(codes_.PosArt(kPosArtVerkauf).AsNumber(), -1);
  EXPECT_EQ(codes_.PosArt(kPosArtWerbung).AsNumber(), -1);
  EXPECT_EQ(codes_.PosArt(kPosArtSchwund).AsNumber(), 1);
  EXPECT_EQ(codes_.PosArt(9).AsString(), "001");
}

TEST_F(SalesCodesTest, ArticleStatus) {
  MakeArticles({{"A1", "", "LF ", ""},
                {"A2", "1", "LF ", ""},
                {"A3", "", "GES", ""},
                {"A4", "", "???", ""},
                {"A5", "", "AUS", ""}});
  const struct {
    const char* article;
    bool blocked;
  } cases[] = {{"A1", false}, {"A2", true},  {"A3", true},
               {"A4", true},  {"A5", false}, {"NOPE", true}};
  for (const auto& c : cases) EXPECT_EQ(codes_.ArtikelGesperrt(c.article), c.blocked) << c.article;
  EXPECT_EQ(Selected(), "VARTIK");

  codes_.ArtikelStatus_Init("LF ");
  EXPECT_TRUE(codes_.Status(2).AsLogical());
  EXPECT_EQ(codes_.Status(kStatusTextE).AsString(), "available");
  codes_.ArtikelStatus_Init("AUS");
  EXPECT_TRUE(codes_.Status(3).AsLogical());
  EXPECT_EQ(codes_.Status(kStatusTextE).AsString(), codes_.Status(kStatusText).AsString());
  codes_.ArtikelStatus_Init("???");
  EXPECT_EQ(codes_.Status(kStatusText).AsString(), "UNBEKANNT!!!!");
  EXPECT_EQ(codes_.Status(kStatusTextE).AsString(), "UNBEKANNT!!!!");
  EXPECT_TRUE(codes_.Status(kStatusSperre).AsLogical());

  EXPECT_EQ(codes_.GetStatusLieferbar(), "LF ");
}

}  // namespace
}  // namespace juv
