#include "platform/report/layout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <cmath>

#include "platform/gui/qt_text.h"

namespace plat::report {
namespace {

constexpr int kMaxGridCount = 1000;  // labels across or down one sheet
constexpr double kMaxNumber = 1e6;   // a kilometre; no form measures more

// A form error: what is wrong, and the JSON key and value that show where.
struct FormError {
  QString what;
  QString key;
  QString value;
};

class Parser {
 public:
  explicit Parser(const QByteArray& raw) : raw_(raw) {}

  // The line of the first `"key": value` in the raw text, else of `"key"`, else 1.
  int LineOf(const FormError& e) const {
    const QString text = QString::fromUtf8(raw_);
    qsizetype at = -1;
    if (!e.key.isEmpty()) {
      const QString value_pattern =
          e.value.isEmpty() ? QString() : "\\s*:\\s*\"?" + QRegularExpression::escape(e.value);
      QRegularExpression re("\"" + QRegularExpression::escape(e.key) + "\"" + value_pattern);
      const QRegularExpressionMatch m = re.match(text);
      if (m.hasMatch()) {
        at = m.capturedStart();
      } else {
        at = text.indexOf("\"" + e.key + "\"");
      }
    }
    return at < 0 ? 1 : static_cast<int>(text.left(at).count('\n')) + 1;
  }

  Layout Parse(const QJsonObject& root) {
    Allowed(root, {"format", "version", "kind", "page", "font", "header", "footer", "end", "table",
                   "label", "objects"});
    const QJsonValue version = root.value("version");
    if (!version.isDouble()) throw FormError{"Formatversion fehlt", "version", {}};
    if (version.toInt() != kLayoutVersion) {
      throw FormError{
          QStringLiteral("Formatversion %1 wird nicht unterstützt").arg(version.toInt()), "version",
          QString::number(version.toInt())};
    }
    Layout layout;
    const QString kind = root.value("kind").toString();
    if (kind == "list") {
      layout.kind = FormKind::kList;
    } else if (kind == "label") {
      layout.kind = FormKind::kLabel;
    } else if (kind == "card") {
      layout.kind = FormKind::kCard;
    } else {
      throw FormError{"Art \"" + kind + "\" unbekannt (list, label, card)", "kind", kind};
    }
    if (root.contains("page")) ParsePage(Obj(root, "page"), layout);
    if (root.contains("font")) {
      const QJsonObject font = Obj(root, "font");
      Allowed(font, {"family", "size"});
      layout.font_family =
          Text(font, "family", QString::fromStdString(layout.font_family)).toStdString();
      layout.font_size = Positive(font, "size", layout.font_size);
    }
    layout.header = ParseBand(root, "header");
    layout.footer = ParseBand(root, "footer");
    layout.end = ParseBand(root, "end");
    layout.objects = ParseObjects(root, "objects");
    if (layout.kind == FormKind::kList) {
      if (!root.contains("table")) throw FormError{"Tabelle fehlt", "kind", kind};
      ParseTable(Obj(root, "table"), layout.table);
    }
    if (layout.kind == FormKind::kLabel) {
      if (!root.contains("label")) throw FormError{"Etikettenraster fehlt", "kind", kind};
      ParseGrid(Obj(root, "label"), layout.grid);
    }
    const double content_height = layout.PageHeight() - layout.margin_top - layout.margin_bottom;
    if (content_height <= layout.header.height + layout.footer.height) {
      throw FormError{QStringLiteral("Kopf und Fuß sind höher als die Seite"), "header", {}};
    }
    return layout;
  }

 private:
  static void Allowed(const QJsonObject& o, std::initializer_list<const char*> keys) {
    QSet<QString> allowed;
    for (const char* k : keys) allowed.insert(k);
    for (const QString& k : o.keys()) {
      if (!allowed.contains(k)) throw FormError{"unbekannter Eintrag \"" + k + "\"", k, {}};
    }
  }
  static QJsonObject Obj(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(key);
    if (!v.isObject()) throw FormError{QString("\"%1\" muss ein Objekt sein").arg(key), key, {}};
    return v.toObject();
  }
  static double AnyNumber(const QJsonObject& o, const char* key, double fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (!v.isDouble()) {
      throw FormError{QString("\"%1\" muss eine Zahl sein").arg(key), key, {}};
    }
    return v.toDouble();
  }
  static double Number(const QJsonObject& o, const char* key, double fallback) {
    const double n = AnyNumber(o, key, fallback);
    // Millimetres and counts; anything beyond a kilometre is a damaged file,
    // and stopping here keeps later conversions to int in range.
    if (!std::isfinite(n) || std::fabs(n) > kMaxNumber) {
      throw FormError{
          QStringLiteral("\"%1\" = %2 ist zu groß").arg(key).arg(n, 0, 'g', 17), key, {}};
    }
    return n;
  }
  // A whole number of grid cells, range-checked before it becomes an int.
  static int Count(const QJsonObject& o, const char* key) {
    const double n = AnyNumber(o, key, 1);
    if (!(n >= 1 && n <= kMaxGridCount) || n != std::floor(n)) {
      throw FormError{QStringLiteral("\"%1\" = %2 liegt nicht zwischen 1 und %3")
                          .arg(key)
                          .arg(n, 0, 'g', 17)
                          .arg(kMaxGridCount),
                      key,
                      {}};
    }
    return static_cast<int>(n);
  }
  static double Positive(const QJsonObject& o, const char* key, double fallback) {
    const double n = Number(o, key, fallback);
    if (n < 0) throw FormError{QString("\"%1\" darf nicht negativ sein").arg(key), key, {}};
    return n;
  }
  static QString Text(const QJsonObject& o, const char* key, const QString& fallback = {}) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (!v.isString()) throw FormError{QString("\"%1\" muss ein Text sein").arg(key), key, {}};
    return v.toString();
  }
  static bool Flag(const QJsonObject& o, const char* key, bool fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) throw FormError{QString("\"%1\" muss true oder false sein").arg(key), key, {}};
    return v.toBool();
  }
  static Align ParseAlign(const QJsonObject& o) {
    const QString a = Text(o, "align", "left");
    if (a == "left") return Align::kLeft;
    if (a == "center") return Align::kCenter;
    if (a == "right") return Align::kRight;
    throw FormError{"Ausrichtung \"" + a + "\" unbekannt (left, center, right)", "align", a};
  }

  static void ParsePage(const QJsonObject& page, Layout& layout) {
    Allowed(page, {"size", "width", "height", "orientation", "margins"});
    const QString size = Text(page, "size", "A4");
    if (size == "A4") {
      layout.page_width = 210, layout.page_height = 297;
    } else if (size == "A5") {
      layout.page_width = 148, layout.page_height = 210;
    } else if (size == "A3") {
      layout.page_width = 297, layout.page_height = 420;
    } else if (size != "custom") {
      throw FormError{QStringLiteral("Seitengröße \"") + size + "\" unbekannt (A3, A4, A5, custom)",
                      "size", size};
    }
    layout.page_width = Positive(page, "width", layout.page_width);
    layout.page_height = Positive(page, "height", layout.page_height);
    const QString orientation = Text(page, "orientation", "portrait");
    if (orientation != "portrait" && orientation != "landscape") {
      throw FormError{"Ausrichtung \"" + orientation + "\" unbekannt (portrait, landscape)",
                      "orientation", orientation};
    }
    layout.landscape = orientation == "landscape";
    if (page.contains("margins")) {
      const QJsonObject m = Obj(page, "margins");
      Allowed(m, {"left", "top", "right", "bottom"});
      layout.margin_left = Positive(m, "left", layout.margin_left);
      layout.margin_top = Positive(m, "top", layout.margin_top);
      layout.margin_right = Positive(m, "right", layout.margin_right);
      layout.margin_bottom = Positive(m, "bottom", layout.margin_bottom);
    }
  }

  Band ParseBand(const QJsonObject& root, const char* key) {
    Band band;
    if (!root.contains(key)) return band;
    const QJsonObject o = Obj(root, key);
    Allowed(o, {"height", "objects"});
    band.height = Positive(o, "height", 0);
    band.objects = ParseObjects(o, "objects");
    return band;
  }

  std::vector<LayoutObject> ParseObjects(const QJsonObject& o, const char* key) {
    std::vector<LayoutObject> objects;
    if (!o.contains(key)) return objects;
    const QJsonValue list = o.value(key);
    if (!list.isArray()) throw FormError{QString("\"%1\" muss eine Liste sein").arg(key), key, {}};
    for (const QJsonValue& v : list.toArray()) {
      if (!v.isObject()) throw FormError{"ein Objekt der Liste ist kein Objekt", key, {}};
      objects.push_back(ParseObject(v.toObject()));
    }
    return objects;
  }

  static LayoutObject ParseObject(const QJsonObject& o) {
    Allowed(o, {"type", "x", "y", "width", "height", "text", "path", "size", "bold", "italic",
                "wrap", "align", "thickness", "fill", "if"});
    LayoutObject obj;
    const QString type = Text(o, "type");
    if (type == "text") {
      obj.type = LayoutObject::Type::kText;
    } else if (type == "line") {
      obj.type = LayoutObject::Type::kLine;
    } else if (type == "box") {
      obj.type = LayoutObject::Type::kBox;
    } else if (type == "picture") {
      obj.type = LayoutObject::Type::kPicture;
    } else {
      throw FormError{"Objekttyp \"" + type + "\" unbekannt (text, line, box, picture)", "type",
                      type};
    }
    obj.x = Number(o, "x", 0);
    obj.y = Number(o, "y", 0);
    obj.width = Number(o, "width", 0);
    obj.height = Number(o, "height", 0);
    obj.text = (obj.type == LayoutObject::Type::kPicture ? Text(o, "path") : Text(o, "text"))
                   .toStdString();
    if (obj.type == LayoutObject::Type::kPicture && obj.text.empty()) {
      throw FormError{"Bild ohne \"path\"", "type", type};
    }
    obj.font_size = Positive(o, "size", 0);
    obj.bold = Flag(o, "bold", false);
    obj.italic = Flag(o, "italic", false);
    obj.wrap = Flag(o, "wrap", false);
    obj.align = ParseAlign(o);
    obj.thickness = Positive(o, "thickness", obj.thickness);
    obj.fill = Text(o, "fill").toStdString();
    obj.condition = ParseCondition(o);
    return obj;
  }

  static std::optional<Condition> ParseCondition(const QJsonObject& o) {
    if (!o.contains("if")) return std::nullopt;
    const QJsonObject c = Obj(o, "if");
    Allowed(c, {"variable", "equals"});
    const QString variable = Text(c, "variable");
    if (variable.isEmpty()) throw FormError{"Bedingung ohne \"variable\"", "if", {}};
    return Condition{variable.toStdString(), Text(c, "equals").toStdString()};
  }

  static void ParseTable(const QJsonObject& o, Table& table) {
    Allowed(o, {"columns", "header", "size", "padding", "lines"});
    table.header = Flag(o, "header", true);
    table.font_size = Positive(o, "size", 0);
    table.padding = Positive(o, "padding", table.padding);
    table.lines = Flag(o, "lines", true);
    const QJsonValue columns = o.value("columns");
    if (!columns.isArray() || columns.toArray().isEmpty()) {
      throw FormError{"Tabelle ohne Spalten", "columns", {}};
    }
    for (const QJsonValue& v : columns.toArray()) {
      if (!v.isObject()) throw FormError{"eine Spalte ist kein Objekt", "columns", {}};
      const QJsonObject c = v.toObject();
      Allowed(c, {"title", "field", "width", "align", "format", "wrap", "if", "else"});
      Column column;
      column.title = Text(c, "title").toStdString();
      const QString field = Text(c, "field");
      if (field.isEmpty())
        throw FormError{"Spalte ohne \"field\"", "title", c.value("title").toString()};
      const QString format = Text(c, "format");
      column.field =
          field.contains('{')
              ? field.toStdString()
              : ("{" + field + (format.isEmpty() ? "" : "|" + format) + "}").toStdString();
      column.width = Positive(c, "width", 0);
      if (column.width <= 0) throw FormError{"Spalte ohne Breite", "field", field};
      column.align = ParseAlign(c);
      column.wrap = Flag(c, "wrap", false);
      column.condition = ParseCondition(c);
      const QString otherwise = Text(c, "else");
      column.otherwise = otherwise.isEmpty() || otherwise.contains('{')
                             ? otherwise.toStdString()
                             : ("{" + otherwise + "}").toStdString();
      table.columns.push_back(std::move(column));
    }
  }

  static void ParseGrid(const QJsonObject& o, LabelGrid& grid) {
    Allowed(o, {"columns", "rows", "width", "height", "gap_x", "gap_y", "origin_x", "origin_y"});
    grid.columns = Count(o, "columns");
    grid.rows = Count(o, "rows");
    grid.width = Positive(o, "width", 0);
    grid.height = Positive(o, "height", 0);
    if (grid.width <= 0 || grid.height <= 0) {
      throw FormError{QStringLiteral("Etikett ohne Breite oder Höhe"), "width", {}};
    }
    grid.gap_x = Positive(o, "gap_x", 0);
    grid.gap_y = Positive(o, "gap_y", 0);
    grid.origin_x = Positive(o, "origin_x", 0);
    grid.origin_y = Positive(o, "origin_y", 0);
  }

  QByteArray raw_;
};

QString AlignName(Align a) {
  switch (a) {
    case Align::kCenter:
      return "center";
    case Align::kRight:
      return "right";
    default:
      return "left";
  }
}

QJsonObject ObjectJson(const LayoutObject& o) {
  static const char* kTypes[] = {"text", "line", "box", "picture"};
  QJsonObject j;
  j["type"] = kTypes[static_cast<int>(o.type)];
  j["x"] = o.x;
  j["y"] = o.y;
  j["width"] = o.width;
  j["height"] = o.height;
  if (o.type == LayoutObject::Type::kPicture) {
    j["path"] = QString::fromStdString(o.text);
  } else if (o.type == LayoutObject::Type::kText) {
    j["text"] = QString::fromStdString(o.text);
    if (o.font_size > 0) j["size"] = o.font_size;
    if (o.bold) j["bold"] = true;
    if (o.italic) j["italic"] = true;
    if (o.wrap) j["wrap"] = true;
    if (o.align != Align::kLeft) j["align"] = AlignName(o.align);
  } else {
    j["thickness"] = o.thickness;
    if (!o.fill.empty()) j["fill"] = QString::fromStdString(o.fill);
  }
  if (o.condition) {
    j["if"] = QJsonObject{{"variable", QString::fromStdString(o.condition->variable)},
                          {"equals", QString::fromStdString(o.condition->equals)}};
  }
  return j;
}

QJsonObject BandJson(const Band& band) {
  QJsonArray objects;
  for (const LayoutObject& o : band.objects) objects.append(ObjectJson(o));
  return QJsonObject{{"height", band.height}, {"objects", objects}};
}

}  // namespace

Result<Layout> ParseLayout(std::string_view utf8, std::string_view file) {
  const QByteArray raw(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const std::string where = std::string(file) + ", Zeile ";
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
  if (error.error != QJsonParseError::NoError) {
    const int line = static_cast<int>(raw.left(error.offset).count('\n')) + 1;
    return Status::Corruption(where + std::to_string(line) + ": " +
                              gui::FromQt(error.errorString()));
  }
  if (!doc.isObject()) return Status::Corruption(where + "1: kein Formular (JSON-Objekt erwartet)");
  Parser parser(raw);
  try {
    return parser.Parse(doc.object());
  } catch (const FormError& e) {
    return Status::Corruption(where + std::to_string(parser.LineOf(e)) + ": " +
                              gui::FromQt(e.what));
  }
}

std::string LayoutToJson(const Layout& layout) {
  static const char* kKinds[] = {"list", "label", "card"};
  QJsonObject root;
  root["format"] = "juv-report";
  root["version"] = kLayoutVersion;
  root["kind"] = kKinds[static_cast<int>(layout.kind)];
  root["page"] = QJsonObject{{"size", "custom"},
                             {"width", layout.page_width},
                             {"height", layout.page_height},
                             {"orientation", layout.landscape ? "landscape" : "portrait"},
                             {"margins", QJsonObject{{"left", layout.margin_left},
                                                     {"top", layout.margin_top},
                                                     {"right", layout.margin_right},
                                                     {"bottom", layout.margin_bottom}}}};
  root["font"] = QJsonObject{{"family", QString::fromStdString(layout.font_family)},
                             {"size", layout.font_size}};
  root["header"] = BandJson(layout.header);
  root["footer"] = BandJson(layout.footer);
  if (layout.kind == FormKind::kList) {
    root["end"] = BandJson(layout.end);
    QJsonArray columns;
    for (const Column& c : layout.table.columns) {
      QJsonObject j{{"title", QString::fromStdString(c.title)},
                    {"field", QString::fromStdString(c.field)},
                    {"width", c.width}};
      if (c.align != Align::kLeft) j["align"] = AlignName(c.align);
      if (c.wrap) j["wrap"] = true;
      if (c.condition) {
        j["if"] = QJsonObject{{"variable", QString::fromStdString(c.condition->variable)},
                              {"equals", QString::fromStdString(c.condition->equals)}};
      }
      if (!c.otherwise.empty()) j["else"] = QString::fromStdString(c.otherwise);
      columns.append(j);
    }
    root["table"] = QJsonObject{{"columns", columns},
                                {"header", layout.table.header},
                                {"padding", layout.table.padding},
                                {"lines", layout.table.lines}};
  }
  if (layout.kind == FormKind::kLabel) {
    const LabelGrid& g = layout.grid;
    root["label"] =
        QJsonObject{{"columns", g.columns},   {"rows", g.rows},        {"width", g.width},
                    {"height", g.height},     {"gap_x", g.gap_x},      {"gap_y", g.gap_y},
                    {"origin_x", g.origin_x}, {"origin_y", g.origin_y}};
  }
  if (layout.kind != FormKind::kList) {
    QJsonArray objects;
    for (const LayoutObject& o : layout.objects) objects.append(ObjectJson(o));
    root["objects"] = objects;
  }
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

// A text object of a blank form.
static LayoutObject BlankText(double x, double y, double width, double height, std::string text) {
  LayoutObject o;
  o.x = x;
  o.y = y;
  o.width = width;
  o.height = height;
  o.text = std::move(text);
  return o;
}

Layout BlankLayout(FormKind kind, const std::vector<std::string>& field_names) {
  Layout layout;
  layout.kind = kind;
  if (kind == FormKind::kList) {
    layout.header.height = 12;
    LayoutObject title = BlankText(0, 0, 180, 7, "Liste");
    title.font_size = 14;
    title.bold = true;
    layout.header.objects.push_back(title);
    layout.footer.height = 8;
    LayoutObject page = BlankText(0, 2, 180, 5, "Seite {PAGE}");
    page.align = Align::kRight;
    layout.footer.objects.push_back(page);
    const double width =
        field_names.empty() ? 180 : 180.0 / static_cast<double>(field_names.size());
    for (const std::string& name : field_names) {
      layout.table.columns.push_back({.title = name, .field = "{" + name + "}", .width = width});
    }
    if (field_names.empty()) {
      layout.table.columns.push_back({.title = "Feld", .field = "{Feld}", .width = 180});
    }
  } else if (kind == FormKind::kLabel) {
    layout.margin_left = layout.margin_top = layout.margin_right = layout.margin_bottom = 0;
    layout.grid = {.columns = 3, .rows = 8, .width = 70, .height = 37.125};
    LayoutObject text = BlankText(5, 5, 60, 27, "");
    text.wrap = true;
    layout.objects.push_back(text);
  }
  return layout;
}

}  // namespace plat::report
