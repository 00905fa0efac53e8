#include "platform/gui/unique_mnemonics.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace plat::gui {
namespace {

// The texts that carry Alt letters, in the order of the widget tree, with a
// way to set each.
struct Labelled {
  QWidget* widget;
  QString text;
};

std::vector<Labelled> LabelledWidgets(QWidget& window) {
  std::vector<Labelled> out;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      out.push_back({w, button->text()});
    } else if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && label->buddy()) {
      out.push_back({w, label->text()});
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      out.push_back({w, box->title()});
    }
  }
  return out;
}

void SetText(QWidget* w, const QString& text) {
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(text);
  } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
    box->setTitle(text);
  }
}

}  // namespace

QChar MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;  // "&&" is a plain "&"
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

QString WithFreeMnemonic(const QString& text, const QString& taken) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] != u'&') continue;
    plain += text[i];
    if (text[i] == u'&') plain += text[++i];
  }
  for (qsizetype i = 0; i < plain.size(); ++i) {
    const QChar c = plain[i];
    if (c.isLetterOrNumber() && !taken.contains(c.toLower())) {
      return plain.left(i) + u'&' + plain.mid(i);
    }
  }
  return text;
}

void UniqueMnemonics(QWidget& window) {
  std::vector<Labelled> widgets = LabelledWidgets(window);
  QString taken;
  for (Labelled& l : widgets) {
    const QChar letter = MnemonicOf(l.text);
    if (letter.isNull()) continue;
    if (!taken.contains(letter)) {
      taken += letter;
      continue;
    }
    const QString changed = WithFreeMnemonic(l.text, taken);
    const QChar now = MnemonicOf(changed);
    if (changed == l.text || now.isNull()) continue;
    SetText(l.widget, changed);
    taken += now;
  }
  // A button that names its state anew when pressed gets its old letter
  // back: look again once its own handler has run.
  for (const Labelled& l : widgets) {
    auto* button = qobject_cast<QAbstractButton*>(l.widget);
    if (button == nullptr || button->property("juvMnemonicsWatched").toBool()) continue;
    button->setProperty("juvMnemonicsWatched", true);
    QPointer<QWidget> guard(&window);
    QObject::connect(button, &QAbstractButton::clicked, button, [guard] {
      QTimer::singleShot(0, guard, [guard] {
        if (guard) UniqueMnemonics(*guard);
      });
    });
  }
}

}  // namespace plat::gui
