#include "util/texts/stexte_exchange.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "util/texts/code_list_profile.h"
#include "util/texts/code_list_test_fixture.h"

namespace juv {
namespace {

using plat::Value;

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Golden() {
  return ReadBytes(std::filesystem::path(JUV_SOURCE_DIR) / "util/texts/testdata/JUV_STEXTE_VL!.TXT");
}

class ExchangeTest : public CodeListTest {
 protected:
  void Open(const std::vector<std::vector<Value>>& rows) {
    MakeStexte(rows);
    OpenStexte();
  }

  void PutTemp(const std::string& name, const std::string& bytes) {
    std::ofstream out(root_ / "C/TEMP" / name, std::ios::binary);
    out << bytes;
  }

  uint32_t Count() { return *Tables().Find("STEXTE_S")->RecordCount(); }

  // Imports the file in place `pick` of the list; the list offered is kept.
  void Import(int pick) {
    ImportOptions options;
    options.locked_kinds = StexteProfile().locked_kinds;
    options.permitted = &permitted_;
    options.choose = [this, pick](FensterChoiceArgs& args) {
      offered_ = args;
      return pick;
    };
    STEXTE_Import(options);
  }

  FensterChoiceArgs offered_;
  bool permitted_ = false;
};

TEST_F(ExchangeTest, FileNamesStandABlankForAnExclamationMark) {
  EXPECT_EQ(ExchangeFileName("VL "), "JUV_STEXTE_VL!.TXT");
  EXPECT_EQ(ExchangeFileName("MWS"), "JUV_STEXTE_MWS.TXT");
  EXPECT_EQ(ExchangeFileKind("JUV_STEXTE_VL!.TXT"), "VL ");
  EXPECT_EQ(ExchangeFileKind("juv_stexte_mws.txt"), "MWS");
  EXPECT_EQ(ExchangeFileKind("JUV_STEXTE_MWSX.TXT"), "");
  EXPECT_EQ(ExchangeFileKind("JUV_STEXTE_MW.TXT"), "");
}

TEST_F(ExchangeTest, ExportWritesTheKindByteForByte) {
  Open(StexteRows());
  STEXTE_Export("VL ");
  EXPECT_EQ(ReadBytes(root_ / "C/TEMP/JUV_STEXTE_VL!.TXT"), Golden());
  EXPECT_EQ(LastBox(), "Kennzeichen-Art erfolgreich exportiert:|C:\\TEMP\\JUV_STEXTE_VL!.TXT|"
                       "Anzahl Datensätze: 5");

  // A second export asks first; ~Abbrechen keeps the file.
  PutTemp("JUV_STEXTE_VL!.TXT", "alt");
  responder_.AnswerKey(kKeyEsc);
  STEXTE_Export("VL ");
  EXPECT_EQ(LastBox(), "Es existiert bereits die Export-Datei:|C:\\TEMP\\JUV_STEXTE_VL!.TXT|"
                       "Wollen Sie die Datei ersetzen?");
  EXPECT_EQ(ReadBytes(root_ / "C/TEMP/JUV_STEXTE_VL!.TXT"), "alt");
  responder_.AnswerKey(kKeyReturn);
  STEXTE_Export("VL ");
  EXPECT_EQ(ReadBytes(root_ / "C/TEMP/JUV_STEXTE_VL!.TXT"), Golden());
}

TEST_F(ExchangeTest, ExportOfAKindWithoutCodesIsOneLineAndOfNoKindNothing) {
  Open(StexteRows());
  STEXTE_Export("KDA");
  const std::string bytes = ReadBytes(root_ / "C/TEMP/JUV_STEXTE_KDA.TXT");
  EXPECT_EQ(bytes.size(), 10u + 40u + 70u);
  EXPECT_EQ(bytes.substr(0, 8), "000\xFE" "KDA\xFE");
  EXPECT_EQ(LastBox().substr(LastBox().rfind('|') + 1), "Anzahl Datensätze: 1");

  STEXTE_Export("XYZ");
  EXPECT_EQ(LastBox(), "Bitte wählen Sie eine gültige Kennzeichen-Art...");
  EXPECT_FALSE(std::filesystem::exists(root_ / "C/TEMP/JUV_STEXTE_XYZ.TXT"));
}

TEST_F(ExchangeTest, ImportIntoAnEmptyTableRecreatesTheKind) {
  Open({});
  PutTemp("JUV_STEXTE_VL!.TXT", Golden() + "\r\n");  // a final line end is no empty line
  responder_.AnswerKey(kKeyReturn);
  Import(1);
  EXPECT_EQ(Asked().at(0).lines.at(0), "Import Kennzeichen >VL < starten?");
  EXPECT_EQ(LastBox(), "Kennzeichen-Art erfolgreich importiert:|C:\\TEMP\\JUV_STEXTE_VL!.TXT|"
                       "Anzahl Datensätze: 5");
  EXPECT_EQ(Count(), 5u);
  EXPECT_EQ(FieldOf("STEXTE", "000VL ", "BEZ"), PadTo("Verlage", 40));
  EXPECT_EQ(FieldOf("STEXTE", "VL B02", "BEZ2"), PadTo("1000002 Köln", 70));
  EXPECT_EQ(FieldOf("STEXTE", "VL ZZZ", "BEZ"), PadTo("Letzter Verlag", 40));
}

TEST_F(ExchangeTest, ErgaenzenAddsOnlyMissingCodesAndErsetzenOverwrites) {
  const std::vector<std::vector<Value>> rows = {Row("000", "VL ", "Alte Verlage", "Kopf"),
                                                Row("VL ", "A01", "Alt A", "9"),
                                                Row("VL ", "X99", "Nur hier")};
  Open(rows);
  PutTemp("JUV_STEXTE_VL!.TXT", Golden());
  responder_.AnswerKey(kKeySpecialFunctions);  // "Kennzeichen ist bereits belegt!"
  responder_.AnswerKey(kKeyReturn);            // Ergänzen
  Import(1);
  EXPECT_EQ(offered_.aChoiceAr.at(0).at(1).AsString(),
            "Kennzeichen ist bereits belegt (KEIN IMPORT!)");
  EXPECT_EQ(FieldOf("STEXTE", "VL A01", "BEZ"), PadTo("Alt A", 40));
  EXPECT_EQ(FieldOf("STEXTE", "000VL ", "BEZ"), PadTo("Alte Verlage", 40));
  EXPECT_EQ(FieldOf("STEXTE", "VL B02", "BEZ"), PadTo("Verlag B", 40));
  EXPECT_EQ(Count(), 6u);

  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeySpecialFunctions);  // Ersetzen
  Import(1);
  EXPECT_EQ(FieldOf("STEXTE", "VL A01", "BEZ"), PadTo("Verlag A", 40));
  EXPECT_EQ(FieldOf("STEXTE", "VL A01", "BEZ2"), PadTo("1000001", 70));
  EXPECT_EQ(FieldOf("STEXTE", "000VL ", "BEZ"), PadTo("Verlage", 40));
  EXPECT_EQ(FieldOf("STEXTE", "VL X99", "BEZ"), PadTo("Nur hier", 40)) << "the import never deletes";
  EXPECT_EQ(Count(), 6u);

  responder_.AnswerKey(kKeyReturn);  // no service key: nothing happens
  Import(1);
  EXPECT_EQ(LastBox(), "Kennzeichen ist bereits belegt!");
}

TEST_F(ExchangeTest, FaultyFilesWriteNothing) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* box;
  };
  std::string golden = Golden();
  std::string short_line = golden;
  // Line 3 loses the last blank of its BEZ2.
  const size_t third = short_line.find("\r\n", short_line.find("\r\n") + 2) + 2;
  short_line.erase(third + 8 + 40 + 1 + 69, 1);
  std::string pmt = "000\xFE" "ABC\xFE" + PadTo("Art ABC", 40) + "\xFE" + PadTo("", 70) + "\xFE";
  pmt += "\r\nPMT\xFE" "ABC\xFE" + PadTo("Fremd", 40) + "\xFE" + PadTo("", 70) + "\xFE";
  std::string separator = golden;
  separator[3] = '|';
  const Case cases[] = {
      {"a line a byte short", "JUV_STEXTE_VL!.TXT", short_line,
       "Fehlerhafte Feldlänge Import-Datei!|Fehler bei Datensatz Nr.:          3|Import wird "
       "abgebrochen!"},
      {"a line of another kind", "JUV_STEXTE_ABC.TXT", pmt,
       "Fehlerhafte Kennzeichen-Art in Import-Datei!|Fehler bei Datensatz Nr.:          2|Import "
       "wird abgebrochen!"},
      {"a wrong separator", "JUV_STEXTE_VL!.TXT", separator,
       "Fehlerhafte Feldlänge Import-Datei!|Fehler bei Datensatz Nr.:          1|Import wird "
       "abgebrochen!"},
  };
  Open({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_ / "C/TEMP");
    std::filesystem::create_directories(root_ / "C/TEMP");
    PutTemp(c.file, c.bytes);
    responder_.AnswerKey(kKeyReturn);
    Import(1);
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(Asked().back().picture, kPictureWarning);
    EXPECT_EQ(Count(), 0u);
  }
}

TEST_F(ExchangeTest, TheListIsSortedAndPreselectsTheFirstFreeKind) {
  Open(StexteRows());
  PutTemp("JUV_STEXTE_VL!.TXT", Golden());
  PutTemp("juv_stexte_abc.txt", "x");
  PutTemp("JUV_STEXTE_MWS.TXT", "x");
  PutTemp("ANDERES.TXT", "x");
  Import(0);
  ASSERT_EQ(offered_.aChoiceAr.size(), 3u);
  EXPECT_EQ(offered_.aChoiceAr[0][0].AsString(), "MWS");
  EXPECT_EQ(offered_.aChoiceAr[1][0].AsString(), "VL ");
  EXPECT_EQ(offered_.aChoiceAr[2][0].AsString(), "ABC");
  EXPECT_EQ(offered_.aChoiceAr[2][1].AsString(), "Kennzeichen ist frei");
  EXPECT_EQ(offered_.nStart, 3);
  EXPECT_EQ(offered_.cTitle, "Auswahl Import-Datei");

  std::filesystem::remove_all(root_ / "C/TEMP");
  std::filesystem::create_directories(root_ / "C/TEMP");
  Import(1);
  EXPECT_EQ(LastBox(), "Keine Import-Dateien im Verzeichnis:|C:\\TEMP\\ gefunden...");
}

TEST_F(ExchangeTest, AFreeLockedKindNeedsTheServiceKey) {
  Open({});
  std::string mws = "000\xFE" "MWS\xFE" + PadTo("Mehrwertsteuer", 40) + "\xFE" + PadTo("", 70) +
                    "\xFE";
  PutTemp("JUV_STEXTE_MWS.TXT", mws);
  responder_.AnswerKey(kKeyReturn);
  Import(1);
  EXPECT_EQ(Asked().back().title, "Kennzeichen gesperrt!");
  EXPECT_EQ(Count(), 0u);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);
  Import(1);
  EXPECT_EQ(Count(), 1u);
  EXPECT_TRUE(permitted_);
}

}  // namespace
}  // namespace juv
