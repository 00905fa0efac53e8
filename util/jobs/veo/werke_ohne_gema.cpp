#include "util/jobs/veo/werke_ohne_gema.h"

#include <memory>
#include <string>
#include <utility>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/excel/juv_excel_class2.h"
#include "framework/input/qp_get.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/events.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace gui = plat::gui;
namespace xb = plat::xbase;

std::string WerkeOhneGemaPic(long n) {
  return xb::AllTrim(xb::Transform(plat::Value(static_cast<double>(n)), "@E 999,999"));
}

// The export table of one run; the window's tables are the form's.
class WerkeExport : public BatchJob {
 public:
  WerkeExport(JobSpec description, Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog& form)
      : BatchJob(std::move(description)), form_(form) {}

  void Verarbeitung() override {
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    plat::table::WorkArea& werk = Area("SMAT01");
    plat::table::WorkArea& gm = Area("SMATGM");
    plat::table::WorkArea& tarce2 = Area("TARCE2");
    std::vector<long>& counter = form_.aCounter;
    (void)tables.Select("SMAT01");
    if (!werk.SetOrder(1).ok() || !werk.GoTop().ok()) return;
    while (!werk.eof()) {
      ++counter[0];
      if (counter[0] % 100 == 0) {
        if (form_.MeldeZeile != nullptr) {
          form_.MeldeZeile->SetCaption(WerkeOhneGemaPic(counter[0]) + "/" +
                                       WerkeOhneGemaPic(counter[2]));
        }
        (void)Area("EXCELDAT").Commit();
      }
      const std::string werknr = veo::Text(werk, "WERKNR");
      (void)LESEN("SMATGM", 1, plat::Value(werknr));
      const bool gema = !gm.eof() && veo::Text(gm, "WERKNR") == werknr;
      if (!gema &&
          !LESEN("CWRWRK", 1, plat::Value(xb::PadR(veo::Text(werk, "VERLAG") + werknr, 14)))) {
        (void)LESEN("TARCE2", 2, plat::Value(werknr));
        if (tarce2.eof() || veo::Text(tarce2, "WERKNR") != werknr) {
          (void)tarce2.GoBottom();
          (void)tarce2.Skip();
        }
        ++counter[2];
        ExcelRow({plat::Value(werknr), plat::Value(veo::Text(werk, "VERLAG")),
                  plat::Value(veo::Text(werk, "KOMPONIST")), plat::Value(veo::Text(werk, "TITEL1")),
                  plat::Value(veo::Text(werk, "TITEL2")),
                  plat::Value(veo::Text(tarce2, "KATALOGNR")),
                  plat::Value(veo::Text(tarce2, "TRACK_NR"))});
      }
      (void)tables.Select("SMAT01");
      if (!werk.SetOrder(1).ok() || !werk.Skip().ok()) break;
    }
  }

 private:
  Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog& form_;
};

}  // namespace

Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog::Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog(
    gui::Object* parent, std::optional<gui::Point> position, gui::Size size)
    : JUVGetDialog(parent, nullptr, position, size, {}, true) {
  SetWin_Y_Size_Auto = true;
}

void Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog::Def_Eingabe() {
  cargo.clear();
  MaskRow row;
  row.value = plat::Value(xb::PadR(PublicVars().Tonvera, 50));
  row.x = 100;
  row.y = yStartPos;
  row.length = 50;
  row.picture = std::string();
  row.label = std::string("Tonvera:");
  row.label_width = 90;
  row.enabled = true;
  row.action = [this] { return Check_Input(1); };
  row.fixed_pitch = false;
  row.tip = std::string();
  cargo.push_back(std::move(row));
}

void Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog::Def_Buttons() {
  const auto button = [this](int x, const char* caption, bool tab_stop,
                             std::function<void()> action) {
    auto* b = new JUVPushButton(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(17)},
                                {SizeBlock(100), SizeBlock(17)});
    b->tab_stop = tab_stop;
    b->SetCaption(std::string(caption));
    b->SetSlot(gui::Slot::kActivate,
               [action](const plat::Value&, const plat::Value&, gui::Object*) {
                 action();
                 return plat::Value();
               });
    b->Create();
    b->Show();
    JUV_PushButtons.push_back(b);
  };
  const int start = nFensterBreite / 2 - 100 - 10;
  button(start, "~Start", false, [this] { Verarbeitung(); });
  button(start + 100 + 20, "~Abbruch", true,
         [this] { gui::PostAppEvent(gui::kEventClose, {}, {}, this); });
}

bool Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog::Check_Input(int) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
  return true;
}

void Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog::Verarbeitung() {
  JobSpec description;
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = cZielDateiName;
  description.report.fields = {{"WERKNR", "C", 7, 0},     {"VERLAG", "C", 3, 0},
                               {"KOMPONIST", "C", 50, 0}, {"TITEL1", "C", 50, 0},
                               {"TITEL2", "C", 50, 0},    {"KATALOGNR", "C", 15, 0},
                               {"TRACK_NR", "C", 3, 0}};
  description.report.replace_row1 = {"WerkNr", "Verlag", "Komponist", "Titel1", "Titel2"};
  {
    WerkeExport run(description, *this);
    run.Protokoll("CREATE");
    aReplace_Row1 = run.aReplace_Row1;
    run.Verarbeitung();
    run.Protokoll("CLOSE");
    if (run.report_failed()) {
      NoteJobOutcome(JobOutcome::kFailed);
      return;
    }
  }
  NoteJobOutcome(JobOutcome::kDoneReal);
  const int key = MELDUNG(
      {.lines = {"Ende der Verarbeitung",
                 "gelesen: " +
                     xb::Transform(plat::Value(static_cast<double>(aCounter[0])), "@E 999,999"),
                 "geschrieben: " +
                     xb::Transform(plat::Value(static_cast<double>(aCounter[2])), "@E 999,999"),
                 "Ausgabe: " + plat::os::ShownPath(cZielDateiName), "Mit Excel öffnen?"},
       .buttons = {{13, "~Ja"}, {27, "~Nein"}},
       .picture = kPictureQuestion});
  if (key != 13) return;
  JUV_Excel_Class2 excel;
  plat::ValueArray headings;
  for (const std::string& heading : aReplace_Row1) headings.emplace_back(heading);
  (void)excel.Open_DBF_mit_Excel(xb::AllTrim(cZielDateiName), plat::Value(headings));
}

Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog* MakeWerkeOhneGemaForm() {
  const PublicVariables& pv = PublicVars();
  const gui::Size size{static_cast<int>(pv.SizeFaktor * 480), static_cast<int>(pv.SizeFaktor * 95)};
  JUVDialog* main = MainWindowObject();
  auto* form = new Export_Werke_Ohne_GEMA_DBW_CWR_JUVGetDialog(
      main != nullptr ? static_cast<gui::Object*>(main->drawing_area()) : nullptr, std::nullopt,
      size);
  form->SetIcon(main != nullptr ? main->icon() : 1);
  form->SetTitle(std::string(" VEO Export Werke ohne GEMA-DBW/CWR-Daten"));
  form->Create({.size_block = true});
  form->Hide();
  form->Def_Eingabe();
  JUV_MASKE(form, &form->cargo);
  form->Def_Buttons();
  form->InitShortCuts(form);
  gui::Object* area = form->drawing_area();
  JUV_FRAME_DRAW(area, 3, 15, form->nFensterBreite - 11, form->yStartPos + 19, 1);
  JUV_FRAME_DRAW(area, 3, 15, form->nFensterBreite - 11, 36, 1);
  form->SetModalState(gui::kApplicationModal);
  form->Show();
  form->GetInit(1, false);
  if (auto* field = dynamic_cast<QpGet*>(form->cargo.front().control)) field->JUV_ForceFokus();
  return form;
}

}  // namespace juv
