#include "platform/gui/unique_mnemonics.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "platform/gui/runtime.h"

namespace plat::gui {
namespace {

TEST(UniqueMnemonicsTest, LettersAndFreeLetters) {
  struct Case {
    const char* text;
    QChar letter;
    const char* taken;
    const char* freed;
  };
  const Case cases[] = {
      {"&Eigenschaften", u'e', "e", "E&igenschaften"},
      {"&Eigenschaften", u'e', "eig", "Eige&nschaften"},
      {"Ein&stellungen >>", u's', "se", "E&instellungen >>"},
      {"Drucken && Senden", QChar(), "", "&Drucken && Senden"},
      {"&&Los &Go", u'g', "gl", "&&L&os Go"},
      {"&Ab", u'a', "ab", "&Ab"},  // nothing free: as it was
      {"", QChar(), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(MnemonicOf(text), c.letter);
    EXPECT_EQ(WithFreeMnemonic(text, QString::fromUtf8(c.taken)), QString::fromUtf8(c.freed));
  }
}

// Two buttons of one letter: the later one moves, also after the earlier
// one named its state anew when it was pressed.
TEST(UniqueMnemonicsTest, LaterButtonsTakeAFreeLetterAgainAfterAPress) {
  EnsureApplication();
  QWidget window;
  auto* properties = new QPushButton(QStringLiteral("&Eigenschaften"), &window);
  auto* options = new QPushButton(QStringLiteral("&Einstellungen >>"), &window);
  auto* print = new QPushButton(QStringLiteral("&Drucken"), &window);
  QObject::connect(options, &QPushButton::clicked, options, [options] {
    options->setText(QStringLiteral("&Einstellungen <<"));
  });
  UniqueMnemonics(window);
  EXPECT_EQ(properties->text(), QStringLiteral("&Eigenschaften"));
  EXPECT_EQ(options->text(), QStringLiteral("E&instellungen >>"));
  EXPECT_EQ(print->text(), QStringLiteral("&Drucken"));
  options->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(options->text(), QStringLiteral("E&instellungen <<"));
}

}  // namespace
}  // namespace plat::gui
