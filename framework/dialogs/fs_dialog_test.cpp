#include "framework/dialogs/fs_dialog.h"

#include <gtest/gtest.h>

#include "framework/base/program_end.h"
#include "framework/base/test_responder.h"
#include "framework/dialogs/window_test_fixture.h"
#include "platform/gui/palette.h"

namespace juv {
namespace {

using plat::gui::Point;
using plat::gui::Size;

TEST(ProgressCellsTest, OneCellPerFullFivePercent) {
  struct Case {
    double done, total;
    int cells;
  };
  const Case cases[] = {
      {0, 50, 0}, {1, 20, 1},  {99, 100, 19},  {100, 100, 20},
      {7, 7, 20}, {4, 100, 0}, {150, 100, 20}, {5, 0, 0},  // no total: 0 %
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
    EXPECT_EQ(ProgressCells(c.done, c.total), c.cells);
  }
}

class FSDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    owner_ = std::make_unique<JUVDialog>(nullptr, nullptr, Point{0, 0}, Size{1000, 700});
    owner_->Create({.size_block = false});
  }
  void TearDown() override {
    owner_.reset();
    WindowTest::TearDown();
  }
  std::unique_ptr<JUVDialog> owner_;
};

TEST_F(FSDialogTest, BarFillsAndNeverEmpties) {
  std::unique_ptr<FSDialog> bar =
      FSDialog::New(owner_.get(), nullptr, owner_.get(), {}, "Lese Konten", "prozent");
  EXPECT_EQ(bar->size(), (Size{155, 35}));
  EXPECT_EQ(bar->position(), (Point{422, 332}));
  EXPECT_EQ(bar->oStatic1->caption().AsString(), "Lese Konten");
  EXPECT_EQ(bar->oStatic2, nullptr);
  ASSERT_EQ(bar->aStaticsGraph.size(), 20u);
  EXPECT_EQ(bar->aStaticsGraph[0]->position(), (Point{16, 5}));
  EXPECT_EQ(bar->aStaticsGraph[19]->position(), (Point{130, 5}));

  struct Step {
    plat::Value update;
    int filled;
  };
  const Step steps[] = {
      {plat::ValueArray{1, 20}, 1},    {plat::ValueArray{99, 100}, 19},
      {plat::ValueArray{10, 100}, 19},  // a smaller share leaves the bar
      {plat::Value("Text"), 19},        // no second line here
      {plat::Value(5.0), 19},          {plat::ValueArray{3, 0}, 19},
      {plat::ValueArray{8, 8}, 20},
  };
  for (const Step& s : steps) {
    bar->Update(s.update);
    EXPECT_EQ(bar->filled_cells(), s.filled);
  }
  EXPECT_EQ(bar->aStaticsGraph[19]->color_bg(), plat::gui::kColorDarkBlue);
}

TEST_F(FSDialogTest, TextLineAndFocusBackToTheOwner) {
  std::unique_ptr<FSDialog> text = FSDialog::New(
      nullptr, owner_.get(), owner_.get(), [](double n) { return static_cast<int>(n * 2); },
      "Sortiere", "TEXT");
  EXPECT_EQ(text->size(), (Size{310, 110}));
  EXPECT_EQ(text->oStatic1->position(), (Point{20, 40}));
  ASSERT_NE(text->oStatic2, nullptr);
  EXPECT_TRUE(text->aStaticsGraph.empty());
  text->Update(std::string("Satz 5"));
  EXPECT_EQ(text->oStatic2->caption().AsString(), "Satz 5");
  text->Update(plat::ValueArray{1, 2});
  EXPECT_EQ(text->oStatic2->caption().AsString(), "Satz 5");
  text->Destroy();
  EXPECT_EQ(plat::gui::AppFocus(), owner_.get());
}

TEST_F(FSDialogTest, UnknownKindIsReportedAndEndsTheProgram) {
  TestResponder answers(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(answers);
  EXPECT_THROW(FSDialog::New(owner_.get(), nullptr, owner_.get(), {}, "x", "BALKEN"), ProgramEnd);
  EXPECT_EQ(answers.MessageLines(),
            (std::vector<std::string>{"FSDialog:new falscher Parameter cTyp - Abbruch!"}));
}

}  // namespace
}  // namespace juv
