#include "keyboard/ConsoleKeys.h"

#include <algorithm>
#include <array>

#include "codepage/Cp437.h"
#include "keyboard/KeyLayout.h"

namespace zorbel {
namespace {

constexpr uint32_t kAlt = console_state::kLeftAltPressed | console_state::kRightAltPressed;
constexpr uint32_t kCtrl = console_state::kLeftCtrlPressed | console_state::kRightCtrlPressed;

template <typename Key>
struct VirtualKeyOf {
  uint16_t virtualKey;
  Key key;
};

// clang-format off
constexpr std::array<VirtualKeyOf<NamedKey>, 22> kNamedKeys{{
    {vk::kUp, NamedKey::kUp},        {vk::kDown, NamedKey::kDown},
    {vk::kRight, NamedKey::kRight},  {vk::kLeft, NamedKey::kLeft},
    {vk::kHome, NamedKey::kHome},    {vk::kEnd, NamedKey::kEnd},
    {vk::kInsert, NamedKey::kIns},   {vk::kDelete, NamedKey::kDel},
    {vk::kPrior, NamedKey::kPgUp},   {vk::kNext, NamedKey::kPgDn},
    {vk::kF1, NamedKey::kF1},        {vk::kF1 + 1, NamedKey::kF2},
    {vk::kF1 + 2, NamedKey::kF3},    {vk::kF1 + 3, NamedKey::kF4},
    {vk::kF1 + 4, NamedKey::kF5},    {vk::kF1 + 5, NamedKey::kF6},
    {vk::kF1 + 6, NamedKey::kF7},    {vk::kF1 + 7, NamedKey::kF8},
    {vk::kF1 + 8, NamedKey::kF9},    {vk::kF1 + 9, NamedKey::kF10},
    {vk::kF1 + 10, NamedKey::kF11},  {vk::kF1 + 11, NamedKey::kF12},
}};

// The console reports Ctrl with Num Lock as Pause, and Ctrl with Pause as VK_CANCEL: so Pause,
// whatever is held, is the PC's Ctrl with Num Lock, and Num Lock itself only where a console
// leaves it alone.
constexpr std::array<VirtualKeyOf<PcKey>, 21> kPcKeys{{
    {vk::kBack, PcKey::kBackspace},      {vk::kTab, PcKey::kTab},
    {vk::kEscape, PcKey::kEsc},          {vk::kNumLock, PcKey::kNumLock},
    {vk::kSnapshot, PcKey::kPrintScreen},
    {vk::kNumpad0, PcKey::kKeypad0},     {vk::kNumpad0 + 1, PcKey::kKeypad1},
    {vk::kNumpad0 + 2, PcKey::kKeypad2}, {vk::kNumpad0 + 3, PcKey::kKeypad3},
    {vk::kNumpad0 + 4, PcKey::kKeypad4}, {vk::kNumpad0 + 5, PcKey::kKeypad5},
    {vk::kNumpad0 + 6, PcKey::kKeypad6}, {vk::kNumpad0 + 7, PcKey::kKeypad7},
    {vk::kNumpad0 + 8, PcKey::kKeypad8}, {vk::kNumpad0 + 9, PcKey::kKeypad9},
    {vk::kDecimal, PcKey::kKeypadDecimal}, {vk::kDivide, PcKey::kKeypadDivide},
    {vk::kMultiply, PcKey::kKeypadMultiply}, {vk::kSubtract, PcKey::kKeypadMinus},
    {vk::kAdd, PcKey::kKeypadPlus},      {vk::kReturn, PcKey::kEnter},
}};

// The US layout's unshifted characters of the punctuation keys (VK_OEM_*), for an event without
// a scan code.
constexpr std::array<VirtualKeyOf<char>, 12> kPunctuationKeys{{
    {0xBA, ';'}, {0xBB, '='}, {0xBC, ','}, {0xBD, '-'}, {0xBE, '.'}, {0xBF, '/'},
    {0xC0, '`'}, {0xDB, '['}, {0xDC, '\\'}, {0xDD, ']'}, {0xDE, '\''}, {vk::kSpace, ' '},
}};
// clang-format on

template <typename Key, std::size_t N>
const Key* Find(const std::array<VirtualKeyOf<Key>, N>& table, uint16_t virtualKey) {
  const auto* row = std::find_if(table.begin(), table.end(), [virtualKey](const auto& r) {
    return r.virtualKey == virtualKey;
  });
  return row == table.end() ? nullptr : &row->key;
}

bool IsLetter(uint16_t virtualKey) {
  return virtualKey >= 'A' && virtualKey <= 'Z';
}

// The main-block key an event with Ctrl or Alt was typed on, as its unshifted US character: a
// letter as the layout names it (Ctrl+Z is Ctrl+Z on every layout), any other key by where it
// sits, which its scan code tells.
std::optional<char> MainBlockKeyOf(const ConsoleKeyEvent& event) {
  if (IsLetter(event.virtualKey)) return static_cast<char>(event.virtualKey - 'A' + 'a');
  if (event.scanCode != 0) {
    if (auto key = MainBlockKeyAt(static_cast<uint8_t>(event.scanCode))) return key;
  }
  if (event.virtualKey >= '0' && event.virtualKey <= '9') {
    return static_cast<char>(event.virtualKey);
  }
  if (const char* key = Find(kPunctuationKeys, event.virtualKey)) return *key;
  return std::nullopt;
}

// A character typed, with the scan code of the key it came from, or the US layout's for an
// event that names none.
std::optional<KeyPress> CharacterKey(const ConsoleKeyEvent& event, uint8_t flags) {
  const char16_t character = event.character;
  std::optional<KeyPress> key;
  if (character < 0x80) {
    key = KeyOfByte(static_cast<uint8_t>(character));
  } else if (auto code = Cp437FromCodePoint(character)) {
    key = KeyPress{*code, 0, 0};
  }
  if (!key) return std::nullopt;
  if (event.scanCode != 0 && event.scanCode <= 0xFF) {
    key->scanCode = static_cast<uint8_t>(event.scanCode);
  }
  key->shiftFlags = flags;
  return key;
}

}  // namespace

uint8_t ConsoleShiftFlags(uint32_t controlKeyState) noexcept {
  uint8_t flags = 0;
  if (controlKeyState & console_state::kShiftPressed) flags |= shift::kShift;
  if (controlKeyState & kCtrl) flags |= shift::kCtrl;
  if (controlKeyState & kAlt) flags |= shift::kAlt;
  if (controlKeyState & console_state::kNumLockOn) flags |= shift::kNumLock;
  if (controlKeyState & console_state::kCapsLockOn) flags |= shift::kCapsLock;
  if (controlKeyState & console_state::kEnhancedKey) flags |= shift::kExtended;
  return flags;
}

std::optional<KeyPress> ConsoleKeyPress(const ConsoleKeyEvent& event) noexcept {
  const uint8_t flags = ConsoleShiftFlags(event.controlKeyState);
  if (!event.keyDown) {
    // A character typed as Alt with its code on the keypad comes when Alt is let go; a PC gives
    // it with scan code 0.
    if (event.virtualKey != vk::kMenu || event.character == 0) return std::nullopt;
    auto key = CharacterKey(ConsoleKeyEvent{.character = event.character}, flags);
    if (key) key->scanCode = 0;
    return key;
  }
  if (event.virtualKey == vk::kCancel) return kCtrlBreak;
  if (event.virtualKey == vk::kPause) {
    return KeyOfPcKey(PcKey::kNumLock, static_cast<uint8_t>(flags | shift::kCtrl));
  }
  if (const NamedKey* named = Find(kNamedKeys, event.virtualKey)) {
    // The extended prefix as the console saw it: the cursor block has it, the keypad not.
    KeyPress key = KeyOfNamedKey(*named, flags);
    key.shiftFlags = flags;
    return key;
  }
  if (const PcKey* pcKey = Find(kPcKeys, event.virtualKey)) {
    // The keypad's Enter is Enter with the extended prefix.
    const bool keypadEnter = *pcKey == PcKey::kEnter && (flags & shift::kExtended);
    return KeyOfPcKey(keypadEnter ? PcKey::kKeypadEnter : *pcKey, flags);
  }
  // Windows reports AltGr as left Ctrl with right Alt; what it types (or nothing, for a dead key)
  // is a character, as is any character typed with Ctrl and Alt.
  constexpr uint32_t kAltGr = console_state::kLeftCtrlPressed | console_state::kRightAltPressed;
  const bool ctrlOrAlt = (flags & (shift::kCtrl | shift::kAlt)) != 0;
  const bool altGr = (event.controlKeyState & kAltGr) == kAltGr ||
                     ((flags & shift::kCtrl) && (flags & shift::kAlt) && event.character >= 0x20);
  if (ctrlOrAlt && !altGr) {
    const std::optional<char> plain = MainBlockKeyOf(event);
    if (!plain) return std::nullopt;
    auto key = KeyOfMainBlockKey(*plain, flags);
    // A letter's key press carries its own key's scan code on every layout.
    if (key && IsLetter(event.virtualKey) && event.scanCode != 0 && event.scanCode <= 0xFF) {
      key->scanCode = static_cast<uint8_t>(event.scanCode);
    }
    return key;
  }
  // A shift or lock key, a dead key, a key without a character: nothing.
  if (event.character == 0) return std::nullopt;
  return CharacterKey(event, flags);
}

KeyPress ConsoleCtrlC() noexcept {
  return *KeyOfMainBlockKey('c', shift::kCtrl);
}

bool BreakPairing::IsNewPress(Source source, Clock::time_point now) {
  if (unpaired_ && *unpaired_ != source && now - unpairedAt_ <= kPairWindow) {
    unpaired_.reset();
    return false;
  }
  unpaired_ = source;
  unpairedAt_ = now;
  return true;
}

}  // namespace zorbel
