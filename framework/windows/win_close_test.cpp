#include "framework/windows/win_close.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "framework/input/juv_get_dialog.h"
#include "platform/gui/events.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

using plat::gui::kFrameMinimized;
using plat::gui::kFrameNormal;

// A form that counts its saves and its last hook.
class CountingForm : public JUVGetDialog {
 public:
  CountingForm() : JUVGetDialog(nullptr, nullptr, std::nullopt, plat::gui::Size{300, 200}) {}
  void before_JUV_Close() override { ++hooks; }
  int saves = 0;
  int hooks = 0;
};

class WinCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    const std::filesystem::path dbf = sandbox_.root() / "TEST.DBF";
    ASSERT_TRUE(
        plat::table::WorkArea::Create(dbf, {{"NAME", 'C', 10}}, plat::table::TableEngine::kDbfNtx)
            .ok());
    dbf_ = dbf;
  }

  void OpenTable() {
    ASSERT_TRUE(plat::table::CurrentTableContext()
                    .Use({.path = dbf_, .alias = "TEST", .indexes = {}})
                    .ok());
  }
  bool TableOpen() { return plat::table::CurrentTableContext().Find("TEST") != nullptr; }

  // A registered form in row `name`, with the table of its row open.
  CountingForm* OpenForm(const std::string& name) {
    forms_.push_back(std::make_unique<CountingForm>());
    CountingForm* form = forms_.back().get();
    form->SetTitle(" " + name);
    form->Create({.size_block = false});
    EXPECT_TRUE(RegisterWindow(name, {{"TEST ALIAS TEST", "SHARED"}}).ok());
    EXPECT_TRUE(SetWindowObject(name, static_cast<plat::gui::Dialog*>(form)));
    return form;
  }

  plat::os::testing::HostSandbox sandbox_{"fw_windows_close"};
  std::filesystem::path dbf_;
  MainWindowConfigScope config_;
  PublicVarsScope publics_;
  WindowRegistryScope registry_;
  plat::table::ContextScope tables_;
  TestResponder responder_;
  ResponderScope responder_scope_{responder_};
  std::vector<std::unique_ptr<CountingForm>> forms_;
};

TEST_F(WinCloseTest, SaveQuestionHookTablesAndWindow) {
  struct Case {
    const char* edit_mode;
    bool with_save = true;
    std::optional<bool> changed{};  // Check_Is_Changed's answer; none: no such member
    std::optional<int> answer{};    // scripted answer; none: no question expected
    bool skip = false;
    bool save_ok = true;
    bool program_end = false;
    int saves = 0;
    bool closed = true;
  };
  const Case cases[] = {
      {.edit_mode = "WRITE1", .answer = kKeyReturn, .saves = 1},
      {.edit_mode = "WRITE1", .answer = kKeyEsc},
      {.edit_mode = "WRITE", .answer = kKeyNone},  // closed without a button
      {.edit_mode = "READ"},
      {.edit_mode = "WRIT"},
      {.edit_mode = "WRITE", .with_save = false},
      {.edit_mode = "WRITE", .changed = false},
      {.edit_mode = "WRITE", .changed = true, .answer = kKeyReturn, .saves = 1},
      {.edit_mode = "WRITE", .skip = true},
      {.edit_mode = "WRITE", .answer = kKeyReturn, .save_ok = false, .saves = 1, .closed = false},
      {.edit_mode = "WRITE",
       .answer = kKeyReturn,
       .save_ok = false,
       .program_end = true,
       .saves = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit_mode) + (c.skip ? " skip" : "") +
                 (c.changed ? (*c.changed ? " changed" : " unchanged") : ""));
    OpenTable();
    CountingForm* form = OpenForm("Win_Test");
    form->EditMode = c.edit_mode;
    if (c.with_save) {
      form->Dlg_Save = [form, ok = c.save_ok] {
        ++form->saves;
        return ok;
      };
    }
    if (c.changed) form->Check_Is_Changed = [v = *c.changed] { return v; };
    const size_t shown_before = responder_.shown().size();
    if (c.answer) responder_.AnswerKey(*c.answer);

    const bool result = JUV_WIN_CLOSE(1, "Win_Test", c.skip, c.program_end);

    const std::vector<TestResponder::Shown> shown = responder_.shown();
    ASSERT_EQ(shown.size() - shown_before, c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(shown.back().lines, (std::vector<std::string>{"Änderungen speichern? "}));
      EXPECT_EQ(shown.back().title, " Win_Test");
      EXPECT_EQ(shown.back().picture, kPictureQuestion);
      EXPECT_EQ(shown.back().buttons,
                (std::vector<MessageButton>{{kKeyReturn, "~Ja"}, {kKeyEsc, "~Nein"}}));
    }
    EXPECT_EQ(result, c.closed);
    EXPECT_EQ(form->saves, c.saves);
    EXPECT_EQ(form->hooks, c.closed ? 1 : 0);
    EXPECT_EQ(TableOpen(), !c.closed);
    EXPECT_EQ(form->created(), !c.closed);
    EXPECT_EQ(FindWindow("Win_Test")->window == nullptr, c.closed);
    if (!c.closed) {
      // What the failed save left: close without the question.
      EXPECT_TRUE(JUV_WIN_CLOSE(1, "win_test", true));  // one name regardless of case
      EXPECT_FALSE(TableOpen());
      EXPECT_EQ(FindWindow("Win_Test")->window, nullptr);
    }
    EXPECT_EQ(responder_.pending(), 0u);
  }
}

// While the save question waits, the program goes on reading events: a
// second close request of the same window (the close box clicked twice) is
// handled inside the box's own wait.
class ReenteringResponder : public TestResponder {
 public:
  int Meldung(const MeldungArgs& args) override {
    if (reenter) {
      reenter = false;
      inner_results.push_back(JUV_WIN_CLOSE(1, "Win_Test"));
    }
    return TestResponder::Meldung(args);
  }
  bool reenter = true;
  std::vector<bool> inner_results;
};

TEST_F(WinCloseTest, SecondCloseDuringTheSaveQuestionChangesNothing) {
  for (const int answer : {kKeyReturn, kKeyEsc}) {
    SCOPED_TRACE(answer);
    OpenTable();
    CountingForm* form = OpenForm("Win_Test");
    form->EditMode = "WRITE";
    form->Dlg_Save = [form] {
      ++form->saves;
      // A destroyed form has no fields left to read its record from.
      EXPECT_TRUE(form->created());
      return true;
    };
    ReenteringResponder inner;
    inner.AnswerKey(answer);
    inner.AnswerKey(answer);  // the second question, if one came
    {
      const ResponderScope scope(inner);
      EXPECT_TRUE(JUV_WIN_CLOSE(1, "Win_Test"));
    }
    EXPECT_EQ(inner.inner_results, std::vector<bool>{false});
    EXPECT_EQ(inner.shown().size(), 1u);  // one question
    EXPECT_EQ(form->saves, answer == kKeyReturn ? 1 : 0);
    EXPECT_EQ(form->hooks, 1);
    EXPECT_FALSE(TableOpen());
    EXPECT_FALSE(form->created());
    EXPECT_EQ(FindWindow("Win_Test")->window, nullptr);
  }
}

TEST_F(WinCloseTest, RowWithoutWindowClosesOnlyItsTables) {
  OpenTable();
  ASSERT_TRUE(RegisterWindow("Batch", {{"TEST ALIAS TEST", "SHARED"}}).ok());
  EXPECT_TRUE(JUV_WIN_CLOSE(1, "Batch"));
  EXPECT_FALSE(TableOpen());
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(WinCloseTest, MinimisedFormIsRestoredBeforeTheQuestion) {
  CountingForm* form = OpenForm("Win_Test");
  form->Show();
  form->EditMode = "WRITE";
  form->Dlg_Save = [] { return true; };
  form->SetFrameState(kFrameMinimized);
  int state_when_asked = 0;
  form->Check_Is_Changed = [&] {
    state_when_asked = form->frame_state();
    return false;
  };
  EXPECT_TRUE(JUV_WIN_CLOSE(1, "Win_Test"));
  EXPECT_EQ(state_when_asked, kFrameNormal);
}

TEST_F(WinCloseTest, ClosingTheLastVisibleWindowRestoresTheFirstEnabledOne) {
  CountingForm* first = OpenForm("Eins");
  CountingForm* second = OpenForm("Zwei");
  OpenForm("Drei");
  for (CountingForm* f : {first, second}) {
    f->Show();
    f->SetFrameState(kFrameMinimized);
  }
  ASSERT_EQ(first->frame_state(), kFrameMinimized);
  EXPECT_TRUE(JUV_WIN_CLOSE(3, "Drei"));
  EXPECT_EQ(first->frame_state(), kFrameNormal);
  EXPECT_EQ(second->frame_state(), kFrameMinimized);

  // Disabled windows are never restored.
  first->SetFrameState(kFrameMinimized);
  first->Disable();
  second->Disable();
  CountingForm* third = OpenForm("Vier");
  EXPECT_TRUE(JUV_WIN_CLOSE(4, "Vier"));
  EXPECT_FALSE(third->created());
  EXPECT_EQ(first->frame_state(), kFrameMinimized);
  EXPECT_EQ(second->frame_state(), kFrameMinimized);
}

}  // namespace
}  // namespace juv
