/*
 * Turns 8-byte keyboard reports into named keystrokes with their text. Receive compares a report
 * with the usages held so far and passes the differences to Release and Press, which keep the held
 * usages and the xkb state in step. Text comes from the xkb layout, through a compose state once a
 * dead key has appeared, or from the decimal number typed on the keypad under the left Alt key,
 * which iconv converts.
 */
#include "sim/keyboard_host.h"

#include <iconv.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace kestro::sim {
namespace {

constexpr uint8_t kUsageCapsLock = 0x39;
constexpr uint8_t kUsageScrollLock = 0x47;
constexpr uint8_t kUsageNumLock = 0x53;
constexpr uint8_t kUsageKeypad1 = 0x59;
constexpr uint8_t kUsageKeypad0 = 0x62;
constexpr uint8_t kUsageLeftControl = 0xE0;  // the modifier bits of a report are the usages from here on
constexpr int kModifierCount = 8;
constexpr size_t kFirstKeyByte = 2;  // behind the modifiers and a reserved byte
constexpr uint8_t kUsageLeftAlt = 0xE2;
constexpr std::array kLockKeysByLed = {kUsageNumLock, kUsageCapsLock, kUsageScrollLock};

struct KeyRun {
  uint8_t firstUsage;
  std::vector<int> keys;
};

// The keyboard page of the HID usage tables.
const KeyRun kKeyRuns[] = {
    {0x04, {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
            KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z}},
    {0x1E, {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0}},
    {0x28, {KEY_ENTER, KEY_ESC, KEY_BACKSPACE, KEY_TAB, KEY_SPACE, KEY_MINUS, KEY_EQUAL, KEY_LEFTBRACE}},
    {0x30, {KEY_RIGHTBRACE, KEY_BACKSLASH, KEY_BACKSLASH, KEY_SEMICOLON, KEY_APOSTROPHE, KEY_GRAVE, KEY_COMMA}},
    {0x37, {KEY_DOT, KEY_SLASH, KEY_CAPSLOCK}},
    {0x3A, {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12}},
    {0x46, {KEY_SYSRQ, KEY_SCROLLLOCK, KEY_PAUSE, KEY_INSERT, KEY_HOME, KEY_PAGEUP, KEY_DELETE, KEY_END}},
    {0x4E, {KEY_PAGEDOWN, KEY_RIGHT, KEY_LEFT, KEY_DOWN, KEY_UP, KEY_NUMLOCK}},
    {0x54, {KEY_KPSLASH, KEY_KPASTERISK, KEY_KPMINUS, KEY_KPPLUS, KEY_KPENTER}},
    {0x59, {KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4, KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9, KEY_KP0}},
    {0x63, {KEY_KPDOT, KEY_102ND, KEY_COMPOSE}},
    {0x85, {KEY_KPCOMMA}},
    {0x87, {KEY_RO, KEY_KATAKANAHIRAGANA, KEY_YEN, KEY_HENKAN, KEY_MUHENKAN}},
    {0xE0, {KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_LEFTALT, KEY_LEFTMETA}},
    {0xE4, {KEY_RIGHTCTRL, KEY_RIGHTSHIFT, KEY_RIGHTALT, KEY_RIGHTMETA}},
};

// Finds the run that holds the usage and takes the key at its distance from the run's start. Usage
// 0x05 is index 1 of the first run, so KEY_B, 48, and 56 for xkb, whose evdev keycodes lie 8
// higher. A usage in no run becomes KEY_UNKNOWN.
xkb_keycode_t KeycodeOf(uint8_t usage) {
  constexpr int kXkbOffset = 8;
  for (const KeyRun& run : kKeyRuns) {
    const int index = usage - run.firstUsage;
    if (index >= 0 && index < std::ssize(run.keys)) return run.keys[index] + kXkbOffset;
  }
  return KEY_UNKNOWN + kXkbOffset;
}

// Modifiers first, so that they are down before the key they belong to.
Bytes UsagesIn(ByteView report) {
  Bytes usages;
  for (int bit = 0; bit < kModifierCount; ++bit) {
    if (report[0] >> bit & 1) usages.push_back(kUsageLeftControl + bit);
  }
  // A zero is an empty key slot, not a usage.
  std::ranges::remove_copy(report.subspan(kFirstKeyByte), std::back_inserter(usages), 0);
  return usages;
}

std::string ToUtf8(std::string encoded, const char* encoding) {
  constexpr auto kFailure = static_cast<uintptr_t>(-1);
  iconv_t converter = iconv_open("UTF-8", encoding);
  if (reinterpret_cast<uintptr_t>(converter) == kFailure)
    throw std::runtime_error(std::string("iconv has no ") + encoding);
  // Enough for the one character that callers convert, which takes at most four bytes in UTF-8.
  std::array<char, 8> text{};
  char* in = encoded.data();
  char* out = text.data();
  size_t inLeft = encoded.size();
  size_t outLeft = text.size();
  // The result is not needed: iconv moves `out` past what it has written, so a byte without a
  // meaning in the encoding gives an empty text.
  iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  return {text.data(), out};
}

// A leading zero selects the ANSI code page, none the old PC one; larger numbers are code points.
std::string AltCodeText(const std::string& digits) {
  uint16_t code = 0;  // wraps, as on the host
  for (const char digit : digits) code = code * 10 + (digit - '0');
  const auto low = static_cast<char>(code);
  // "0233" is é by CP1252, while "233" is Θ by CP437. "8364" is 0x20AC, above one byte, and gives
  // € whether or not a zero leads.
  if (code > 0xFF) return ToUtf8({low, static_cast<char>(code >> 8)}, "UCS-2LE");
  return ToUtf8({low}, digits.starts_with('0') ? "CP1252" : "CP437");
}

template <typename T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

}  // namespace

struct KeyboardHost::Xkb {
  Owned<xkb_context> context{xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref};
  Owned<xkb_state> state{nullptr, xkb_state_unref};
  Owned<xkb_compose_state> compose{nullptr, xkb_compose_state_unref};

  // The compose table takes long to read, and most layouts have no dead key.
  void LoadCompose() {
    const Owned<xkb_compose_table> table(
        xkb_compose_table_new_from_locale(context.get(), "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS),
        xkb_compose_table_unref);
    if (!table) throw std::runtime_error("xkb has no compose table");
    compose.reset(xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS));
  }

  // Reads the state as it is before this key goes down, so Press must call it ahead of its own
  // update. Gives nothing while a compose sequence is still open.
  std::optional<Keystroke> Translate(xkb_keycode_t key) {
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state.get(), key);
    std::array<char, 64> name{};
    std::array<char, 64> text{};
    xkb_keysym_get_name(symbol, name.data(), name.size());
    if (!compose && std::string_view(name.data()).starts_with("dead_")) LoadCompose();

    if (compose && xkb_compose_state_feed(compose.get(), symbol) == XKB_COMPOSE_FEED_ACCEPTED) {
      const xkb_compose_status status = xkb_compose_state_get_status(compose.get());
      if (status == XKB_COMPOSE_COMPOSING) return std::nullopt;
      // The sequence is complete or has failed. A dead acute and then "e" give the name "e" with
      // the text "é"; a letter that does not fit gives its name with an empty text.
      if (status != XKB_COMPOSE_NOTHING) {
        xkb_compose_state_get_utf8(compose.get(), text.data(), text.size());
        return Keystroke{name.data(), text.data()};
      }
    }
    // xkb itself would give a carriage return here.
    if (symbol == XKB_KEY_Return || symbol == XKB_KEY_KP_Enter) return Keystroke{name.data(), "\n"};
    const int length = xkb_state_key_get_utf8(state.get(), key, text.data(), text.size());
    return Keystroke{name.data(), std::string(text.data(), length)};
  }
};

KeyboardHost::KeyboardHost(const std::string& layout, const std::string& variant) : xkb_(std::make_unique<Xkb>()) {
  if (!xkb_->context) throw std::runtime_error("xkb's layout data is not installed");
  xkb_context_set_log_level(xkb_->context.get(), XKB_LOG_LEVEL_CRITICAL);  // a missing layout is said in one line
  const xkb_rule_names names{.rules = "evdev", .model = "pc105", .layout = layout.c_str(), .variant = variant.c_str()};
  const Owned<xkb_keymap> keymap(xkb_keymap_new_from_names(xkb_->context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
                                 xkb_keymap_unref);
  if (!keymap)
    throw std::runtime_error("xkb has no keyboard layout " + layout + (variant.empty() ? "" : "(" + variant + ")"));
  // The state takes its own reference to the keymap, so the local one may go.
  xkb_->state.reset(xkb_state_new(keymap.get()));
}

// Defined here, where Xkb is complete, as the unique_ptr needs for deleting it.
KeyboardHost::~KeyboardHost() = default;
KeyboardHost::KeyboardHost(KeyboardHost&&) noexcept = default;
KeyboardHost& KeyboardHost::operator=(KeyboardHost&&) noexcept = default;

// A report of another size is ignored and leaves the held keys as they were.
std::vector<KeyboardHost::Keystroke> KeyboardHost::Receive(ByteView report) {
  std::vector<Keystroke> strokes;
  if (report.size() != kReportSize) return strokes;
  const Bytes down = UsagesIn(report);
  // Works on a copy, since Release erases from held_. Releases come first, so a key pressed in the
  // report that lets go of Shift is typed without Shift.
  for (const uint8_t usage : Bytes(held_)) {
    if (std::ranges::count(down, usage) == 0) Release(usage, strokes);
  }
  for (const uint8_t usage : down) {
    // Press adds the usage to held_, so a usage listed twice in one report is pressed once.
    if (std::ranges::count(held_, usage) == 0) Press(usage, strokes);
  }
  return strokes;
}

void KeyboardHost::Press(uint8_t usage, std::vector<Keystroke>& strokes) {
  const bool isKeypadDigit = usage >= kUsageKeypad1 && usage <= kUsageKeypad0;
  if (isKeypadDigit && std::ranges::count(held_, kUsageLeftAlt) > 0) {
    // Keypad 1 to 9 and then 0 have consecutive usages: 0x59 gives (0 + 1) % 10 = 1, and 0x62
    // gives (9 + 1) % 10 = 0. Such a digit makes no keystroke of its own.
    altDigits_ += static_cast<char>('0' + (usage - kUsageKeypad1 + 1) % 10);
  } else if (usage < kUsageLeftControl) {
    if (const auto stroke = xkb_->Translate(KeycodeOf(usage))) strokes.push_back(*stroke);
  }
  for (size_t led = 0; led < kLockKeysByLed.size(); ++led) {
    if (usage == kLockKeysByLed[led]) leds_ ^= 1 << led;
  }
  held_.push_back(usage);
  // Comes after the translation, so that a key does not act on its own symbol, yet before the next
  // key of the report, which must see a modifier pressed here.
  xkb_state_update_key(xkb_->state.get(), KeycodeOf(usage), XKB_KEY_DOWN);
}

void KeyboardHost::Release(uint8_t usage, std::vector<Keystroke>& strokes) {
  std::erase(held_, usage);
  xkb_state_update_key(xkb_->state.get(), KeycodeOf(usage), XKB_KEY_UP);
  // The collected digits count when Alt goes up, and are cleared so that the next number starts
  // afresh.
  if (usage == kUsageLeftAlt && !altDigits_.empty()) {
    strokes.push_back({"Alt+" + altDigits_, AltCodeText(altDigits_)});
    altDigits_.clear();
  }
}

}  // namespace kestro::sim
