#include <QAbstractButton>
#include <QPixmap>

#include "platform/gui/pictures.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"

namespace plat::gui::internal {

QString MnemonicText(std::string_view caption) {
  QString text = ToQt(caption).replace(QStringLiteral("&"), QStringLiteral("&&"));
  if (const qsizetype tilde = text.indexOf(u'~'); tilde >= 0) {
    text.replace(tilde, 1, QStringLiteral("&"));
  }
  return text;
}

void SetButtonCaption(QAbstractButton* button, const plat::Value& caption) {
  if (caption.IsNumeric()) {
    if (std::optional<QPixmap> picture = PictureOf(static_cast<int>(caption.AsNumber()))) {
      button->setIcon(QIcon(*picture));
      button->setIconSize(picture->size());
    }
    button->setText(QString());
  } else {
    button->setIcon(QIcon());
    button->setText(MnemonicText(caption.AsString()));
  }
}

}  // namespace plat::gui::internal
