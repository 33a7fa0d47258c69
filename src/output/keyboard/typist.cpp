#include "output/keyboard/typist.h"

#include "output/keyboard/code_pages.h"
#include "output/text_edits.h"
#include "settings/fields/keyboard.h"

namespace kestro::output {
namespace {

using namespace usage;

constexpr std::string_view kHomeCommand = "QALP_HOME";
constexpr std::string_view kGsPair = "\x1D\x1D";
constexpr size_t kGsPairReach = 5;       // bytes from the end of the packet
constexpr unsigned kGsPairCode = 41469;  // what the pair stands for, as a GBK code

// By control byte, for "VN_CTL".
constexpr std::array<uint8_t, ' '> kControlKeys = {
    kNone,        kNumLock,    kCapsLock,   kScrollLock, kDelete,     kPageUp,      kPageDown,   kEnd,
    kBackspace,   kTab,        kRight,      kTab,        kEnter,      kKeypadEnter, kInsert,     kEscape,
    Function(11), kHome,       kLeft,       kDown,       kUp,         Function(12), Function(1), Function(2),
    Function(3),  Function(4), Function(5), Function(6), Function(7), Function(8),  Function(9), Function(10)};

bool UsesCodePage(const SettingsProfile& profile) {
  constexpr int kBytesThroughLayout = 3;
  return profile[kKeyboardInputEncoding] != kBytesThroughLayout;
}

CodePage CodePageOf(const SettingsProfile& profile) { return static_cast<CodePage>(profile[kKeyboardCodePage]); }

// A byte-order mark, and the ECI escapes that Vietnamese labels start with, are no part of the text.
ByteView WithoutEncodingMarks(std::string_view text, CodePage page) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  constexpr std::string_view kEciEscapes[] = {"\\000026", "\\000029"};
  if (text.size() > kByteOrderMark.size() && text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  for (const std::string_view escape : kEciEscapes) {
    if (page == CodePage::Vietnamese && text.starts_with(escape)) return AsBytes(text.substr(escape.size()));
  }
  return AsBytes(text);
}

}  // namespace

bool Typist::TypePacket(ByteView packet) {
  const size_t pairAt = AsText(packet).rfind(kGsPair);
  const bool splits = profile_[kKeyboardGsPairSplit] && packet.size() > kGsPair.size() &&
                      pairAt != std::string_view::npos && packet.size() - pairAt <= kGsPairReach;
  if (AsText(packet).starts_with(kHomeCommand)) {
    keys_.KeyTap({kHome});
  } else if (splits) {
    KeyboardOutputText(packet.first(pairAt));
    keys_.AltCode(kGsPairCode);
    keys_.ReleaseNumLock();
    KeyboardOutputText(packet.subspan(pairAt + kGsPair.size()));
  } else {
    KeyboardOutputText(packet);
  }
  return !keys_.Failed() && !conversionFailed_;
}

void Typist::KeyboardOutputText(ByteView text) {
  if (text.empty()) return;
  TapAffixKey(kPrefixKeyModifiers, kPrefixKeyUsage);
  if (profile_[kKeyboardControlKeys]) {
    TypeWithControlKeys(text);
  } else if (UsesCodePage(profile_)) {
    KeyboardCodePageOutput(WithoutEncodingMarks(AsText(text), CodePageOf(profile_)));
  } else {
    TypeBytes(text);
  }
  TapAffixKey(kSuffixKeyModifiers, kSuffixKeyUsage);
}

void Typist::TapAffixKey(Field modifiers, Field usage) {
  const Key key{static_cast<uint8_t>(profile_[usage]), static_cast<uint8_t>(profile_[modifiers])};
  if (key.modifiers != 0) keys_.KeyTap(key);
}

// The characters between two control keys go on together, so that one of several bytes stays whole.
void Typist::TypeWithControlKeys(ByteView text) {
  const auto isControlKey = [](uint8_t byte) { return byte != ascii::kNul && IsControlByte(byte); };
  while (!text.empty()) {
    const ByteView run(text.begin(), std::ranges::find_if(text, isControlKey));
    if (run.empty()) {
      TapControlKey(text.front());
    } else if (UsesCodePage(profile_)) {
      KeyboardCodePageOutput(run);
    } else {
      sequencer_.Type(run);
    }
    text = text.subspan(std::max<size_t>(run.size(), 1));
  }
}

void Typist::TapControlKey(uint8_t control) {
  if (control == '\v') keys_.KeyTap({Letter('s')});
  keys_.KeyTap({kControlKeys[control]});
}

void Typist::TypeBytes(ByteView text) {
  if (profile_[kKeyboardAltCodeBytes]) return AltCodeBytes(text);
  if (profile_[kKeyboardAltCodeUcs2]) return AltCodeUcs2(text);
  if (profile_[kKeyboardAltCodeCp1251]) return AltCodeCp1251(text);
  sequencer_.Type(text);
}

void Typist::KeyboardCodePageOutput(ByteView text) {
  const uint8_t ledsBefore = keys_.Leds();
  const auto codes = AltCodesOf(text, CodePageOf(profile_), profile_[kKeyboardUnicodeOutput]);
  conversionFailed_ |= !codes;
  for (const uint16_t code : codes.value_or(AltCodes())) keys_.AltCode(code);
  keys_.ReleaseNumLock();
  keys_.RestoreLocks(ledsBefore);
}

template <typename Values>
void Typist::TypeCodesWithZero(const Values& values) {
  for (const unsigned value : values) keys_.AltCodeWithZero(value);
  keys_.ReleaseNumLock();
}

void Typist::AltCodeBytes(ByteView text) { TypeCodesWithZero(text); }

void Typist::AltCodeCp1251(ByteView text) { TypeCodesWithZero(ConvertedFromUtf8(NameOf(CodePage::Cyrillic), text)); }

void Typist::AltCodeUcs2(ByteView text) { TypeCodesWithZero(Ucs2Values(ConvertedFromUtf8(kUcs2, text))); }

Bytes Typist::ConvertedFromUtf8(const char* encoding, ByteView text) {
  const auto converted = CodePageConvert(kUtf8, encoding, text);
  conversionFailed_ |= !converted;
  return converted.value_or(Bytes());
}

bool TypesLettersAsKeys(const SettingsProfile& profile) {
  const bool altCodeVariant =
      profile[kKeyboardAltCodeBytes] || profile[kKeyboardAltCodeUcs2] || profile[kKeyboardAltCodeCp1251];
  return !UsesCodePage(profile) && !profile[kKeyboardAltMode] && (profile[kKeyboardControlKeys] || !altCodeVariant);
}

}  // namespace kestro::output
