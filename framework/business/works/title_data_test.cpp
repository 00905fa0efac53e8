#include "framework/business/works/title_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/table/table_context.h"
#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

// A title table open under the alias "TITEL", one record per row.
class TitleDataTest : public ::testing::Test {
 protected:
  struct Title {
    double seiten = 0;
    double format1 = 0;
    double format2 = 0;
    double gewicht = 0;
    std::string seitentext;
  };

  void Open(const std::vector<Title>& titles) {
    const std::filesystem::path path = dir_ / "TITEL.DBF";
    ASSERT_TRUE(plat::table::WorkArea::Create(path,
                                              {{"SEITEN", 'N', 5, 0},
                                               {"FORMAT1", 'N', 7, 2},
                                               {"FORMAT2", 'N', 7, 2},
                                               {"GEWICHT", 'N', 8, 0},
                                               {"SEITENTEXT", 'C', 20, 0}},
                                              plat::table::TableEngine::kDbfNtx)
                    .ok());
    plat::table::OpenOptions options;
    options.path = path;
    options.alias = "TITEL";
    options.mode = plat::table::ShareMode::kExclusive;
    ASSERT_TRUE(plat::table::CurrentTableContext().Use(options).ok());
    area_ = plat::table::CurrentTableContext().Find("TITEL");
    ASSERT_NE(area_, nullptr);
    for (const Title& t : titles) {
      ASSERT_TRUE(area_->AppendBlank().ok());
      ASSERT_TRUE(area_->Put("SEITEN", t.seiten).ok());
      ASSERT_TRUE(area_->Put("FORMAT1", t.format1).ok());
      ASSERT_TRUE(area_->Put("FORMAT2", t.format2).ok());
      ASSERT_TRUE(area_->Put("GEWICHT", t.gewicht).ok());
      ASSERT_TRUE(area_->Put("SEITENTEXT", t.seitentext).ok());
    }
    ASSERT_TRUE(area_->Commit().ok());
  }

  plat::table::TestTempDir dir_;
  plat::table::ContextScope context_;
  plat::table::WorkArea* area_ = nullptr;
};

TEST_F(TitleDataTest, PagesFormatAndWeight) {
  const struct {
    Title title;
    const char* text;
  } cases[] = {
      {{120, 23.5, 31, 450, ""}, "120 S. - 23,50 x 31,00 cm (450 g)"},
      {{0, 23.5, 31, 1250, "Partitur"}, "Partitur - 23,50 x 31,00 cm (1.250 g)"},
      {{120, 0, 31, 450, "Partitur"}, "120 S. - (450 g)"},  // one dimension 0: no format
      {{0, 0, 0, 0, "  "}, ""},
      {{8, 0, 0, 0, ""}, "8 S. - "},
      {{0, 1234.5, 31, 0, ""}, "***,** x 31,00 cm "},  // too wide for "999.99"
  };
  std::vector<Title> titles;
  for (const auto& c : cases) titles.push_back(c.title);
  Open(titles);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    ASSERT_TRUE(area_->Goto(static_cast<plat::table::RecNo>(i + 1)).ok());
    EXPECT_EQ(IDNV_SEIT_FORM_Ersatz("TITEL"), cases[i].text);
    EXPECT_EQ(area_->recno(), i + 1);  // reads only
  }
  EXPECT_EQ(IDNV_SEIT_FORM_Ersatz("NICHTDA"), "");
}

TEST(TitleStringTest, Unquoting) {
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {R"("Die ""Moldau"" von Smetana")", R"(Die "Moldau" von Smetana)"},
      {R"(Er sagte """Ja""")", R"(Er sagte "Ja")"},  // no outer pair: ends stay
      {R"("""Zitat""")", R"("Zitat")"},
      {R"(ohne)", R"(ohne)"},
      {R"(")", ""},
      {R"("")", ""},
      {R"(""""")", R"(")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IDNV_StringConvertierung(c.text), c.result);
  }
}

}  // namespace
}  // namespace juv
