// Writes src/output/keyboard/layout_lists.cpp from the xkb layout data, or with --markdown the table of
// docs/keyboard.md. It finds each character by pressing keys, as the scanner will.
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/keyboard/key_positions.h"
#include "tools/keyboard_layouts/layout_numbers.h"

namespace kestro::tools {
namespace {

using namespace output;

// The deleter is a plain function pointer, so each owner has to be given the matching xkb unref
// function when it is made.
template <typename T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

// Ties the position number that the scanner's tables use to the name by which xkb knows the same
// key.
struct NamedKey {
  uint8_t position;
  std::string name;
};

// The keys that type characters. Those that not every keyboard has come last, and so are chosen last.
std::vector<NamedKey> CharacterKeys() {
  std::vector<NamedKey> keys = {{kSpacePosition, "SPCE"}, {1, "TLDE"}};
  // The position is a copy that counts up along the row: row(2, "AE", 12) gives AE01 at 2 up to
  // AE12 at 13. Numbers below 10 get a leading zero because xkb's names have one.
  const auto row = [&keys](uint8_t position, const std::string& prefix, int count) {
    for (int n = 1; n <= count; ++n) keys.push_back({position++, prefix + (n < 10 ? "0" : "") + std::to_string(n)});
  };
  row(2, "AE", 12);
  row(17, "AD", 12);
  row(31, "AC", 11);
  row(46, "AB", 10);
  // BKSL stands here under two positions, so a character on it gets two places, and 42 is
  // preferred to 29 because it comes first.
  keys.insert(keys.end(), {{42, "BKSL"}, {29, "BKSL"}, {56, "AB11"}, {14, "AE13"}, {45, "LSGT"}});
  return keys;
}

// The name is not for messages: Initialiser writes it into the generated source, where kOpening
// declares a constant of that name.
struct Level {
  uint8_t modifiers;
  const char* name;
};

// The fewer modifiers, the more surely other systems have the character in the same place.
constexpr Level kLevels[] = {
    {0, "kPlain"}, {kLeftShift, "kShift"}, {kRightAlt, "kAltGr"}, {kRightAlt | kLeftShift, "kBoth"}};

// What a dead key and a space give.
const std::map<xkb_keysym_t, uint8_t> kDeadKeys = {
    {XKB_KEY_dead_grave, '`'}, {XKB_KEY_dead_circumflex, '^'}, {XKB_KEY_dead_tilde, '~'}};

// Every way of typing an ASCII character, the best first.
std::vector<KeyPlace> PlacesIn(xkb_context* context, const NumberedLayout& layout) {
  const xkb_rule_names names{.rules = "evdev", .model = "pc105", .layout = layout.layout, .variant = layout.variant};
  const Owned<xkb_keymap> keymap(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
                                 xkb_keymap_unref);
  // xkb returns null for a layout it cannot compile. Stopping here keeps a missing layout from
  // passing as one without differences.
  if (!keymap) throw std::runtime_error(std::string("xkb has no layout ") + layout.name);
  const auto code = [&keymap](const std::string& name) { return xkb_keymap_key_by_name(keymap.get(), name.c_str()); };
  const bool takesDeadKeys = std::ranges::count(kSpaceAfterDeadKeyLayouts, layout.number) > 0;

  std::vector<KeyPlace> places;
  // Levels are the outer loop, so fewer modifiers outweigh a better key: a plain character on the
  // last key still comes before a shifted one on the first. Differences depends on this order.
  for (const Level& level : kLevels) {
    // A new state for each level, so that no modifier stays pressed from the one before.
    const Owned<xkb_state> state(xkb_state_new(keymap.get()), xkb_state_unref);
    // The modifier keys are pressed like any other, so the layout itself decides what they do.
    // Where right Alt changes nothing, the plain characters turn up again at that level, but
    // behind their plain places.
    if (level.modifiers & kLeftShift) xkb_state_update_key(state.get(), code("LFSH"), XKB_KEY_DOWN);
    if (level.modifiers & kRightAlt) xkb_state_update_key(state.get(), code("RALT"), XKB_KEY_DOWN);
    for (const NamedKey& key : CharacterKeys()) {
      // The result is XKB_KEY_NoSymbol when the key gives no symbol or several, and the range test
      // below drops it. Keysyms from space to tilde equal their ASCII codes, so the cast keeps the
      // character.
      const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state.get(), code(key.name));
      if (symbol >= XKB_KEY_space && symbol <= XKB_KEY_asciitilde) {
        places.push_back({static_cast<uint8_t>(symbol), key.position, level.modifiers});
      } else if (takesDeadKeys && kDeadKeys.contains(symbol)) {
        // The last member marks the place as dead: the character appears only after a space is
        // typed too.
        places.push_back({kDeadKeys.at(symbol), key.position, level.modifiers, true});
      }
    }
  }
  return places;
}

// Gives the C++ text of one entry: 'A' at position 31 with shift becomes {'A', 31, kShift}. The
// quote and the backslash need an escape to be valid literals. The modifiers must be one of the
// combinations in kLevels, as the search is not checked.
std::string Initialiser(const KeyPlace& place) {
  const std::string escape = place.character == '\'' || place.character == '\\' ? "\\" : "";
  return "{'" + escape + static_cast<char>(place.character) + "', " + std::to_string(place.position) + ", " +
         std::ranges::find(kLevels, place.modifiers, &Level::modifiers)->name + (place.dead ? ", kDead}" : "}");
}

std::vector<std::string> Differences(xkb_context* context, const NumberedLayout& layout) {
  const std::vector<KeyPlace> places = PlacesIn(context, layout);
  std::vector<std::string> differences;
  // Covers the printable ASCII characters, 0x20 to 0x7E; kUsLayout is indexed by the character
  // code itself.
  for (uint8_t character = ' '; character <= '~'; ++character) {
    const std::string asInUs = Initialiser(kUsLayout[character]);
    // The US place need not be the layout's best. If it is among the ways of typing the character,
    // no entry is needed.
    if (std::ranges::count(places, asInUs, Initialiser) > 0) continue;
    // PlacesIn lists the best place first, so the first match is the one to take.
    const auto best = std::ranges::find(places, character, &KeyPlace::character);
    if (best == places.end()) throw std::runtime_error(std::string(layout.name) + " cannot type " + asInUs);
    differences.push_back(Initialiser(*best));
  }
  return differences;
}

// The differences must not be empty, since the end of the function removes the comma after the
// last one.
void PrintList(const NumberedLayout& layout, const std::vector<std::string>& differences) {
  constexpr size_t kColumns = 120;
  std::string line = "constexpr KeyPlace kList" + std::to_string(layout.number) + "[] = {  // " + layout.name;
  std::puts(line.c_str());
  line = "   ";
  for (const std::string& difference : differences) {
    // The 2 is for the space before the entry and the comma after it.
    if (line.size() + difference.size() + 2 > kColumns) {
      std::puts(line.c_str());
      line = "   ";
    }
    line += " " + difference + ",";
  }
  line.pop_back();
  std::puts((line + "};").c_str());
}

// The four modifier constants and kDead must match the names in kLevels and in Initialiser, or the
// generated file will not compile.
constexpr const char* kOpening =
    R"(// Written by kestro-keyboard-layouts (tools/keyboard_layouts/) from the xkb layout data. Change that, not this.
#include "output/keyboard/layout_lists.h"

namespace kestro::output {
namespace {

constexpr uint8_t kPlain = 0;
constexpr uint8_t kShift = kLeftShift;
constexpr uint8_t kAltGr = kRightAlt;
constexpr uint8_t kBoth = kShift | kAltGr;
constexpr bool kDead = true;

// clang-format off)";

void PrintSource() {
  // With this flag xkb ignores the XKB_DEFAULT variables of the environment, so the output does
  // not depend on the settings of whoever runs the tool.
  const Owned<xkb_context> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref);
  if (!context) throw std::runtime_error("xkb's layout data is not installed");
  std::map<std::vector<std::string>, int> listNumbers;  // layouts that agree on ASCII share a list
  // The case labels of each list, under the number of the layout that it is named after.
  std::map<int, std::string> cases;

  std::puts(kOpening);
  for (const NumberedLayout& layout : kNumberedLayouts) {
    const std::vector<std::string> differences = Differences(context.get(), layout);
    // A layout that types ASCII as the US one does gets no case and falls to the default, an empty
    // span.
    if (differences.empty()) continue;
    // If the list is known, emplace changes nothing and returns the earlier entry. Should layout 5
    // match layout 3, no kList5 is printed and the switch gets "case 3: case 5: return kList3;".
    const auto [list, isNew] = listNumbers.emplace(differences, layout.number);
    if (isNew) PrintList(layout, differences);
    cases[list->second] += "case " + std::to_string(layout.number) + ": ";
  }
  std::puts("\n}  // namespace\n\nstd::span<const KeyPlace> DifferencesFromUs(int layout) {\n  switch (layout) {");
  for (const auto& [list, labels] : cases) std::printf("    %sreturn kList%d;\n", labels.c_str(), list);
  std::puts("    default: return {};\n  }\n}\n// clang-format on\n\n}  // namespace kestro::output");
}

void PrintMarkdown() {
  std::puts("| KBCT | Layout | xkb name |\n|---|---|---|");
  // The names bind by position, so they must follow the order of the members of NumberedLayout.
  for (const auto& [number, layout, variant, name] : kNumberedLayouts) {
    // Both formats take the same four arguments. An empty variant prints as nothing in the second
    // one, which leaves out the brackets: `de` rather than `de()`.
    std::printf(*variant ? "| %d | %s | `%s(%s)` |\n" : "| %d | %s | `%s%s` |\n", number, name, layout, variant);
  }
}

}  // namespace
}  // namespace kestro::tools

constexpr const char* kUsage =
    "Usage: kestro-keyboard-layouts [--markdown]\n"
    "Prints src/output/keyboard/layout_lists.cpp from the xkb layout data, or with --markdown the table of layouts\n"
    "of docs/keyboard.md.\n";

int main(int argc, char** argv) try {
  const std::string_view option = argc > 1 ? argv[1] : "";
  // With more than one argument the second is the one named in the message, even if the first is a
  // known option.
  if (argc > 2 || (argc == 2 && option != "--markdown" && option != "--help" && option != "-h")) {
    throw std::runtime_error("takes no " + std::string(argc > 2 ? argv[2] : option) + "; see --help");
  }
  if (option == "--help" || option == "-h") {
    std::fputs(kUsage, stdout);
  } else if (option == "--markdown") {
    kestro::tools::PrintMarkdown();
  } else {
    kestro::tools::PrintSource();
  }
} catch (const std::exception& error) {
  std::fprintf(stderr, "kestro-keyboard-layouts: %s\n", error.what());
  return 2;
}
