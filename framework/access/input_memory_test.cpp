#include "framework/access/input_memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/access_test_fixture.h"
#include "platform/os/file_ops.h"

namespace juv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kFile[] = "C/Tonvera/InputSafe/JUV_NTX_to_CDX.ini";

plat::Date Ymd(int y, int m, int d) { return plat::Date::FromYmd(y, m, d); }

class InputMemoryTest : public AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    path_ = InputMemoryFilePath("JUV_NTX_to_CDX");
  }
  std::string path_;
};

TEST_F(InputMemoryTest, SavedInputsComeBackIntoTheirFields) {
  const plat::ValueArray saved = {"ABC       ",  12.5,
                                  true,          Ymd(2024, 3, 5),
                                  plat::Date(),  "Zeile 1\r\nZeile 2",
                                  98765432109.5, plat::ValueArray{1}};
  const plat::ValueArray extras = {7, "X"};
  CARGOSPEICHERN(saved, path_, &extras);  // the InputSafe folder is made on the way

  EXPECT_EQ(path_, R"(C:\Tonvera\InputSafe\JUV_NTX_to_CDX.ini)");
  EXPECT_EQ(ReadHost(kFile),
            "cargo0001(C)=ABC       \r\n"
            "cargo0002(N)=12.5000\r\n"
            "cargo0003(L)=TRUE\r\n"
            "cargo0004(D)=20240305\r\n"
            "cargo0005(D)=        \r\n"
            "cargo0006(C)=Zeile 1<JUV_Inputsafe_Zeilenumbruch>Zeile 2\r\n"
            "cargo0007(N)=98765432109.5000\r\n"
            "cargo0008\r\n"
            "zusaz0001(N)=7.0000\r\n"
            "zusaz0002(C)=X");

  plat::ValueArray fields = {
      "", 0, false, plat::Date(), Ymd(2000, 1, 1), "", 0, plat::ValueArray{}};
  std::vector<size_t> shown_again;
  const plat::ValueArray back =
      CARGOLESEN(fields, path_, [&](size_t row) { shown_again.push_back(row); });
  for (size_t i = 0; i + 1 < saved.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(fields[i].ExactlyEquals(saved[i]));
  }
  EXPECT_TRUE(fields[7].IsArray());
  EXPECT_THAT(shown_again, ElementsAre(0, 1, 2, 3, 4, 5, 6));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].AsNumber(), 7);
  EXPECT_EQ(back[1].AsString(), "X");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InputMemoryTest, LinesThatNoLongerFitAreSkipped) {
  WriteHost(kFile,
            "cargo0009(N)=1\r\n"         // no such row
            "cargo0000(N)=1\r\n"         // no such row either
            "cargo0002(D)=20240305\r\n"  // row 2 now holds a number
            "cargo0002(N)=1,5\r\n"       // no comma conversion: 1
            "cargo0003(L)=true\r\n"      // only TRUE is true
            "cargo0001(C)= x \r\n"       // blanks kept
            "Kommentar\r\n"
            "zusaz0001(X)=1\r\n"
            "zusaz0007(D)=20241231");
  plat::ValueArray fields = {"abc", 9, true, "unberührt", 4};
  const plat::ValueArray extras = CARGOLESEN(fields, path_);
  EXPECT_EQ(fields[0].AsString(), " x ");
  EXPECT_EQ(fields[1].AsNumber(), 1);
  EXPECT_FALSE(fields[2].AsLogical());
  EXPECT_EQ(fields[3].AsString(), "unberührt");
  EXPECT_EQ(fields[4].AsNumber(), 4);
  ASSERT_EQ(extras.size(), 1u);
  EXPECT_EQ(extras[0].AsDate(), Ymd(2024, 12, 31));
}

TEST_F(InputMemoryTest, WithoutFileTheFormKeepsItsDefaults) {
  plat::ValueArray fields = {"Vorgabe"};
  EXPECT_THAT(CARGOLESEN(fields, path_), IsEmpty());
  EXPECT_EQ(fields[0].AsString(), "Vorgabe");
}

TEST_F(InputMemoryTest, AFileThatCannotBeReplacedStaysWithAWarning) {
  WriteHost(kFile, "cargo0001(C)=alt");
  plat::os::FailNthWriteForTest(1);
  CARGOSPEICHERN({"neu"}, path_);
  plat::os::FailNthWriteForTest(0);
  EXPECT_EQ(ReadHost(kFile), "cargo0001(C)=alt");
  const auto shown = responder_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].picture, 2027);
  EXPECT_THAT(shown[0].lines,
              ElementsAre("Datei konnte nicht ersetzt werden:", path_,
                          "Eingaben werden nicht für nächsten Aufruf gespeichert!"));
}

}  // namespace
}  // namespace juv
