#pragma once
// A report form in this engine's layout format (docs/report-format.md):
// UTF-8 JSON with a format version, lengths in millimetres. A list form has
// header and footer bands, one table whose columns show fields, and an end
// band after the last row; a label form a grid and the objects of one label;
// a card form the objects of one page. Objects: text (with {NAME}
// placeholders), line, box, picture; each may depend on a variable's value.
//
// Text in a Layout stays UTF-8, as read; the renderer converts.
//
// Thread safety: a Layout is a plain value.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace plat::report {

inline constexpr int kLayoutVersion = 1;

enum class FormKind { kList, kLabel, kCard };
enum class Align { kLeft, kCenter, kRight };

// "Print only when the variable `variable` holds `equals`."
struct Condition {
  std::string variable;
  std::string equals;
};

struct LayoutObject {
  enum class Type { kText, kLine, kBox, kPicture };
  Type type = Type::kText;
  double x = 0, y = 0, width = 0, height = 0;  // mm, from the band's or label's top left
  std::string text;                            // text: with placeholders; picture: the path
  double font_size = 0;                        // points; 0: the form's
  bool bold = false;
  bool italic = false;
  bool wrap = false;
  Align align = Align::kLeft;
  double thickness = 0.3;  // line and box border, mm
  std::string fill;        // box: "#rrggbb", empty for none
  std::optional<Condition> condition;
};

struct Band {
  double height = 0;
  std::vector<LayoutObject> objects;
};

struct Column {
  std::string title;
  std::string field;  // the placeholder text of the cell, e.g. "{Kennzeichen}"
  double width = 0;   // mm
  Align align = Align::kLeft;
  bool wrap = false;
  // A row whose values do not meet `condition` shows `otherwise` instead of
  // `field`: one table for records of several kinds (a game, a ranking line).
  std::optional<Condition> condition;
  std::string otherwise;
};

struct Table {
  std::vector<Column> columns;
  bool header = true;    // the column titles on top of every page's table
  double font_size = 0;  // points; 0: the form's
  double padding = 0.8;  // mm above and below each row's text
  bool lines = true;     // a thin line under the titles and between rows
};

struct LabelGrid {
  int columns = 1, rows = 1;
  double width = 0, height = 0;  // one label, mm
  double gap_x = 0, gap_y = 0;
  double origin_x = 0, origin_y = 0;  // the first label's top left, from the page's
};

struct Layout {
  FormKind kind = FormKind::kList;
  double page_width = 210, page_height = 297;  // mm, portrait measures
  bool landscape = false;
  double margin_left = 15, margin_top = 15, margin_right = 15, margin_bottom = 15;
  std::string font_family = "Liberation Sans";
  double font_size = 9;
  Band header, footer, end;           // list forms (header and footer: every form)
  Table table;                        // list forms
  LabelGrid grid;                     // label forms
  std::vector<LayoutObject> objects;  // label: one label; card: the page

  double PageWidth() const { return landscape ? page_height : page_width; }
  double PageHeight() const { return landscape ? page_width : page_height; }
};

// Parses a form. `file` names it in messages. A failure is kCorruption with a
// message "<file>, Zeile <n>: <what>" (code page 1252).
Result<Layout> ParseLayout(std::string_view utf8, std::string_view file);

// The JSON text of `layout`, as the form editor saves it.
std::string LayoutToJson(const Layout& layout);

// A blank form of `kind`: a list with a header and a column per field name,
// a 3 x 8 label grid, or an empty card page.
Layout BlankLayout(FormKind kind, const std::vector<std::string>& field_names);

}  // namespace plat::report
