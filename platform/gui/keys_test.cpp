#include "platform/gui/keys.h"

#include <gtest/gtest.h>

#include <Qt>

namespace plat::gui {
namespace {

struct KeyCase {
  const char* name;
  int qt_key;
  int modifiers;
  std::u16string text;
  int code;
};

const KeyCase kKeyCases[] = {
    {"Return", Qt::Key_Return, 0, u"\r", 13},
    {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier, u"\r", 13},
    {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, u"", 10},
    {"Esc", Qt::Key_Escape, 0, u"\x1b", 27},
    {"Backspace", Qt::Key_Backspace, 0, u"\b", 8},
    {"Tab", Qt::Key_Tab, 0, u"\t", 9},
    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, u"", 131081},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, u"\x01", 1},
    {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, u"\x1a", 26},
    {"Alt+Y", Qt::Key_Y, Qt::AltModifier, u"y", 327769},
    {"Alt+Q", Qt::Key_Q, Qt::AltModifier, u"q", 327761},
    {"Alt+0", Qt::Key_0, Qt::AltModifier, u"0", 327728},
    {"Alt+Down", Qt::Key_Down, Qt::AltModifier, u"", 327720},
    {"F3", Qt::Key_F3, 0, u"", 65650},
    {"F4", Qt::Key_F4, 0, u"", 65651},
    {"Alt+F4", Qt::Key_F4, Qt::AltModifier, u"", 327795},
    {"Ctrl+F4", Qt::Key_F4, Qt::ControlModifier, u"", 589939},
    {"Shift+F4", Qt::Key_F4, Qt::ShiftModifier, u"", 196723},
    {"Up", Qt::Key_Up, 0, u"", 65574},
    {"Down", Qt::Key_Down, 0, u"", 65576},
    {"Left", Qt::Key_Left, 0, u"", 65573},
    {"Delete", Qt::Key_Delete, 0, u"\x7f", 65582},
    {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, u"", 196647},
    {"Shift+End", Qt::Key_End, Qt::ShiftModifier, u"", 196643},
    {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, u"", 589861},
    {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, u"", 589860},
    {"PgDn", Qt::Key_PageDown, 0, u"", 65570},
    {"a", Qt::Key_A, 0, u"a", 'a'},
    {"Shift+a", Qt::Key_A, Qt::ShiftModifier, u"A", 'A'},
    {"space", Qt::Key_Space, 0, u" ", 32},
    {"a umlaut", Qt::Key_Adiaeresis, 0, u"\u00e4", 0xE4},
    {"sharp s", Qt::Key_ssharp, 0, u"\u00df", 0xDF},
    {"euro sign, 0x80 in 1252", Qt::Key_unknown, 0, u"\u20ac", 0x80},
    {"AltGr+Q as Ctrl+Alt types @", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, u"@", '@'},
    {"input-method text without a key", 0, 0, u"\u00f6", 0xF6},
    {"a character 1252 lacks", 0, 0, u"\u4e2d", 0},
    {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, u"", 0},
    {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, u"", 0},
};

TEST(KeyCodeTest, QtKeyPressesGiveTheSystemsCodes) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyCodeFromQt(c.qt_key, c.modifiers, c.text), c.code);
  }
}

TEST(KeyCodeTest, NamedConstantsAgreeWithTheTable) {
  EXPECT_EQ(kKeyCtrlF4, 589939);
  EXPECT_EQ(kKeyShiftTab, 131081);
  EXPECT_EQ(AltKey('y'), 327769);
  EXPECT_EQ(kKeyAlt + kKeyDown, 327720);
  EXPECT_EQ(FunctionKey(3), 65650);
  EXPECT_EQ(kKeyAltF4, 327795);
}

// A posted key is replayed to a widget as a Qt key press; that press must
// read back as the same code, or a posted Tab or date character would turn
// into another key on the way.
TEST(KeyCodeTest, ReplayedPressReadsBackAsTheSameCode) {
  const int codes[] = {8,      9,      10,     13,    27,     32,     'a',    'Z',
                       '5',    0xE4,   0x80,   1,     26,     65650,  131081, 327769,
                       327720, 589939, 196723, 65582, 589861, 327795, 65574,  AltKey('0')};
  for (int code : codes) {
    SCOPED_TRACE(code);
    const QtKeyPress press = QtKeyFromCode(code);
    EXPECT_EQ(KeyCodeFromQt(press.key, press.modifiers, press.text), code);
  }
}

}  // namespace
}  // namespace plat::gui
