#pragma once
// Test fixture of the manual table editor: the table tools' drives, an
// editor state driven headless, recorded tones and replaced windows
// (memo, choice list, clipboard, key look-up).

#include <filesystem>
#include <string>
#include <vector>

#include "framework/util/sound.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"
#include "util/tabletools/dbmanu_operation.h"
#include "util/tabletools/dbmanu_seams.h"
#include "util/tabletools/dbmanu_state.h"
#include "util/tabletools/tabletools_test_fixture.h"

namespace juv::dbmanu {

inline constexpr const char* kDaten = R"(F:\ALLGEM\DATEN\)";

class DbManuTest : public TableToolsTest {
 protected:
  void SetUp() override {
    TableToolsTest::SetUp();
    std::filesystem::create_directories(root_ / "F" / "ALLGEM" / "INITS");
    old_player_ = SetTonePlayer([this](const Tone& tone) { tones_.push_back(tone); });
    old_seams_ = SetDbManuSeams(
        {.memo_show =
             [this](const MemoShowArgs& args) {
               memo_titles_.push_back(args.title.value_or(""));
               return memo_answer_.value_or(args.cMemo);
             },
         .clipboard = [this](std::string_view text) { clipboard_ = std::string(text); },
         .esc_pressed = [this] { return esc_; }});
    plat::CurrentSettings().deleted_hidden = true;
  }

  void TearDown() override {
    Close_Dateien(s_);
    SetDbManuSeams(std::move(old_seams_));
    SetTonePlayer(old_player_);
    TableToolsTest::TearDown();
  }

  static std::string Path(const std::string& file) { return kDaten + file; }

  // The example table AUFSTA: NR, NAME, BETRAG, DATUM, NOTIZ; `records` rows.
  void MakeAufsta(int records, const std::vector<int>& ntx = {1, 3}) {
    std::vector<std::vector<plat::Value>> rows;
    for (int i = 1; i <= records; ++i) {
      char nr[16];
      std::snprintf(nr, sizeof nr, "%04d", i);
      rows.push_back(
          {plat::Value(nr), plat::Value("name " + std::to_string(i)), plat::Value(i * 1.5)});
    }
    MakeTable(Path("AUFSTA.DBF"),
              {{"NR", 'C', 4, 0},
               {"NAME", 'C', 20, 0},
               {"BETRAG", 'N', 10, 2},
               {"DATUM", 'D', 8, 0},
               {"NOTIZ", 'M', 10, 0}},
              rows);
    for (int k : ntx) {
      MakeNtx(Path("AUFSTA.DBF"), Path("AUFSTAK" + std::to_string(k) + ".NTX"),
              k == 1 ? "NR" : "UPPER(NAME)");
    }
  }

  // Puts `path` into the path field and opens it.
  void OpenEditor(const std::string& path, const std::string& mode = "SHARED") {
    s_.cPfad = plat::xbase::PadR(path, kPathLength);
    Datei_Operation(s_, mode);
  }

  std::vector<std::string> Lines() const { return responder_.MessageLines(); }

  int Warnings() const {
    int n = 0;
    for (const Tone& tone : tones_) n += tone.frequency == 400;
    return n;
  }

  DbManuState s_;
  std::vector<Tone> tones_;
  std::vector<std::string> memo_titles_;
  std::optional<std::string> memo_answer_;
  std::string clipboard_;
  bool esc_ = false;

 private:
  TonePlayer old_player_;
  DbManuSeams old_seams_;
};

}  // namespace juv::dbmanu
