#pragma once
// The one crossing between the program's text (code page 1252 bytes) and Qt's
// UTF-16. Nothing else in this module builds a QString from program text.
// Qt headers: only inside platform/gui.

#include <QString>
#include <string>
#include <string_view>

namespace plat::gui {

QString ToQt(std::string_view cp1252);
// Characters 1252 cannot hold become "?".
std::string FromQt(const QString& text);

}  // namespace plat::gui
