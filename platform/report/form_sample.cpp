#include "platform/report/form_sample.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <map>

#include "platform/gui/qt_text.h"
#include "platform/report/layout.h"
#include "platform/report/page_painter.h"
#include "platform/report/qt_file_output.h"
#include "platform/report/text_fill.h"

namespace plat::report {

namespace {
constexpr int kSampleResolution = 300;
constexpr int kSampleRows = 3;
}  // namespace

std::vector<std::string> UnknownNames(std::string_view utf8,
                                      const std::vector<DefinedValue>& values) {
  Result<Layout> parsed = ParseLayout(utf8, "");
  if (!parsed.ok()) return {};
  const Layout& l = *parsed;
  std::vector<std::string> used;
  const auto add = [&used](const std::string& name) {
    if (!name.empty() && std::find(used.begin(), used.end(), name) == used.end()) {
      used.push_back(name);
    }
  };
  // Names in the layout are UTF-8, the defined ones 1252.
  const auto add_condition = [&add](const std::optional<Condition>& condition) {
    if (condition) add(gui::FromQt(QString::fromStdString(condition->variable)));
  };
  const auto add_text = [&add](const std::string& text) {
    for (const std::string& name : PlaceholderNames(text)) add(name);
  };
  const auto add_objects = [&](const std::vector<LayoutObject>& objects) {
    for (const LayoutObject& o : objects) {
      if (o.type == LayoutObject::Type::kText) add_text(o.text);
      add_condition(o.condition);
    }
  };
  add_objects(l.header.objects);
  for (const Column& c : l.table.columns) {
    add_text(c.title);
    add_text(c.field);
    add_text(c.otherwise);
    add_condition(c.condition);
  }
  add_objects(l.objects);
  add_objects(l.end.objects);
  add_objects(l.footer.objects);
  std::vector<std::string> unknown;
  for (const std::string& name : used) {
    const bool defined = std::any_of(values.begin(), values.end(),
                                     [&name](const DefinedValue& v) { return v.name == name; });
    if (!defined) unknown.push_back(name);
  }
  return unknown;
}

Status RenderFormSample(std::string_view utf8, std::string_view file,
                        const std::vector<DefinedValue>& values, const std::filesystem::path& pdf) {
  Result<Layout> parsed = ParseLayout(utf8, file);
  if (!parsed.ok()) return parsed.status();
  const Layout& l = *parsed;
  std::map<std::string, DefinedValue> variables, fields;
  for (const DefinedValue& v : values) (v.field ? fields : variables)[v.name] = v;
  const Values page_values{&variables, nullptr};
  const Values row_values{&variables, &fields};

  os::OsResult<os::AtomicFile> out = os::AtomicFile::Create(pdf);
  if (!out.ok()) return Status::IoError("Vorschau nicht möglich: " + out.status().message());
  QtFileOutput device(*out);
  {
    QPdfWriter writer(device.device());
    writer.setResolution(kSampleResolution);
    writer.setPageSize(QPageSize(QSizeF(l.PageWidth(), l.PageHeight()), QPageSize::Millimeter,
                                 QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) return Status::IoError("Vorschau nicht möglich: " + pdf.string());
    PagePainter pages(painter, l);
    pages.DrawObjects(l.header.objects, l.margin_left, l.margin_top, page_values, 1);
    double y = l.margin_top + l.header.height;
    if (l.kind == FormKind::kList) {
      if (l.table.header) {
        const std::vector<QString> titles = pages.TitleTexts();
        const double h = pages.RowHeight(titles, true);
        pages.DrawRow(titles, y, h, true);
        y += h;
      }
      for (int i = 0; i < kSampleRows; ++i) {
        const std::vector<QString> cells = pages.RowTexts(row_values, 1);
        const double h = pages.RowHeight(cells, false);
        pages.DrawRow(cells, y, h, false);
        y += h;
      }
      pages.DrawObjects(l.end.objects, l.margin_left, y, page_values, 1);
    } else if (l.kind == FormKind::kLabel) {
      const LabelGrid& g = l.grid;
      const long long cells = static_cast<long long>(g.columns) * g.rows;
      for (int i = 0; i < std::min<long long>(kSampleRows, cells); ++i) {
        pages.DrawObjects(
            l.objects, l.margin_left + g.origin_x + (i % g.columns) * (g.width + g.gap_x),
            l.margin_top + g.origin_y + (i / g.columns) * (g.height + g.gap_y), page_values, 1);
      }
    } else {
      pages.DrawObjects(l.objects, l.margin_left, y, page_values, 1);
    }
    pages.DrawObjects(l.footer.objects, l.margin_left,
                      l.PageHeight() - l.margin_bottom - l.footer.height, page_values, 1);
    if (!painter.end()) out->Fail("QPainter::end");
  }
  device.Finish();
  const os::OsStatus written = out->Commit();
  if (!written.ok()) return Status::IoError("Vorschau nicht möglich: " + written.message());
  return Status::Ok();
}

}  // namespace plat::report
