// The two-site ISMN table: a Frankfurt run, then a Vienna run on a second
// data root, through the job-test driver with golden protocols and reports.
#include "util/jobs/quistar_ffm/qs_qw_ismn_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "platform/table/table_file.h"
#include "util/jobs/quistar_ffm/ffm_drive_fixture.h"

namespace juv {
namespace {

plat::Value QsQwIsmnCheckS(const std::string& text) { return plat::Value(text); }

TEST(IsmnRule, ReferencesDiffer) {
  EXPECT_FALSE(IsmnReferencesDiffer("W-200     ", "W-200          "));
  EXPECT_TRUE(IsmnReferencesDiffer("W-200", "W-2000"));
  EXPECT_TRUE(IsmnReferencesDiffer("", "W-200"));
  EXPECT_TRUE(IsmnReferencesDiffer("W-200", ""));
  EXPECT_FALSE(IsmnReferencesDiffer("   ", ""));
}

class IsmnCheckTest : public FfmDriveTest {
 protected:
  struct Article {
    const char* artikelnr;
    const char* edition;
    const char* other;  // the other site's edition number
  };
  // VARTIK and VISBMN of one site; Vienna's go below F:\ZIVO.
  void Site(bool vienna, const std::vector<Article>& articles,
            const std::vector<std::pair<const char*, const char*>>& ismns) {
    MakeTable("VARTIK");
    MakeTable("VISBMN");
    ASSERT_TRUE(Use("VARTIK"));
    for (const Article& a : articles) {
      Add("VARTIK", {{"ARTIKELNR", QsQwIsmnCheckS(a.artikelnr)},
                     {"EDITION", QsQwIsmnCheckS(a.edition)},
                     {vienna ? "ARTNR_FFM" : "ARTNR_ZIVO", QsQwIsmnCheckS(a.other)},
                     {"VERLAG", QsQwIsmnCheckS(vienna ? "QW" : "QS")},
                     {"KOMPONIST", QsQwIsmnCheckS(std::string("Komponist ") + a.artikelnr)},
                     {"TITEL", QsQwIsmnCheckS(std::string("Titel ") + a.artikelnr)}});
    }
    Close("VARTIK");
    ASSERT_TRUE(Use("VISBMN"));
    for (const auto& [artikelnr, ismn] : ismns) {
      Add("VISBMN", {{"ARTIKELNR", QsQwIsmnCheckS(artikelnr)}, {"ISMN", QsQwIsmnCheckS(ismn)}});
    }
    Close("VISBMN");
    if (!vienna) return;
    const std::filesystem::path from = root_ / "F" / "ABTVERT" / "DATEN";
    const std::filesystem::path to = root_ / "F" / "ZIVO" / "ABTVERT" / "DATEN";
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
      std::filesystem::rename(entry.path(), to / entry.path().filename());
    }
  }

  int Run(const std::string& answers, const std::string& root) {
    return Drive("QS_QW_ISMN_Check", answers, [root] {
      PublicVars().Tonvera = root;
      (void)QS_QW_ISMN_CHECK();
    });
  }

  std::vector<std::string> Table() {
    EXPECT_TRUE(JUV_USE("ISMNQS", "ISMNQS", {"ISMNQSK1"}, "READONLY", kIsmnqsFolder));
    std::vector<std::string> rows =
        Rows("ISMNQS", {"ISMN", "QS_ARTNR", "QS_EDITION", "QS_EDNR_QW", "ERR_FFM", "ERR_ZIVO",
                        "QW_EDNR_QS", "QW_EDITION", "QW_ARTNR", "QW_TITEL"});
    Close("ISMNQS");
    // Each value trimmed; the deleted mark is never set here.
    for (std::string& row : rows) {
      std::string trimmed;
      size_t start = 2;
      for (size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1) {
        trimmed += plat::xbase::AllTrim(row.substr(start, bar - start)) + "|";
      }
      row = trimmed + plat::xbase::AllTrim(row.substr(start));
    }
    return rows;
  }

  std::string Report() { return AsUtf8Lines(Get("C/Temp/QS_QSB_ISMNCheck.txt")); }
};

TEST_F(IsmnCheckTest, FrankfurtThenViennaMarksTheDisagreements) {
  Site(true, {{"W1", "W-200", "QS-999"}, {"W2", "W-201", "QS-101"}, {"W3", "W-300", ""}},
       {{"W1", "9790000000011"},
        {"W2", "9790000000028"},
        {"W3", "9790000000042"},
        {"W8", "9790000000059"}});
  Site(false, {{"A1", "QS-100", "W-200"}, {"A2", "QS-101", "W-201"}},
       {{"A1", "9790000000011"},
        {"A2", "9790000000028"},
        {"A9", "9790000000035"},
        {"A1", "             "}});
  ASSERT_FALSE(Exists("C/Temp/ISMNQS.DBF"));

  EXPECT_EQ(Run("10\n27\n", "F:"), kJobTestDone);
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "ismn_check_ffm.golden"));
  EXPECT_EQ(Report(), GoldenOf(Report(), "ismn_check_ffm_report.golden"));
  EXPECT_TRUE(Exists("C/Temp/ISMNQS.DBF"));

  EXPECT_EQ(Run("13\n10\n", R"(F:\ZIVO)"), kJobTestDone);
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "ismn_check_zivo.golden"));
  EXPECT_EQ(Report(), GoldenOf(Report(), "ismn_check_zivo_report.golden"));
  EXPECT_EQ(Table(), (std::vector<std::string>{
                         // Frankfurt's Vienna edition agrees, Vienna's Frankfurt one does not.
                         "9790000000011|A1|QS-100|W-200||X|QS-999|W-200|W1|Titel W1",
                         "9790000000028|A2|QS-101|W-201|||QS-101|W-201|W2|Titel W2",
                         // Known in Frankfurt only, its article missing there.
                         "9790000000035|A9||||||||",
                         // Known in Vienna only.
                         "9790000000042||||X|||W-300|W3|Titel W3",
                         "9790000000059||||||||W8|",
                     }));

  // A second Frankfurt run overwrites its own columns and keeps the marks.
  EXPECT_EQ(Run("10\n27\n", "F:"), kJobTestDone);
  EXPECT_EQ(Table()[0], "9790000000011|A1|QS-100|W-200||X|QS-999|W-200|W1|Titel W1");
  EXPECT_EQ(Table().size(), 5u);
}

// Two rows of one ISMN fill one row; the later one's values stay.
TEST_F(IsmnCheckTest, SameIsmnTwiceFillsOneRow) {
  Site(false, {{"A1", "QS-100", "W-200"}, {"A2", "QS-101", "W-201"}},
       {{"A1", "9790000000011"}, {"A2", "9790000000011"}});
  EXPECT_EQ(Run("10\n27\n", "F:"), kJobTestDone);
  EXPECT_EQ(Table(), std::vector<std::string>{"9790000000011|A2|QS-101|W-201||||||"});
}

TEST_F(IsmnCheckTest, NeinOpensNothing) {
  EXPECT_EQ(Run("27\n", "F:"), kJobTestDeclined);
  EXPECT_FALSE(Exists("C/Temp/ISMNQS.DBF"));
  EXPECT_FALSE(Exists("C/Temp/QS_QSB_ISMNCheck.txt"));
}

// A row that cannot be written ends the run failing, not as finished.
TEST_F(IsmnCheckTest, FailedWriteEndsTheRunFailing) {
  Site(false, {{"A1", "QS-100", "W-200"}}, {{"A1", "9790000000011"}});
  EXPECT_EQ(Run("10\n27\n", "F:"), kJobTestDone);
  PublicVars().Tonvera = "F:";
  responder_.AnswerKey(10);
  responder_.AnswerKey(0);  // the failure message
  plat::table::TableFile::FailNthWrite(1);
  EXPECT_EQ(Ending([] { (void)QS_QW_ISMN_CHECK(); }), 1);
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Fehler beim Schreiben: ISMNQS", "ISMN: 9790000000011"}));
}

}  // namespace
}  // namespace juv
