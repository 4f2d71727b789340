#include "keyboard/KeyDecoder.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "keyboard/KeyLayout.h"
#include "keyboard/KittyKeys.h"
#include "keyboard/Utf8Keys.h"

namespace zorbel {
namespace {

constexpr uint8_t kEscByte = 0x1B;
constexpr uint8_t kBelByte = 0x07;
constexpr KeyPress kEscKey{27, scan::kEsc, 0};

// A sequence ended by a letter: ESC [ letter or ESC O letter, optionally with "1;m" before the
// letter for the modifier m. impliedFlags: shift flags the form itself stands for.
struct FinalForm {
  char finalByte;
  NamedKey key;
  uint8_t impliedFlags;
};

// CSI forms (ESC [). SS3 (ESC O) sends the same letters for F1-F4 and for the cursor keys of a
// terminal in application mode, all but the last row.
constexpr std::array<FinalForm, 11> kCsiForms{{
    {'A', NamedKey::kUp, 0},
    {'B', NamedKey::kDown, 0},
    {'C', NamedKey::kRight, 0},
    {'D', NamedKey::kLeft, 0},
    {'H', NamedKey::kHome, 0},
    {'F', NamedKey::kEnd, 0},
    {'P', NamedKey::kF1, 0},  // xterm's F1-F4 when a modifier is held
    {'Q', NamedKey::kF2, 0},
    {'R', NamedKey::kF3, 0},
    {'S', NamedKey::kF4, 0},
    {'Z', NamedKey::kBackTab, shift::kShift},
}};

constexpr std::span<const FinalForm> kSs3Forms{kCsiForms.data(), kCsiForms.size() - 1};

// The Linux console's F1-F5: ESC [ [ A … E.
constexpr std::array<FinalForm, 5> kLinuxFunctionKeyForms{{
    {'A', NamedKey::kF1, 0},
    {'B', NamedKey::kF2, 0},
    {'C', NamedKey::kF3, 0},
    {'D', NamedKey::kF4, 0},
    {'E', NamedKey::kF5, 0},
}};

// ESC [ n ~ and ESC [ n ; m ~.
struct TildeForm {
  int number;
  NamedKey key;
  uint8_t impliedFlags;
};

constexpr std::array<TildeForm, 28> kTildeForms{{
    {1, NamedKey::kHome, 0},
    {2, NamedKey::kIns, 0},
    {3, NamedKey::kDel, 0},
    {4, NamedKey::kEnd, 0},
    {5, NamedKey::kPgUp, 0},
    {6, NamedKey::kPgDn, 0},
    {7, NamedKey::kHome, 0},  // rxvt and screen
    {8, NamedKey::kEnd, 0},
    {11, NamedKey::kF1, 0},  // older xterm and rxvt
    {12, NamedKey::kF2, 0},
    {13, NamedKey::kF3, 0},
    {14, NamedKey::kF4, 0},
    {15, NamedKey::kF5, 0},
    {17, NamedKey::kF6, 0},
    {18, NamedKey::kF7, 0},
    {19, NamedKey::kF8, 0},
    {20, NamedKey::kF9, 0},
    {21, NamedKey::kF10, 0},
    {23, NamedKey::kF11, 0},
    {24, NamedKey::kF12, 0},
    // The Linux console and rxvt send Shift+F3 … Shift+F10 as F13 … F20.
    {25, NamedKey::kF3, shift::kShift},
    {26, NamedKey::kF4, shift::kShift},
    {28, NamedKey::kF5, shift::kShift},
    {29, NamedKey::kF6, shift::kShift},
    {31, NamedKey::kF7, shift::kShift},
    {32, NamedKey::kF8, shift::kShift},
    {33, NamedKey::kF9, shift::kShift},
    {34, NamedKey::kF10, shift::kShift},
}};

const FinalForm* FindFinalForm(std::span<const FinalForm> forms, uint8_t finalByte) {
  auto it = std::find_if(forms.begin(), forms.end(), [finalByte](const FinalForm& form) {
    return form.finalByte == finalByte;
  });
  return it == forms.end() ? nullptr : &*it;
}

const TildeForm* FindTildeForm(int number) {
  auto it = std::find_if(kTildeForms.begin(), kTildeForms.end(),
                         [number](const TildeForm& form) { return form.number == number; });
  return it == kTildeForms.end() ? nullptr : &*it;
}

// Parameters of a key sequence: decimal numbers separated by ";", an empty one standing for 1.
// Legacy forms have at most two, each at most 999. The kitty protocol's have up to three
// fields, each of sub-fields after ":": the first sub-fields of the first two are the key's
// number and the modifiers, the second of the modifiers the event type; the third field (the
// text) is not needed. Anything else (private markers, intermediates) is no key.
struct Parameters {
  int values[2] = {1, 1};
  int count = 0;
  int eventType = 1;
};

constexpr int kReleaseEvent = 3;

std::optional<Parameters> ParseParameters(std::string_view text, KeyForms forms) {
  Parameters parameters;
  if (text.empty()) return parameters;
  const bool kitty = forms == KeyForms::kKittyProtocol;
  const int fieldLimit = kitty ? 3 : 2;
  const int valueLimit = kitty ? 0x10FFFF : 999;
  int field = 0;
  int subField = 0;
  int value = 0;
  bool digits = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i == text.size() ? ';' : text[i];
    if (c == ';' || (c == ':' && kitty)) {
      if (field == fieldLimit) return std::nullopt;
      const int given = digits ? value : 1;
      if (field < 2 && subField == 0) parameters.values[field] = given;
      if (field == 1 && subField == 1) parameters.eventType = given;
      if (c == ':') {
        ++subField;
      } else {
        ++field;
        subField = 0;
      }
      value = 0;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > valueLimit) return std::nullopt;
      digits = true;
    } else {
      return std::nullopt;
    }
  }
  parameters.count = std::min(field, 2);
  return parameters;
}

// The introducers of ECMA-48's control strings after ESC: OSC, DCS, SOS, PM, APC.
bool IsStringIntroducer(uint8_t byte) {
  return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_';
}

bool IsFinalByte(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsParameterOrIntermediateByte(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

std::optional<KeyPress> NamedKeyPress(NamedKey key, uint8_t impliedFlags,
                                      std::optional<uint8_t> flags) {
  if (!flags) return std::nullopt;
  return KeyOfNamedKey(key, *flags | impliedFlags);
}

}  // namespace

std::vector<KeyPress> KeyDecoder::Feed(std::string_view bytes, Clock::time_point now) {
  std::vector<KeyPress> out;
  if (auto key = Timeout(now)) out.push_back(*key);
  for (char c : bytes)
    Take(static_cast<uint8_t>(c), out);
  if (!bytes.empty()) lastByteAt_ = now;
  return out;
}

std::optional<InputDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return lastByteAt_ + kEscTimeout;
}

std::optional<KeyPress> KeyDecoder::Timeout(Clock::time_point now) {
  auto deadline = Deadline();
  if (!deadline || now < *deadline) return std::nullopt;
  State state = std::exchange(state_, State::kGround);
  if (state == State::kEscape || state == State::kStringEscape) return kEscKey;
  // ESC [, ESC O or a string's introducer with nothing after it was Alt with that key.
  if ((state == State::kSequence || state == State::kString) && parameterLength_ == 0 &&
      !unknown_) {
    return AltKeyOfByte(static_cast<uint8_t>(introducer_));
  }
  return std::nullopt;
}

void KeyDecoder::Take(uint8_t byte, std::vector<KeyPress>& out) {
  switch (state_) {
    case State::kGround:
      return TakeInGround(byte, out);
    case State::kEscape:
      return TakeAfterEscape(byte, out);
    case State::kSequence:
      return TakeInSequence(byte, out);
    case State::kLinuxFunctionKey:
      return TakeLinuxFunctionKey(byte, out);
    case State::kString:
      return TakeInString(byte);
    case State::kStringEscape:
      return TakeInStringEscape(byte, out);
  }
}

void KeyDecoder::TakeInGround(uint8_t byte, std::vector<KeyPress>& out) {
  if (TakeUtf8Byte(utf8_, byte, out)) return;
  if (byte == kEscByte) {
    state_ = State::kEscape;
  } else if (auto key = KeyOfByte(byte)) {
    out.push_back(*key);
  }
}

void KeyDecoder::TakeAfterEscape(uint8_t byte, std::vector<KeyPress>& out) {
  if (byte == kEscByte) {
    // The first ESC was the Esc key; the second may begin a sequence of its own.
    out.push_back(kEscKey);
  } else if (byte == '[' || byte == 'O') {
    StartSequence(static_cast<char>(byte));
  } else if (IsStringIntroducer(byte)) {
    StartSequence(static_cast<char>(byte));
    state_ = State::kString;
  } else if (byte >= 0x80) {
    // Alt has no code page 437 form: the Esc key, then the character.
    out.push_back(kEscKey);
    state_ = State::kGround;
    TakeInGround(byte, out);
  } else {
    state_ = State::kGround;
    if (auto key = AltKeyOfByte(byte)) out.push_back(*key);
  }
}

void KeyDecoder::StartSequence(char introducer) {
  state_ = State::kSequence;
  introducer_ = introducer;
  parameterLength_ = 0;
  unknown_ = false;
}

void KeyDecoder::TakeInSequence(uint8_t byte, std::vector<KeyPress>& out) {
  if (introducer_ == '[' && byte == '[' && parameterLength_ == 0 && !unknown_) {
    state_ = State::kLinuxFunctionKey;
  } else if (IsParameterOrIntermediateByte(byte)) {
    if (parameterLength_ < parameters_.size()) {
      parameters_[parameterLength_++] = static_cast<char>(byte);
    } else {
      unknown_ = true;
    }
  } else if (IsFinalByte(byte)) {
    state_ = State::kGround;
    if (auto key = FinishSequence(byte)) out.push_back(*key);
  } else {
    // A control or non-ASCII byte cannot be part of a sequence: the sequence so far is
    // dropped and the byte counts by itself.
    state_ = State::kGround;
    TakeInGround(byte, out);
  }
}

void KeyDecoder::TakeLinuxFunctionKey(uint8_t byte, std::vector<KeyPress>& out) {
  if (IsFinalByte(byte)) {
    state_ = State::kGround;
    if (const auto* form = FindFinalForm(kLinuxFunctionKeyForms, byte)) {
      out.push_back(KeyOfNamedKey(form->key, form->impliedFlags));
    }
  } else if (IsParameterOrIntermediateByte(byte)) {
    // Not a form the console sends: drop it whole, up to its final byte.
    state_ = State::kSequence;
    unknown_ = true;
  } else {
    state_ = State::kGround;
    TakeInGround(byte, out);
  }
}

void KeyDecoder::TakeInString(uint8_t byte) {
  if (byte == kBelByte) {
    state_ = State::kGround;
  } else if (byte == kEscByte) {
    state_ = State::kStringEscape;
  } else {
    unknown_ = true;  // no longer the introducer alone
  }
}

void KeyDecoder::TakeInStringEscape(uint8_t byte, std::vector<KeyPress>& out) {
  // ESC \ is ST. Any other ESC ends the string as well and is an ESC like any other.
  if (byte == '\\') {
    state_ = State::kGround;
    return;
  }
  state_ = State::kEscape;
  TakeAfterEscape(byte, out);
}

std::optional<KeyPress> KeyDecoder::FinishSequence(uint8_t finalByte) const {
  if (unknown_) return std::nullopt;
  auto parameters = ParseParameters(std::string_view(parameters_.data(), parameterLength_), forms_);
  // Releases come only when asked for; a press is what a key gives.
  if (!parameters || parameters->eventType == kReleaseEvent) return std::nullopt;
  const auto& values = parameters->values;

  if (forms_ == KeyForms::kKittyProtocol && introducer_ == '[' && finalByte == 'u') {
    if (parameters->count == 0) return std::nullopt;
    const auto flags = KittyModifierFlags(values[1]);
    if (!flags) return std::nullopt;
    return KittyKeyPress(values[0], *flags);
  }

  if (introducer_ == '[' && finalByte == '~') {
    if (parameters->count == 0) return std::nullopt;
    const auto* form = FindTildeForm(values[0]);
    if (!form) return std::nullopt;
    return NamedKeyPress(form->key, form->impliedFlags, FlagsOfModifier(values[1]));
  }

  const FinalForm* form = introducer_ == '[' ? FindFinalForm(kCsiForms, finalByte)
                                             : FindFinalForm(kSs3Forms, finalByte);
  if (!form) return std::nullopt;
  int modifier = 1;
  if (parameters->count == 2) {
    // "1;m": xterm's form of a modified key.
    if (values[0] != 1) return std::nullopt;
    modifier = values[1];
  } else if (parameters->count == 1) {
    // CSI 1 A is a plain key; SS3 m P is an older xterm's modified F1-F4.
    if (introducer_ == '[' && values[0] != 1) return std::nullopt;
    modifier = values[0];
  }
  return NamedKeyPress(form->key, form->impliedFlags, FlagsOfModifier(modifier));
}

std::optional<uint8_t> KeyDecoder::FlagsOfModifier(int modifier) const {
  // The protocol's modifiers add the locks to xterm's.
  return forms_ == KeyForms::kKittyProtocol ? KittyModifierFlags(modifier)
                                            : ModifierFlags(modifier);
}

}  // namespace zorbel
