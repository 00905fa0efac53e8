// The export of works without GEMA registration through its form: works
// with an SMATGM row (even a blank number) or a CWRWRK record under their
// own publisher code stay out, the others are listed with their first
// track; a value typed into "Tonvera:" changes nothing; the counters add up
// over two runs; the workbook carries the five headings.
#include "util/jobs/veo/werke_ohne_gema.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "platform/gui/events.h"
#include "platform/office/office_test_util.h"
#include "platform/os/path_map.h"
#include "platform/os/process.h"
#include "util/batch/form_driver.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {
namespace {

class WerkeOhneGemaTest : public VeoJobTest {
 protected:
  void SetUp() override {
    VeoJobTest::SetUp();
    plat::gui::EnsureApplication();
    MakeTable("SMAT01");
    MakeTable("SMATGM");
    MakeTable("CWRWRK", "CWR/DATEN");
    MakeTable("TARCE2");
    const std::string lang(60, 'L');
    Fill("SMAT01", {{{"WERKNR", "0000001"}, {"VERLAG", "VEO"}, {"TITEL1", "Mit GEMA"}},
                    {{"WERKNR", "0000002"}, {"VERLAG", "VEO"}, {"TITEL1", "Mit CWR"}},
                    {{"WERKNR", "0000003"},
                     {"VERLAG", "VEO"},
                     {"KOMPONIST", "Komponist Drei"},
                     {"TITEL1", "CWR anderer Verlag"},
                     {"TITEL2", "Zwei"}},
                    {{"WERKNR", "0000004"}, {"VERLAG", "VE"}, {"TITEL1", "Zwei Zeichen"}},
                    {{"WERKNR", "0000005"}, {"VERLAG", "VEO"}, {"TITEL1", lang}}});
    Fill("SMATGM", {{{"WERKNR", "0000001"}, {"GEMANR", ""}}});
    Fill("CWRWRK", {{{"CWR_WORKNO", "VEO0000002"}},
                    {{"CWR_WORKNO", "KVR0000003"}},
                    {{"CWR_WORKNO", "VE 0000004"}}});
    Fill("TARCE2", {{{"WERKNR", "0000003"}, {"KATALOGNR", "KAT B"}, {"TRACK_NR", "001"}},
                    {{"WERKNR", "0000003"}, {"KATALOGNR", "KAT A"}, {"TRACK_NR", "007"}}});
    for (const char* t : {"SMAT01", "SMATGM", "CWRWRK", "TARCE2"}) ASSERT_TRUE(Use(t, "READONLY"));
    previous_ = plat::os::SetDesktopOpener([this](const std::string& target) {
      opened_.push_back(target);
      return plat::os::OsStatus::Ok();
    });
  }
  void TearDown() override {
    plat::os::SetDesktopOpener(previous_);
    if (form_ != nullptr) {
      form_->Destroy();
      delete form_;
    }
    VeoJobTest::TearDown();
  }

  std::vector<std::string> Export() {
    if (!JUV_USE("VEO_Werke.dbf", "EXPORT", {}, "READONLY", R"(C:\temp\)")) return {"<not open>"};
    std::vector<std::string> rows;
    for (const std::string& row :
         JobTableTest::Rows("EXPORT", 0, {"WERKNR", "VERLAG", "TITEL1", "KATALOGNR", "TRACK_NR"})) {
      rows.push_back(row);
    }
    (void)plat::table::CurrentTableContext().Close("EXPORT");
    return rows;
  }

  Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog* form_ = nullptr;
  std::vector<std::string> opened_;
  plat::os::DesktopOpener previous_;
};

TEST_F(WerkeOhneGemaTest, ListsWorksWithoutRegistrationAndCountsOnOverRuns) {
  form_ = MakeWerkeOhneGemaForm();
  EXPECT_EQ(form_->title(), " VEO Export Werke ohne GEMA-DBW/CWR-Daten");
  FormDriver driver(*form_);
  EXPECT_EQ(driver.Field("Tonvera", R"(X:\ANDERS\)"), "");
  responder_.AnswerKey(27);
  EXPECT_EQ(driver.Press("Start"), "");
  const std::string l50(50, 'L');
  EXPECT_EQ(Export(), (std::vector<std::string>{"0000003|VEO|CWR anderer Verlag" +
                                                    std::string(32, ' ') + "|KAT A          |007",
                                                "0000005|VEO|" + l50 + "|               |   "}));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{
                               "Ende der Verarbeitung", "gelesen:       5", "geschrieben:       2",
                               "Ausgabe: " + plat::os::ShownPath(R"(C:\temp\VEO_Werke.dbf)"),
                               "Mit Excel öffnen?"}));
  EXPECT_TRUE(opened_.empty());

  responder_.AnswerKey(13);
  EXPECT_EQ(driver.Press("Start"), "");
  EXPECT_EQ(LastMeldung()[1], "gelesen:      10");
  EXPECT_EQ(LastMeldung()[2], "geschrieben:       4");
  EXPECT_EQ(Export().size(), 2u);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(plat::office::RunPython(root_, R"(
import openpyxl
ws = openpyxl.load_workbook(')" + opened_[0] + R"(').active
print([ws.cell(1, c).value for c in range(1, 8)])
print([ws.cell(2, c).value for c in range(1, 8)])
)"),
            "['WerkNr', 'Verlag', 'Komponist', 'Titel1', 'Titel2', 'KATALOGNR', 'TRACK_NR']\n"
            "['0000003', 'VEO', 'Komponist Drei', 'CWR anderer Verlag', 'Zwei', 'KAT A', '007']\n");
}

TEST_F(WerkeOhneGemaTest, AnEmptyWorkTableGivesAnEmptyExport) {
  ASSERT_TRUE(plat::table::CurrentTableContext().Close("SMAT01").ok());
  std::filesystem::remove(root_ / "F/ALLGEM/DATEN/SMAT01.DBF");
  for (const std::string& key : Keys("SMAT01")) {
    std::filesystem::remove(root_ / "F/ALLGEM/DATEN" / (key + ".NTX"));
  }
  JobTableTest::MakeTable("SMAT01");
  ASSERT_TRUE(Use("SMAT01", "READONLY"));
  form_ = MakeWerkeOhneGemaForm();
  responder_.AnswerKey(27);
  EXPECT_EQ(FormDriver(*form_).Press("Start"), "");
  EXPECT_TRUE(Export().empty());
  EXPECT_EQ(LastMeldung()[1], "gelesen:       0");
}

}  // namespace
}  // namespace juv
