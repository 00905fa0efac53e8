#pragma once
// Key codes as the system's windows and controls see them:
//  - a printable character: its code page 1252 code, 32 to 255;
//  - Ctrl with a letter: 1 to 26 (Ctrl+A = 1);
//  - Backspace 8, Tab 9, Ctrl+Return 10, Return 13, Esc 27;
//  - every other key: 65536 plus its Windows virtual-key code (F3 = 65650,
//    Down = 65576); Alt+letter and Alt+digit are such keys as well
//    (Alt+Y = 327769);
//  - Shift adds 131072, Alt 262144, Ctrl 524288 (Shift+Tab = 131081,
//    Ctrl+F4 = 589939, Alt+Down = 327720).
// 0 means "no key" (a lone modifier, a key without a code).
// Thread safety: pure functions.

#include <string>
#include <string_view>

namespace plat::gui {

inline constexpr int kKeyVirtual = 65536;
inline constexpr int kKeyShift = 131072;
inline constexpr int kKeyAlt = 262144;
inline constexpr int kKeyCtrl = 524288;

inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyCtrlReturn = 10;
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeySpace = 32;

// Windows virtual-key codes the system names.
inline constexpr int kVkPageUp = 33;
inline constexpr int kVkPageDown = 34;
inline constexpr int kVkEnd = 35;
inline constexpr int kVkHome = 36;
inline constexpr int kVkLeft = 37;
inline constexpr int kVkUp = 38;
inline constexpr int kVkRight = 39;
inline constexpr int kVkDown = 40;
inline constexpr int kVkInsert = 45;
inline constexpr int kVkDelete = 46;
inline constexpr int kVkF1 = 112;  // F1..F24 follow on

inline constexpr int VirtualKey(int vk) { return kKeyVirtual + vk; }
inline constexpr int kKeyUp = VirtualKey(kVkUp);
inline constexpr int kKeyDown = VirtualKey(kVkDown);
inline constexpr int kKeyLeft = VirtualKey(kVkLeft);
inline constexpr int kKeyRight = VirtualKey(kVkRight);
inline constexpr int kKeyHome = VirtualKey(kVkHome);
inline constexpr int kKeyEnd = VirtualKey(kVkEnd);
inline constexpr int kKeyPageUp = VirtualKey(kVkPageUp);
inline constexpr int kKeyPageDown = VirtualKey(kVkPageDown);
inline constexpr int kKeyInsert = VirtualKey(kVkInsert);
inline constexpr int kKeyDelete = VirtualKey(kVkDelete);
inline constexpr int FunctionKey(int n) { return kKeyVirtual + kVkF1 + n - 1; }
inline constexpr int kKeyShiftTab = kKeyShift + kKeyTab;
inline constexpr int kKeyAltF4 = kKeyAlt + FunctionKey(4);
inline constexpr int kKeyCtrlF4 = kKeyCtrl + FunctionKey(4);
inline constexpr int kKeyShiftF4 = kKeyShift + FunctionKey(4);
// Alt with a letter or digit; `c` is taken in upper case.
int AltKey(char c);

// A key press as Qt reports it (Qt::Key, Qt::KeyboardModifiers as int, the
// text the key types) to the system's key code.
int KeyCodeFromQt(int qt_key, int qt_modifiers, std::u16string_view text);

// The Qt key press that types `code`: what a posted key is replayed as.
struct QtKeyPress {
  int key = 0;        // Qt::Key
  int modifiers = 0;  // Qt::KeyboardModifiers
  std::u16string text;
};
QtKeyPress QtKeyFromCode(int code);

}  // namespace plat::gui
