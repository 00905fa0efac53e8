#include "framework/lookup/juv_dbinfo.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/access/parameter_files.h"
#include "framework/access/server_connect.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/modal_context.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/dialogs/window_list.h"
#include "framework/lookup/picker_tables.h"
#include "framework/windows/window_helpers.h"
#include "platform/base/thread_settings.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/runtime.h"
#include "platform/gui/static_control.h"
#include "platform/table/table_context.h"
#include "platform/text/case_1252.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

constexpr int kMinColumnWidth = 28;
constexpr int kFixedExtra = 5;
constexpr int kMarkerLength = 5;  // "[EOF]", "[BOF]"
constexpr int kGridBottom = 40;
constexpr int kLineHeight = 16;
constexpr int kWindowExtra = 35;
constexpr int kEdgeDistance = 10;
constexpr int kButtonY = 10;
constexpr int kButtonHeight = 20;
constexpr int kCellBuffer = 70;
constexpr int kPickerIcon = 2;
// The designed height leaves 19 pixels for the title bar; our frame takes
// kNominalFrame's, so the window grows by the difference to keep the
// headings inside. The position still follows the designed height.
constexpr int kTitleBarAllowance = plat::gui::kNominalFrame.height - (kWindowExtra - kLineHeight);
constexpr char kTitlePrefix[] = " Datenbankauskunft 3.06 [";

// Pictures of the button row (the large ones are 1000 higher).
constexpr int kPictureTop = plat::gui::kPictureFirst;
constexpr int kPicturePageUp = plat::gui::kPicturePageBack;
constexpr int kPictureLineUp = plat::gui::kPictureArrowLeft;
constexpr int kPictureLineDown = plat::gui::kPictureArrowRight;
constexpr int kPicturePageDown = plat::gui::kPicturePageForward;
constexpr int kPictureBottom = plat::gui::kPictureLast;
constexpr int kPictureExcel = plat::gui::kPictureSpreadsheet;

bool IsPickerKey(int key) {
  using namespace plat::gui;
  for (int k :
       {kKeyUp, kKeyDown, kKeyPageUp, kKeyPageDown, kKeyAlt + kKeyPageUp, kKeyCtrl + kKeyPageUp,
        kKeyAlt + kKeyPageDown, kKeyCtrl + kKeyPageDown, kKeyHome, kKeyCtrl + kKeyHome, kKeyEnd,
        kKeyCtrl + kKeyEnd, kKeyReturn, kKeyCtrlReturn}) {
    if (key == k) return true;
  }
  return false;
}

bool IsBold(const PickerColumn& column) {
  return column.options && plat::text::Upper1252(*column.options).find("FETT") != std::string::npos;
}

std::string RecordCount(std::string_view alias) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr) return "0";
  plat::Result<uint32_t> count = area->RecordCount();
  return std::to_string(count.ok() ? *count : 0);
}

// Gives the picker's tables and sessions back however the call ends.
class PickerTables {
 public:
  explicit PickerTables(SessionSet sessions) : sessions_(std::move(sessions)) {}
  ~PickerTables() { AUSKUNFT_SCHLIESSEN(opened_, sessions_); }
  PickerTables(const PickerTables&) = delete;
  PickerTables& operator=(const PickerTables&) = delete;
  std::vector<std::string>& opened() { return opened_; }

 private:
  SessionSet sessions_;
  std::vector<std::string> opened_;
};

int RunPicker(JuvDbInfoArgs& args) {
  ModalWindowContext context;
  plat::CurrentSettings().soft_seek = true;
  PickerTables tables(Connect_To_Server());

  std::vector<std::string> related;
  for (const PickerRelation& row : args.QDatAr) related.push_back(row.alias);
  std::optional<std::vector<std::string>> opened = AUSKUNFT_OEFFNEN(args.Datei, related);
  if (!opened) return 0;
  tables.opened() = *opened;

  std::string filter_title;
  if (args.area_filter) {
    if (plat::table::WorkArea* area =
            plat::table::CurrentTableContext().Find(args.area_filter->alias)) {
      area->SetFilter(args.area_filter->filter);
    }
    if (args.area_filter->title) filter_title = " " + *args.area_filter->title;
  }

  plat::Result<std::unique_ptr<PickerPage>> made = PickerPage::Make(args);
  if (!made.ok()) {
    // A caller's row the evaluator refuses: the programmer's error, named.
    MELDUNG({.lines = {"JUV_DBINFO(): Ausdruck nicht auswertbar:", made.status().message(),
                       "Bitte Service informieren!"},
             .picture = kPictureError});
    return 0;
  }
  PickerPage& page = **made;
  if (page.RangeEmpty()) {
    MELDUNG({.lines = {"Keine Daten gefunden!"}, .title = "", .picture = kPictureWarning});
    return 0;
  }
  page.busy_light = [](bool busy) {
    if (busy) {
      Ampel("ROT", "DB-Info...");
    } else {
      Ampel("GRÜN");
    }
  };

  const Size design = PickerDesignSize(page.args().aFelder, page.nZeilen());
  const double factor = PublicVars().SizeFaktor;
  const Size size{static_cast<int>(design.width * factor),
                  static_cast<int>(design.height * factor)};
  // The columns fill the drawing area; the frame comes on top of them.
  const Size outer{size.width + plat::gui::kNominalFrame.width,
                   size.height + SizeBlock(kTitleBarAllowance)};
  JUVDialog* main = MainWindowObject();
  if (args.position == Point{0, 0}) {
    const Point main_position = main != nullptr ? main->position() : Point{0, 0};
    const Size main_size = main != nullptr ? main->size() : plat::gui::DesktopSize();
    args.position = PickerPosition(main_position, main_size, outer);
  }
  Object* caller = args.oCallWindow != nullptr
                       ? args.oCallWindow
                       : (main != nullptr ? static_cast<Object*>(main->drawing_area()) : nullptr);

  std::optional<DisabledApplication> disabled(std::in_place);
  JUV_DBINFO_Dialog window(caller, args.position, outer, page);
  window.SetIcon(kPickerIcon);
  window.SetButtons(false, false);
  window.SetBorder(plat::gui::kBorderNormal);
  window.SetTaskList(true);
  window.SetTitle(PickerTitle(page.args(), filter_title));
  window.SetSlot(plat::gui::Slot::kClose,
                 [](const plat::Value&, const plat::Value&, Object*) { return plat::Value(); });
  window.Create({.size_block = false});
  (void)window.drawing_area()->SetFontCompoundName(PublicVars().JUVFont);
  int result = 0;
  if (!page.Start()) {
    const std::string title =
        args.cKopfzeile.empty() ? " JUV_DBINFO_Dialog - Meldung" : args.cKopfzeile;
    MELDUNG({.lines = {"Keine Daten gefunden!"}, .title = title, .picture = kPictureWarning});
  } else {
    window.Def_Maske();
    window.InitShortCuts(&window);
    window.SetModalState(plat::gui::kApplicationModal);
    window.Show();
    window.ToFront();
    plat::gui::SetAppFocus(window.oPb_Focus);
    while (page.nRecNoReturn() == 0) {
      const plat::gui::Event event = plat::gui::AppEvent();
      const int key = static_cast<int>(event.mp1.AsNumber());
      if (event.code == plat::gui::kEventKeyboard && IsPickerKey(key)) {
        window.Keyboard(key);
      } else if (event.code == plat::gui::kEventWheel) {
        // The cell under the wheel never sees it.
        window.Wheel(plat::gui::WheelDistance(event));
      } else {
        plat::gui::Dispatch(event);
      }
      if (event.code == plat::gui::kEventClose && event.target == &window) break;
    }
    result = page.nRecNoReturn();
    window.SetModalState(plat::gui::kModeless);
  }
  disabled.reset();
  if (main != nullptr) main->ToFront();
  window.Destroy();
  if (caller != nullptr) plat::gui::SetAppFocus(caller);
  return result;
}

}  // namespace

int PickerColumnWidth(const PickerColumn& column) {
  const PublicVariables& publics = PublicVars();
  const double width = column.picture ? publics.FixFontPoints * column.length + kFixedExtra
                                      : publics.StdFontPoints * column.length;
  return std::max(static_cast<int>(width), kMinColumnWidth);
}

std::vector<int> PickerColumnWidths(const std::vector<PickerColumn>& columns) {
  std::vector<int> widths;
  for (const PickerColumn& column : columns) widths.push_back(PickerColumnWidth(column));
  if (!widths.empty()) {
    const int marker = static_cast<int>(PublicVars().FixFontPoints * kMarkerLength + kFixedExtra);
    widths[0] = std::max(widths[0], marker);
  }
  return widths;
}

Size PickerDesignSize(const std::vector<PickerColumn>& columns, int lines) {
  int width = 0;
  for (int column_width : PickerColumnWidths(columns)) width += column_width;
  int height = kGridBottom + kLineHeight * lines + kWindowExtra;
  plat::Value plus;
  if (JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) height += static_cast<int>(plus.AsNumber());
  return {width, height};
}

Point PickerPosition(Point main_position, Size main_size, Size picker_outer) {
  // Below the main window's title bar, which stays in sight.
  const Point at{main_position.x + (main_size.width - picker_outer.width - kEdgeDistance),
                 main_position.y + (main_size.height - kTitleBarHeight - picker_outer.height -
                                    kEdgeDistance)};
  if (at.x < 0 || at.y < 0) return {1, 1};
  return at;
}

std::string PickerTitle(const JuvDbInfoArgs& args, std::string_view filter_title) {
  std::string text = args.Datei + "/" + RecordCount(args.Datei);
  for (const PickerRelation& row : args.QDatAr) {
    text += " - " + row.alias + "/" + RecordCount(row.alias);
  }
  if (oMainWindow().lADS_Datenbank) text += " - ADS";
  if (!oMainWindow().cADS_Local_Server.empty()) text += " - ADS/Local";
  return kTitlePrefix + text + "] " + args.cKopfzeile + std::string(filter_title);
}

int JUV_DBINFO(JuvDbInfoArgs& args) {
  if (!plat::gui::IsUiThread()) {
    return plat::gui::CallOnUiThread([&args] { return JUV_DBINFO(args); });
  }
  return RunPicker(args);
}

JUV_DBINFO_Dialog::JUV_DBINFO_Dialog(Object* owner, Point position, Size size, PickerPage& page)
    : JUVDialog(nullptr, owner, position, size), page_(page) {}

JUVPushButton* JUV_DBINFO_Dialog::AddButton(int x, int width, const plat::Value& caption,
                                            const char* tip, bool tab_stop,
                                            std::function<void()> action, bool pre_select) {
  auto* button = new JUVPushButton(drawing_area(), nullptr, {SizeBlock(x), SizeBlock(kButtonY)},
                                   {SizeBlock(width), SizeBlock(kButtonHeight)});
  button->tab_stop = tab_stop;
  button->pre_select = pre_select;
  button->SetCaption(caption);
  button->TipText = std::string(tip);
  button->Create();
  button->Show();
  button->SetSlot(plat::gui::Slot::kActivate, [this, action = std::move(action)](
                                                  const plat::Value&, const plat::Value&, Object*) {
    action();
    Refresh();
    return plat::Value();
  });
  buttons.push_back(button);
  return button;
}

void JUV_DBINFO_Dialog::Def_Maske() {
  const PublicVariables& publics = PublicVars();
  const std::vector<PickerColumn>& columns = page_.args().aFelder;
  const std::vector<int> widths = PickerColumnWidths(columns);
  std::vector<int> xs;
  int x = 0;
  for (int width : widths) {
    xs.push_back(x);
    x += width;
  }
  const int lines = page_.nZeilen();
  cells_.assign(static_cast<size_t>(lines), {});
  for (int line = 1; line <= lines; ++line) {
    const int y = kGridBottom + kLineHeight * (line - 1);
    for (size_t j = 0; j < columns.size(); ++j) {
      const PickerColumn& column = columns[j];
      auto* cell =
          new plat::gui::LineEdit(drawing_area(), nullptr, {SizeBlock(xs[j]), SizeBlock(y)},
                                  {SizeBlock(widths[j]), SizeBlock(kLineHeight)});
      cell->buffer_length = kCellBuffer;
      // The cells only show the page: typing into one never stays.
      cell->editable = false;
      cell->Create();
      std::string font = column.picture ? publics.JUV_Font_Fix : publics.JUVFont;
      if (IsBold(column)) font = BoldFont(font);
      (void)cell->SetFontCompoundName(font);
      cell->SetSlot(plat::gui::Slot::kLbDown,
                    [this, line](const plat::Value&, const plat::Value&, Object*) {
                      page_.SLE_Clicked(line);
                      JUV_MarkAuswahl();
                      plat::gui::SetAppFocus(oPb_Focus);
                      return plat::Value();
                    });
      cell->SetSlot(plat::gui::Slot::kLbDblClick,
                    [this, line](const plat::Value&, const plat::Value&, Object*) {
                      page_.SLE_DblClicked(line);
                      return plat::Value();
                    });
      cell->Show();
      cells_[static_cast<size_t>(line - 1)].push_back(cell);
    }
  }
  const int heading_y = kGridBottom + kLineHeight * lines;
  for (size_t j = 0; j < columns.size(); ++j) {
    auto* heading =
        new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(xs[j]), SizeBlock(heading_y)},
                         {SizeBlock(widths[j]), SizeBlock(kLineHeight)});
    heading->options = plat::gui::kTextBottom;
    heading->Create();
    heading->SetCaption(columns[j].heading);
    heading->Show();
  }

  const int plus = static_cast<int>(publics.IconPlus);
  AddButton(10, 20, kPictureTop + plus, "Zum Dateianfang (Strg+Bild oben/PgUp)", false,
            [this] { page_.JUV_Pb_Top(); });
  AddButton(30, 20, kPicturePageUp + plus, "Eine Seite zurückblättern (Bild oben/PgUp)", false,
            [this] { page_.JUV_Pb_PgUp(); });
  AddButton(50, 20, kPictureLineUp + plus, "Eine Zeile zurück (Cursor nach oben)", false,
            [this] { page_.JUV_Pb_Up(); });
  AddButton(70, 20, kPictureLineDown + plus, "nächster Datensatz  (Cursor nach unten)", false,
            [this] { page_.JUV_Pb_Dn(); });
  AddButton(90, 20, kPicturePageDown + plus, "Eine Seite vorblättern (Bild unten/PgDn)", false,
            [this] { page_.JUV_Pb_PgDn(); });
  AddButton(110, 20, kPictureBottom + plus, "Zum Dateiende gehen (Strg+Bild unten/PgDn)", false,
            [this] { page_.JUV_Pb_Bottom(); });
  AddButton(140, 60, "Abbrechen", "Zurück ohne eine Auswahl zu treffen", false,
            [this] { plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this); });
  // The default button is the extra button when there is one.
  const bool extra = !page_.args().cExtraButton.empty();
  oPb_Focus = AddButton(
      210, 60, "~Auswählen", "Die markierte Zeile auswählen", false,
      [this] { page_.JUV_Pb_Enter(); }, !extra);
  int excel_x = 280;
  if (extra) {
    // The caller's caption may be longer than the button's 60 units hold
    // ("~Übernehmen"): the button grows by the characters beyond them.
    const std::string& caption = page_.args().cExtraButton;
    const size_t shown = caption.size() - (caption.find('~') != std::string::npos ? 1 : 0);
    const int width = std::max(60, static_cast<int>((shown + 1) * publics.StdFontPoints));
    oPb_Extra = AddButton(
        280, width, caption, "Tastatur: <Strg>+<Enter>", true, [this] { page_.JUV_Pb_Extra(); },
        true);
    oPb_Focus = oPb_Extra;
    excel_x = 280 + width + 10;
  }
  if (page_.args().lButtonExcelExport) {
    oPb_Excel = AddButton(excel_x, 20, kPictureExcel + plus, "Export nach Excel", true,
                          [this] { page_.JUV_Pb_Excel(); });
  }
  Refresh();
}

plat::gui::LineEdit* JUV_DBINFO_Dialog::Cell(int line, int column) const {
  if (line < 1 || line > static_cast<int>(cells_.size())) return nullptr;
  const auto& row = cells_[static_cast<size_t>(line - 1)];
  if (column < 1 || column > static_cast<int>(row.size())) return nullptr;
  return row[static_cast<size_t>(column - 1)];
}

void JUV_DBINFO_Dialog::JUV_SLE_New() {
  for (int line = 1; line <= static_cast<int>(cells_.size()); ++line) {
    const PickerLine& texts = page_.ShowAr(line);
    for (size_t j = 0; j < cells_[static_cast<size_t>(line - 1)].size(); ++j) {
      cells_[static_cast<size_t>(line - 1)][j]->SetText(texts[j]);
    }
  }
}

void JUV_DBINFO_Dialog::JUV_MarkAuswahl() {
  const std::vector<std::vector<int>> colors = page_.MarkColors();
  for (size_t i = 0; i < cells_.size(); ++i) {
    for (size_t j = 0; j < cells_[i].size(); ++j) {
      plat::gui::LineEdit* cell = cells_[i][j];
      // Only cells whose colour changes are repainted.
      if (cell->color_bg() != colors[i][j]) cell->SetColorBG(colors[i][j]);
    }
  }
}

void JUV_DBINFO_Dialog::Refresh() {
  JUV_SLE_New();
  JUV_MarkAuswahl();
}

void JUV_DBINFO_Dialog::Wheel(int distance) {
  if (distance > 0) {
    page_.JUV_Pb_Up();
  } else {
    page_.JUV_Pb_Dn();
  }
  Refresh();
}

void JUV_DBINFO_Dialog::Keyboard(int key) {
  if (page_.Keyboard(key)) {
    Refresh();
    return;
  }
  JUVDialog::Keyboard(key);
}

}  // namespace juv
