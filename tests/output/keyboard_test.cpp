/*
 * Types packets into a simulated desktop and compares what arrives there. Desktop stands in for
 * the USB port: the typist writes key reports to it, it passes them to the simulated host, and it
 * gathers reports, key names, text and pauses for the tests. Type() builds a new profile and
 * typist for each packet, while lock states and latched modifiers stay in the Desktop, so tests
 * that need a clean start make a new one.
 */
#include <gmock/gmock.h>

#include <numeric>

#include "output/keyboard/typist.h"
#include "records.h"
#include "settings/fields/keyboard.h"
#include "sim/keyboard_host.h"
#include "tools/keyboard_layouts/layout_numbers.h"

namespace kestro::output {
namespace {

using testing::ElementsAreArray;

// libxkbcommon at the other end of the cable.
struct Desktop : KeyboardPort {
  explicit Desktop(const std::string& layout = "us", const std::string& variant = "") : host(layout, variant) {}

  // A refused report is not recorded, so the count stays at failsAtReport and later writes fail as
  // well. The eight bytes are a boot keyboard report: modifiers, a reserved byte and six key
  // slots, of which the first is used.
  bool Write(Key down) override {
    if (reports.size() == failsAtReport) return false;
    reports.push_back(down);
    for (const auto& stroke : host.Receive(Bytes{down.modifiers, 0, down.usage, 0, 0, 0, 0, 0})) {
      text += stroke.text;
      keys += (keys.empty() ? "" : " ") + stroke.name;
    }
    return true;
  }
  // Without answers the lamps read as off whatever the host's real lock state.
  uint8_t Leds() override { return answersLocks ? host.Leds() : 0; }
  void Pause(int milliseconds) override { pausedMs += milliseconds; }

  bool Type(const Choices& settings, std::string_view packet) {
    const SettingsProfile profile = FactoryProfileWith(settings);
    return Typist(profile, SequencerOptions::From(profile), latched, *this).TypePacket(AsBytes(packet));
  }

  sim::KeyboardHost host;
  bool answersLocks = true;
  size_t failsAtReport = SIZE_MAX;
  // Kept outside the typist because a modifier latched by one packet has to hold for the next.
  uint8_t latched = 0;
  std::vector<Key> reports;
  std::string text;
  std::string keys;
  int pausedMs = 0;
};

void ExpectAsciiArrives(int number, const char* layout, const char* variant) {
  // The 95 characters from space to tilde.
  std::string printable(95, ' ');
  std::iota(printable.begin(), printable.end(), ' ');
  Desktop desktop(layout, variant);
  desktop.Type({{kKeyboardLayout, unsigned(number)}}, printable);
  EXPECT_EQ(desktop.text, printable) << "layout " << number << " on " << layout << " " << variant;
}

TEST(Keyboard, EveryLayoutTypesAllOfAscii) {
  for (const auto& layout : tools::kNumberedLayouts) ExpectAsciiArrives(layout.number, layout.layout, layout.variant);
}

// One layout number has to serve more than one host layout: number 3, for example, also types
// correctly on an Austrian desktop.
TEST(Keyboard, NeighboursShareALayout) {
  ExpectAsciiArrives(3, "at", "");
  ExpectAsciiArrives(5, "fi", "");
  ExpectAsciiArrives(23, "ch", "fr");
  ExpectAsciiArrives(46, "us", "");
}

TEST(Keyboard, PolishLettersAreKeys) {
  Desktop desktop("pl");
  desktop.Type({{kKeyboardLayout, kPolishLayout}}, "Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ");
  EXPECT_EQ(desktop.text, "Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ");
}

// Shift goes down before the A and up after it, in reports of their own, and each key is released
// before the next. The pauses add up to 48 ms.
TEST(Keyboard, ReportsAndPace) {
  Desktop desktop;
  desktop.Type({}, "A1\r");
  const Key expected[] = {{0, 2}, {0x04, 2}, {0, 2}, {}, {0x1E}, {}, {0x28}, {}};
  EXPECT_THAT(desktop.reports, ElementsAreArray(expected));
  EXPECT_EQ(desktop.pausedMs, 3 * 6 + 30);
}

// 0x05 latches Ctrl for the following packet, where 0x06 releases it after the first "a". In the
// last packet GS becomes Ctrl with the bracket key, and the suffix key follows with its own
// modifier.
TEST(Keyboard, ModifiersFromControlBytes) {
  Desktop desktop;
  desktop.Type({}, "\x05");
  desktop.Type({}, "a\006a");
  desktop.Type({kKeyboardControlCharacterMode, {kKeyboardLayout, 3}}, "\x1A");  // Z, where a German has it
  desktop.Type({{kSuffixKeyModifiers, kLeftAlt}, {kSuffixKeyUsage, usage::kTab}, kKeyboardGsAsCtrlBracket}, "\x1D");
  // Leaves out releases and reports with modifiers alone, so that only real key presses are
  // compared.
  std::erase_if(desktop.reports, [](Key key) { return key.usage == usage::kNone; });
  const Key expected[] = {{0x04, kLeftCtrl}, {0x04}, {0x1C, kLeftCtrl}, {0x30, kLeftCtrl}, {usage::kTab, kLeftAlt}};
  EXPECT_THAT(desktop.reports, ElementsAreArray(expected));
}

// Alt codes need the number pad, so Num Lock is switched on before a run of them and back off
// after it. The number depends on the encoding: Ж is 198 in Windows-1251 but 1046 in Unicode, and
// 中 is 0xD6D0, or 54992, in the Chinese code page. A byte order mark, a lead byte without its
// partner and an ECI marker type nothing.
TEST(Keyboard, KeysAndAltCodes) {
  const auto codePage = [](unsigned page) { return Choices{{kKeyboardInputEncoding, 2}, {kKeyboardCodePage, page}}; };
  const auto withNumLock = [](const std::string& keys) { return "Num_Lock " + keys + " Num_Lock"; };
  const struct {
    Choices settings;
    std::string packet;
    std::string keys;
  } cases[] = {
      {{}, "\n\x1D\t\x14\x1F", "Right F8 Tab ISO_Left_Tab F10"},
      {{}, "\xE9", withNumLock("Alt+0233")},
      {{}, "QALP_HOMEx", "Home"},
      {{kKeyboardAltMode}, "A\r\xE9", withNumLock("Alt+065 Return Alt+0233")},
      {{kKeyboardControlCharacterMode}, "\b\x1D", "BackSpace " + withNumLock("Alt+0029")},
      {{kKeyboardGsAsAltCode}, "\x1D", withNumLock("Alt+29")},
      {{kKeyboardGsPairSplit}, "AB\x1D\035C", "A B " + withNumLock("Alt+41469") + " C"},
      {{kKeyboardControlKeys}, "\005a\v\r", "Prior a s Tab KP_Enter"},
      {{kKeyboardControlKeys, {kKeyboardInputEncoding, 2}, {kKeyboardCodePage, 4}},
       "Ж\t",
       withNumLock("Alt+198") + " Tab"},
      {{kKeyboardAltCodeBytes}, "A\r", withNumLock("Alt+065 Alt+013")},
      {{kKeyboardAltCodeUcs2}, "Ж", withNumLock("Alt+01046")},
      {{kKeyboardAltCodeCp1251}, "Ж", withNumLock("Alt+0198")},
      {{{kKeyboardInputEncoding, 2}, kKeyboardUnicodeOutput}, "\xEF\xBB\xBF€", withNumLock("Alt+8364")},
      {{{kKeyboardInputEncoding, 2}, kKeyboardUnicodeOutput}, "\xD6\xD0\xCE\xC4", withNumLock("Alt+20013 Alt+25991")},
      {codePage(0), "中A", withNumLock("Alt+54992 Alt+65")},
      {codePage(0), "A\xD6", withNumLock("Alt+65")},
      {codePage(2), "ｱ亜", withNumLock("Alt+177 Alt+34975")},
      {codePage(3), "갂", withNumLock("Alt+33089")},
      {codePage(8), "\\000026\na", withNumLock("Alt+97")},
  };
  for (const auto& c : cases) {
    Desktop desktop;
    // Input that types nothing still counts as success here.
    EXPECT_TRUE(desktop.Type(c.settings, c.packet));
    EXPECT_EQ(desktop.keys, c.keys);
  }
}

// Ж takes two bytes in UTF-8, so the packet holds 3000 letters, each sent as an Alt code.
TEST(Keyboard, TypesLongPacketsWhole) {
  std::string cyrillic;
  while (cyrillic.size() < 6000) cyrillic += "Ж";
  Desktop desktop;
  EXPECT_TRUE(desktop.Type({{kKeyboardInputEncoding, 2}, kKeyboardUnicodeOutput}, cyrillic));
  EXPECT_EQ(desktop.text, cyrillic);
}

// The typist sees no lamp change after pressing Num Lock, yet it must go on. With the key delay at
// zero the pauses still come to 200 ms.
TEST(Keyboard, TypesOnWhenLockKeysGetNoAnswer) {
  Desktop desktop;
  desktop.answersLocks = false;
  EXPECT_TRUE(desktop.Type({{kKeyDelay, 0}}, "\xE9\xE8"));
  EXPECT_EQ(desktop.text, "éè");
  EXPECT_EQ(desktop.pausedMs, 200);
}

// Code page 4 has no 中, and the whole packet is refused before the "A" is typed. No report has
// been written by then, so the next packet gets exactly four: press and release for "1" and for
// "2".
TEST(Keyboard, ReportsFailures) {
  Desktop desktop;
  EXPECT_FALSE(desktop.Type({{kKeyboardInputEncoding, 2}, {kKeyboardCodePage, 4}}, "A中"));
  EXPECT_EQ(desktop.keys, "");
  desktop.failsAtReport = 4;
  EXPECT_FALSE(desktop.Type({}, "12345"));
  EXPECT_EQ(desktop.text, "12");
}

}  // namespace
}  // namespace kestro::output
