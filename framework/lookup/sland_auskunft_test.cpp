#include "framework/lookup/sland_auskunft.h"

#include <gtest/gtest.h>

#include "framework/lookup/lookup_test_fixture.h"
#include "framework/lookup/splz_auskunft.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"

namespace juv {
namespace {

using plat::gui::kKeyReturn;

DbPreResult SlandAnswer(int choice, std::string first, std::string second = std::string()) {
  return DbPreResult{choice, std::move(first), std::move(second), {}};
}

TEST_F(LookupTest, CountryLookupWithoutTheCallersSlandOpensItsOwn) {
  Open({"STEXTE"});
  Script(SlandAnswer(1, "D  "));
  std::string kfz = "X";
  WhenPickerOpen([](JUV_DBINFO_Dialog* w) { Key(w, kKeyReturn); });
  EXPECT_EQ(SLAND_AUSKUNFT(kfz, std::nullopt, 0, kfz), 3);
  EXPECT_EQ(kfz, "D  ");
  EXPECT_EQ(Tables().Find("SLAND"), nullptr);
  EXPECT_EQ(CurrentAlias(), "STEXTE");
  EXPECT_TRUE(responder_.failures().empty());
}

TEST_F(LookupTest, CountryPreSearchStartsFromTheRecordSlandStandsOn) {
  Open({"SLAND", "STEXTE"});
  ASSERT_TRUE(Tables().Find("SLAND")->Goto(2).ok());
  Script(SlandAnswer(2, "SCHWEI"), [](JuvDbInfoArgs&) { return 0; });
  std::string kfz = "D  ";
  EXPECT_EQ(SLAND_AUSKUNFT(kfz, std::nullopt, 0, kfz), 0);
  EXPECT_EQ(kfz, "D  ");
  ASSERT_EQ(pre_searches_.size(), 1u);
  const JuvDbPreArgs& pre = pre_searches_[0];
  EXPECT_EQ(pre.title, " Suche nach KFZ-Kennzeichen");
  EXPECT_EQ(pre.nRadioAktiv, 1);
  EXPECT_EQ(pre.SortAr.at(0).value1.AsString(), "CH ");       // not the typed "D"
  EXPECT_EQ(pre.SortAr.at(1).value1.AsString(), "SCHWEIZ ");  // eight, upper case
  ASSERT_EQ(pickers_.size(), 1u);
  EXPECT_EQ(pickers_[0].KeyNr, 2);
  EXPECT_EQ(pickers_[0].SKey.AsString(), "SCHWEI  ");
  EXPECT_EQ(pickers_[0].MinKey.AsString(), std::string(20, ' '));
}

TEST_F(LookupTest, CountryDirectCallOpensThePickerAtTheKey) {
  Open({"SLAND"});
  Script(std::nullopt, [](JuvDbInfoArgs&) { return 4; });
  std::string kfz;
  EXPECT_EQ(SLAND_AUSKUNFT(kfz, 1, 2, "FRANK"), 4);
  EXPECT_TRUE(pre_searches_.empty());
  EXPECT_EQ(pickers_.at(0).KeyNr, 2);
  EXPECT_EQ(pickers_.at(0).SKey.AsString(), "FRANK");
  EXPECT_EQ(kfz, "F  ");
  EXPECT_EQ(Recno("SLAND"), 4);
}

// A country deleted by another workstation between showing and choosing is
// no choice: 0, and the variable keeps its value.
TEST_F(LookupTest, CountryDeletedMeanwhileIsNoChoice) {
  Open({"SLAND"});
  const bool hidden = plat::CurrentSettings().deleted_hidden;
  plat::CurrentSettings().deleted_hidden = true;
  Script(std::nullopt, [](JuvDbInfoArgs&) {
    EXPECT_TRUE(JUV_USE("SLAND", "SLAND_W", {}, "SHARED", kData));
    plat::table::WorkArea* other = plat::table::CurrentTableContext().Find("SLAND_W");
    EXPECT_TRUE(other->Goto(4).ok());
    EXPECT_TRUE(*other->LockRecord());
    EXPECT_TRUE(other->Delete().ok());
    EXPECT_TRUE(other->Commit().ok());
    CloseAlias("SLAND_W");
    return 4;
  });
  std::string kfz = "D  ";
  EXPECT_EQ(SLAND_AUSKUNFT(kfz, std::nullopt, 1, "F"), 0);
  EXPECT_EQ(kfz, "D  ");
  plat::CurrentSettings().deleted_hidden = hidden;
}

TEST_F(LookupTest, PostalCodeTakesBothFieldsAtTheArgumentsLengths) {
  Open({"SPLZ"});
  Script(SlandAnswer(2, "BADE"), [](JuvDbInfoArgs&) { return 2; });
  std::string plz = "7653";
  std::string ort = "Bade";  // four characters: the town key is four long
  EXPECT_EQ(SPLZ_AUSKUNFT(plz, ort), 2);
  EXPECT_EQ(pre_searches_.at(0).SortAr.at(0).value1.AsString(), "7653");
  EXPECT_EQ(pre_searches_.at(0).SortAr.at(1).value1.AsString(), "BADE");
  EXPECT_EQ(pickers_.at(0).KeyNr, 2);
  EXPECT_EQ(pickers_.at(0).SKey.AsString(), "BADE");
  EXPECT_EQ(plz, "7653");
  EXPECT_EQ(ort, "Bade");

  std::string long_plz = "76530   ";
  std::string long_ort(20, 'x');
  EXPECT_EQ(SPLZ_AUSKUNFT(long_plz, long_ort), 2);
  EXPECT_EQ(long_plz, "76532   ");
  EXPECT_EQ(long_ort, "Baden-Baden Oos     ");
  EXPECT_EQ(CurrentAlias(), "SPLZ");

  Script(SlandAnswer(0, ""));
  EXPECT_EQ(SPLZ_AUSKUNFT(long_plz, long_ort), 0);
  EXPECT_EQ(long_plz, "76532   ");
}

}  // namespace
}  // namespace juv
