#include <gtest/gtest.h>

#include "framework/base/program_end.h"
#include "framework/print/druck_standard.h"
#include "framework/util/file_test_fixture.h"
#include "platform/os/file_ops.h"

namespace juv {
namespace {

std::string Padded(std::string name) {
  name.resize(255, '\0');
  return name;
}

plat::os::LocalTime At(int day, int hour, int minute) {
  return {.date = plat::Date::FromYmd(2026, 12, day), .hour = hour, .minute = minute};
}

class FormCopyTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    Put("F/FRM/Rechnung.LST", "form v2");
    ASSERT_TRUE(plat::os::SetFileTime(R"(F:\FRM\Rechnung.LST)", At(16, 10, 0)).ok());
  }
  void PutCopy(const plat::os::LocalTime& when) {
    Put("F/FRM/Rechnung_KOPIE.LST", "copy v1");
    ASSERT_TRUE(plat::os::SetFileTime(R"(F:\FRM\Rechnung_KOPIE.LST)", when).ok());
  }
  DruckStandard job_;
};

TEST_F(FormCopyTest, CopyIsMadeWhenMissing) {
  const std::pair<const char*, const char*> calls[] = {
      {R"(F:\FRM)", "Rechnung"}, {R"(F:\FRM\)", " Rechnung.LST "}, {R"( F:\FRM\ )", "Rechnung.lst"}};
  for (const auto& [folder, name] : calls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(job_.Get_Kopie_Formular(folder, name, ".LST"), Padded("Rechnung_KOPIE"));
    EXPECT_EQ(Get("F/FRM/Rechnung_KOPIE.LST"), "form v2");
    ASSERT_TRUE(plat::os::FileDelete(R"(F:\FRM\Rechnung_KOPIE.LST)").ok());
  }
  EXPECT_EQ(GET_NON_CLASS_KOPIE_FORMULAR(R"(F:\FRM)", "Rechnung", ".lst"),
            Padded("Rechnung_KOPIE"));
  EXPECT_TRUE(Exists("F/FRM/Rechnung_KOPIE.lst") || Exists("F/FRM/Rechnung_KOPIE.LST"));
}

TEST_F(FormCopyTest, CopyIsRefreshedOnlyWhenTheFormIsNewer) {
  struct Case {
    const char* name;
    plat::os::LocalTime copy_time;
    bool refreshed;
  };
  const Case cases[] = {
      {"copy from yesterday", At(15, 18, 0), true},
      {"copy of the same day, earlier", At(16, 9, 59), true},
      {"copy of the same minute", At(16, 10, 0), false},
      {"copy of the same day, later", At(16, 10, 1), false},
      {"copy from tomorrow, earlier hour", At(17, 8, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutCopy(c.copy_time);
    EXPECT_EQ(job_.Get_Kopie_Formular(R"(F:\FRM)", "Rechnung", ".LST"), Padded("Rechnung_KOPIE"));
    EXPECT_EQ(Get("F/FRM/Rechnung_KOPIE.LST"), c.refreshed ? "form v2" : "copy v1");
  }
}

TEST_F(FormCopyTest, NamesOfCopiesComeBackWithoutFileAccess) {
  struct Case {
    const char* name;
    bool class_free;
    std::string expected;
  };
  const Case cases[] = {
      {"Rechnung_KOPIE", false, Padded("Rechnung_KOPIE")},
      {"Rechnung_Kopie.LST", false, Padded("Rechnung_Kopie")},
      {"Rechnung_KOPIE", true, "Rechnung_KOPIE"},
      {" Rechnung_KOPIE.LST ", true, "Rechnung_KOPIE.LST"},
      {"Rechnung_kopie", true, Padded("Rechnung_kopie")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = c.class_free
                                ? GET_NON_CLASS_KOPIE_FORMULAR(R"(X:\NIRGENDS)", c.name, ".LST")
                                : job_.Get_Kopie_Formular(R"(X:\NIRGENDS)", c.name, ".LST");
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(FormCopyTest, FailuresEndTheProgram) {
  struct Case {
    const char* name;
    const char* form;
    plat::Value extension;
    std::string message;
  };
  const Case cases[] = {
      {"card form", "Karte", ".CRD",
       "Get_Kopie_Formular / List&Label-Extension ungültig/Formular: Karte Abbruch!!!"},
      {"number", "Karte", 3,
       "Get_Kopie_Formular / List&Label-Extension ungültig/Formular: Karte Abbruch!!!"},
      {"missing form", "Fehlt", ".LBL",
       R"(Originalformular (für Kopie) nicht vorhanden: F:\FRM\Fehlt.LBL Abbruch!!!)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool class_free : {false, true}) {
      const size_t before = responder_.MessageLines().size();
      EXPECT_THROW(class_free ? GET_NON_CLASS_KOPIE_FORMULAR(R"(F:\FRM)", c.form, c.extension)
                              : job_.Get_Kopie_Formular(R"(F:\FRM)", c.form, c.extension),
                   ProgramEnd);
      ASSERT_EQ(responder_.MessageLines().size(), before + 1);
      EXPECT_EQ(responder_.MessageLines().back(), c.message);
    }
  }
}

}  // namespace
}  // namespace juv
