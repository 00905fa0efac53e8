#include "platform/gui/qt_text.h"

#include <QList>

#include "platform/text/cp1252.h"

namespace plat::gui {

QString ToQt(std::string_view cp1252) {
  QString out;
  out.reserve(static_cast<qsizetype>(cp1252.size()));
  for (char c : cp1252) {
    out.append(
        QChar(static_cast<char16_t>(plat::text::Cp1252ToCodePoint(static_cast<unsigned char>(c)))));
  }
  return out;
}

std::string FromQt(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (char32_t cp : text.toUcs4()) out.push_back(plat::text::CodePointToCp1252(cp));
  return out;
}

}  // namespace plat::gui
