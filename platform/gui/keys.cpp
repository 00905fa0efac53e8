#include "platform/gui/keys.h"

#include <QChar>
#include <Qt>
#include <array>
#include <utility>

#include "platform/text/cp1252.h"

namespace plat::gui {
namespace {

// Qt keys without a character of their own, and the Windows virtual-key code
// the system knows them by.
constexpr std::array<std::pair<int, int>, 23> kNamedKeys = {{
    {Qt::Key_PageUp, kVkPageUp}, {Qt::Key_PageDown, kVkPageDown},
    {Qt::Key_End, kVkEnd},       {Qt::Key_Home, kVkHome},
    {Qt::Key_Left, kVkLeft},     {Qt::Key_Up, kVkUp},
    {Qt::Key_Right, kVkRight},   {Qt::Key_Down, kVkDown},
    {Qt::Key_Insert, kVkInsert}, {Qt::Key_Delete, kVkDelete},
    {Qt::Key_Pause, 19},         {Qt::Key_Print, 44},
    {Qt::Key_Clear, 12},         {Qt::Key_Menu, 93},
    {Qt::Key_Space, 32},         {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},        {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},       {Qt::Key_Asterisk, 106},
    {Qt::Key_Slash, 111},        {Qt::Key_NumberSign, 191},
    {Qt::Key_Equal, 187},
}};

bool IsModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}

int VirtualKeyOf(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return key;  // the same numbers
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return kVkF1 + (key - Qt::Key_F1);
  for (const auto& [qt, vk] : kNamedKeys) {
    if (qt == key) return vk;
  }
  return 0;
}

int QtKeyOfVirtual(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= kVkF1 && vk < kVkF1 + 24) return Qt::Key_F1 + (vk - kVkF1);
  for (const auto& [qt, v] : kNamedKeys) {
    if (v == vk) return qt;
  }
  return Qt::Key_unknown;
}

// The 1252 byte a key's text types, or 0 when it types nothing printable.
int PrintableCode(std::u16string_view text) {
  if (text.size() != 1) return 0;
  const char32_t cp = text[0];
  if (cp < 32 || cp == 127 || (cp >= 0x80 && cp < 0xA0)) return 0;
  const unsigned char byte = static_cast<unsigned char>(plat::text::CodePointToCp1252(cp));
  if (byte == '?' && cp != U'?') return 0;
  return byte;
}

}  // namespace

int AltKey(char c) {
  const int upper = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : static_cast<unsigned char>(c);
  return kKeyAlt + kKeyVirtual + upper;
}

int KeyCodeFromQt(int qt_key, int qt_modifiers, std::u16string_view text) {
  if (IsModifierKey(qt_key) || qt_key == 0 || qt_key == Qt::Key_unknown) {
    // Input-method text may come without a key.
    if (qt_key == 0 || qt_key == Qt::Key_unknown) return PrintableCode(text);
    return 0;
  }
  bool shift = (qt_modifiers & Qt::ShiftModifier) != 0;
  const bool ctrl = (qt_modifiers & Qt::ControlModifier) != 0;
  const bool alt = (qt_modifiers & Qt::AltModifier) != 0;
  if (qt_key == Qt::Key_Backtab) {
    qt_key = Qt::Key_Tab;
    shift = true;
  }
  const int flags = (shift ? kKeyShift : 0) + (alt ? kKeyAlt : 0) + (ctrl ? kKeyCtrl : 0);
  switch (qt_key) {
    case Qt::Key_Backspace:
      return kKeyBackspace + flags;
    case Qt::Key_Tab:
      return kKeyTab + flags;
    case Qt::Key_Escape:
      return kKeyEsc + flags;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return ctrl ? kKeyCtrlReturn + flags - kKeyCtrl : kKeyReturn + flags;
    default:
      break;
  }
  // Ctrl+Alt together is how AltGr arrives on some keyboards: the character counts.
  if (ctrl == alt) {
    if (const int printable = PrintableCode(text); printable != 0) return printable;
  }
  if (ctrl && !alt && qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return qt_key - Qt::Key_A + 1;
  const int vk = VirtualKeyOf(qt_key);
  if (vk == 0) return (ctrl || alt) ? 0 : PrintableCode(text);
  if (vk == 32 && !ctrl && !alt) return kKeySpace;
  return kKeyVirtual + vk + flags;
}

QtKeyPress QtKeyFromCode(int code) {
  QtKeyPress press;
  if (code >= 32 && code <= 255) {
    const char32_t cp = plat::text::Cp1252ToCodePoint(static_cast<unsigned char>(code));
    press.text = std::u16string(1, static_cast<char16_t>(cp));
    press.key = static_cast<int>(QChar(static_cast<char16_t>(cp)).toUpper().unicode());
    return press;
  }
  if (code > 0 && code < 32) {
    switch (code) {
      case kKeyBackspace:
        press.key = Qt::Key_Backspace;
        press.text = u"\b";
        return press;
      case kKeyTab:
        press.key = Qt::Key_Tab;
        press.text = u"\t";
        return press;
      case kKeyReturn:
        press.key = Qt::Key_Return;
        press.text = u"\r";
        return press;
      case kKeyCtrlReturn:
        press.key = Qt::Key_Return;
        press.modifiers = Qt::ControlModifier;
        press.text = u"\n";
        return press;
      case kKeyEsc:
        press.key = Qt::Key_Escape;
        press.text = u"\x1b";
        return press;
      default:
        if (code <= 26) {
          press.key = Qt::Key_A + code - 1;
          press.modifiers = Qt::ControlModifier;
          press.text = std::u16string(1, static_cast<char16_t>(code));
        }
        return press;
    }
  }
  if (code < 0) return press;
  if (code & kKeyShift) press.modifiers |= Qt::ShiftModifier;
  if (code & kKeyAlt) press.modifiers |= Qt::AltModifier;
  if (code & kKeyCtrl) press.modifiers |= Qt::ControlModifier;
  const int base = code & (kKeyVirtual | 0xFFFF);
  if (base & kKeyVirtual) {
    press.key = QtKeyOfVirtual(base - kKeyVirtual);
    if (press.key == Qt::Key_Space) press.text = u" ";
    return press;
  }
  const QtKeyPress plain = QtKeyFromCode(base);
  press.key = plain.key;
  press.text = plain.text;
  if (press.key == Qt::Key_Tab && (press.modifiers & Qt::ShiftModifier)) {
    press.key = Qt::Key_Backtab;
    press.text.clear();
  }
  return press;
}

}  // namespace plat::gui
