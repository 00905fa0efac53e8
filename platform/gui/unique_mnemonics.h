#pragma once
// Alt letters of Qt's own dialogs (the print dialog's German texts give
// "&Eigenschaften" and "&Einstellungen >>" both Alt+E): every button, label
// and group box of a window gets a letter no other one has.
//
// Thread safety: UI thread only.

#include <QString>

class QWidget;

namespace plat::gui {

// The Alt letter of a Qt text ("&Drucken" -> 'd', lower case); 0 for none.
QChar MnemonicOf(const QString& text);

// `text` with its Alt letter on the first letter or digit that is not in
// `taken` (lower case); `text` itself when none is free.
QString WithFreeMnemonic(const QString& text, const QString& taken);

// Where two texts of `window` share an Alt letter, the later ones take a
// free letter of their own text. Buttons that change their text when they
// are pressed (Qt's "&Einstellungen >>" / "<<") are seen to again afterwards.
void UniqueMnemonics(QWidget& window);

}  // namespace plat::gui
