#include "platform/gui/static_control.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

#include "platform/gui/caption_text.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"

namespace plat::gui {

std::string Static::ShownText() const { return StaticShownText(caption().AsString()); }

QWidget* Static::MakeWidget(QWidget* host) {
  switch (type) {
    case kStaticGroupBox:
      return new QGroupBox(host);
    case kStaticFilledRect: {
      auto* frame = new QFrame(host);
      frame->setAutoFillBackground(true);
      return frame;
    }
    default: {
      auto* label = new QLabel(host);
      label->setTextFormat(Qt::PlainText);
      Qt::Alignment align = (options & kTextRight)    ? Qt::AlignRight
                            : (options & kTextCenter) ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
      align |= (options & kTextBottom)    ? Qt::AlignBottom
               : (options & kTextVCenter) ? Qt::AlignVCenter
                                          : Qt::AlignTop;
      label->setAlignment(align);
      label->setWordWrap((options & kTextWordBreak) != 0);
      return label;
    }
  }
}

void Static::ApplyCaption() {
  if (auto* box = qobject_cast<QGroupBox*>(widget_)) {
    box->setTitle(ToQt(ShownText()).replace(QStringLiteral("&"), QStringLiteral("&&")));
  } else if (auto* label = qobject_cast<QLabel*>(widget_)) {
    if (caption().IsNumeric()) {
      const std::optional<QPixmap> picture =
          internal::PictureOf(static_cast<int>(caption().AsNumber()));
      label->setPixmap(picture ? *picture : QPixmap());
    } else {
      const std::string shown = ShownText();
      const size_t shortcut = StaticShortcutPosition(caption().AsString());
      if (shortcut == std::string::npos) {
        label->setTextFormat(Qt::PlainText);
        label->setText(ToQt(shown));
      } else {
        // Rich text only to underline the shortcut letter; the rest is escaped.
        const QString before = ToQt(std::string_view(shown).substr(0, shortcut)).toHtmlEscaped();
        const QString letter = ToQt(std::string_view(shown).substr(shortcut, 1)).toHtmlEscaped();
        const QString after = ToQt(std::string_view(shown).substr(shortcut + 1)).toHtmlEscaped();
        label->setTextFormat(Qt::RichText);
        label->setText(QStringLiteral("<span style=\"white-space:pre-wrap\">") + before +
                       QStringLiteral("<u>") + letter + QStringLiteral("</u>") + after +
                       QStringLiteral("</span>"));
      }
    }
  } else if (presentation_.fg_color) {
    QPalette p = widget_->palette();
    if (std::optional<QColor> c = internal::QtColor(*presentation_.fg_color)) {
      p.setColor(QPalette::Window, *c);
    }
    widget_->setPalette(p);
  }
}

}  // namespace plat::gui
