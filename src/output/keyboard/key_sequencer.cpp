#include "output/keyboard/key_sequencer.h"

#include "output/text_edits.h"
#include "settings/fields/keyboard.h"

namespace kestro::output {
namespace {

using namespace usage;

constexpr int kKeyDelayUnitMs = 2;
constexpr int kLineEndPauseMs = 30;  // lets the host's program move on to its next field

// By control byte. The gaps are NUL and the four bytes that latch a modifier.
// clang-format off
constexpr std::array<Key, ' '> kFunctionKeys = {{
    {},                 {kKeypadEnter}, {kCapsLock},    {},              // NUL SOH STX ETX
    {},                 {},             {},             {kEnter},        // EOT ENQ ACK BEL
    {kLeft},            {kTab},         {kRight},       {kTab},          // BS HT LF VT
    {kDelete},          {kEnter},       {kInsert},      {kEscape},       // FF CR SO SI
    {Function(11)},     {kHome},        {kPrintScreen}, {kBackspace},    // DLE DC1 DC2 DC3
    {kTab, kLeftShift}, {Function(12)}, {Function(1)},  {Function(2)},   // DC4 NAK SYN ETB
    {Function(3)},      {Function(4)},  {Function(5)},  {Function(6)},   // CAN EM SUB ESC
    {Function(7)},      {Function(8)},  {Function(9)},  {Function(10)},  // FS GS RS US
}};
// clang-format on

struct Latch {
  uint8_t holdByte;
  uint8_t releaseByte;
  uint8_t modifier;
};

constexpr Latch kLatches[] = {{0x03, 0x04, kLeftAlt}, {0x05, 0x06, kLeftCtrl}};

}  // namespace

SequencerOptions SequencerOptions::From(const SettingsProfile& profile) {
  return {.delayMs = static_cast<uint16_t>(profile[kKeyDelay] * kKeyDelayUnitMs),
          .altMode = profile[kKeyboardAltMode] != 0,
          .controlBytesAsCtrlKeys = profile[kKeyboardControlCharacterMode] != 0};
}

KeySequencer::KeySequencer(const SettingsProfile& profile, SequencerOptions options, uint8_t& latchedModifiers,
                           KeyWriter& keys)
    : profile_(profile),
      options_(options),
      latchedModifiers_(latchedModifiers),
      keys_(keys),
      layout_(profile[kKeyboardLayout]),
      table_(KeyTableBuild(layout_)) {}

void KeySequencer::Type(ByteView text) {
  for (size_t at = 0; at < text.size(); ++at) {
    const bool mayBePolish = layout_ == kPolishLayout && at + 1 < text.size();
    if (const auto letter = mayBePolish ? PolishLetterKey(text[at], text[at + 1]) : std::nullopt) {
      Press(*letter);
      ++at;
    } else {
      TypeCharacter(text[at]);
    }
    PauseAfter(text[at]);
  }
  keys_.ReleaseNumLock();
}

void KeySequencer::TypeCharacter(uint8_t character) {
  if (character == ascii::kGs && TypeSpecialGs()) return;
  if (IsControlByte(character)) {
    options_.controlBytesAsCtrlKeys ? TypeAsCtrlKey(character) : TypeAsFunctionKey(character);
  } else if (options_.altMode) {
    keys_.AltCodeWithZero(character);
  } else if (character >= table_.size()) {
    TypeAsFourDigitCode(character);
  } else {
    Press(table_[character].key);
    Press(table_[character].finisher);
  }
}

bool KeySequencer::TypeSpecialGs() {
  if (profile_[kKeyboardGsAsAltCode]) {
    keys_.AltCode(ascii::kGs);
  } else if (profile_[kKeyboardGsAsF8]) {
    Press({Function(8)});
  } else if (profile_[kKeyboardGsAsCtrlBracket]) {
    Press({kRightBracket, kLeftCtrl});
  } else {
    return false;
  }
  return true;
}

void KeySequencer::TypeAsFunctionKey(uint8_t control) {
  for (const Latch& latch : kLatches) {
    if (control == latch.holdByte) latchedModifiers_ |= latch.modifier;
    if (control == latch.releaseByte) latchedModifiers_ &= ~latch.modifier;
  }
  Press(kFunctionKeys[control]);
}

void KeySequencer::TypeAsCtrlKey(uint8_t control) {
  const uint8_t letter = control + ('a' - 1);
  if (control == '\t') return Press({kTab});
  if (control == '\r') return Press({kEnter});
  if (control == '\b') return Press({kBackspace});
  if (letter > 'z') return TypeAsFourDigitCode(control);
  Press({table_[letter].key.usage, kLeftCtrl});
}

void KeySequencer::TypeAsFourDigitCode(uint8_t byte) {
  Bytes digits;
  AppendNumber(digits, byte, 4);
  keys_.AltDigits(AsText(digits));
}

void KeySequencer::Press(Key key) {
  key.modifiers |= latchedModifiers_;
  keys_.KeyAction(key);
}

void KeySequencer::PauseAfter(uint8_t character) {
  keys_.Pause(options_.delayMs);
  const bool isLineEnd = character == '\r' || character == '\n';
  if (isLineEnd && options_.delayMs > 0 && options_.delayMs < kLineEndPauseMs) keys_.Pause(kLineEndPauseMs);
}

}  // namespace kestro::output
