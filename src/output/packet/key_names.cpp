/*
 * Swaps data that spells out a key name for that key's single byte. Other data is cut to an item
 * number where its length and a few telling characters allow it.
 */
#include "output/packet/key_names.h"

#include "output/text_edits.h"

namespace kestro::output {
namespace {

struct KeyName {
  std::string_view name;
  uint8_t code;
};

constexpr KeyName kKeys[] = {{"ENTER", '\r'}, {"SEND F12", 0x9B}};

// The length of a label tells where its number stands.
Bytes ItemNumberOf(std::string_view label) {
  constexpr size_t kItemNumberLength = 10;
  const auto numberAt = [label](size_t first) { return ToBytes(label.substr(first, kItemNumberLength)); };
  switch (label.size()) {
    case 12:
      // The characters at offsets 5 and 9 are left out: "12345-678-90" becomes "1234567890".
      if (label[5] == '-') return Join({label.substr(0, 5), label.substr(6, 3), label.substr(10)});
      return IsUpper(label.front()) || IsUpper(label.back()) ? ToBytes(label) : numberAt(1);
    case 13:
    case 15:
      return numberAt(3);
    case 14:
      // Four leading zeros leave the last ten characters; otherwise the final character is cut off
      // as well.
      return numberAt(label.starts_with("0000") ? 4 : 3);
    default:
      // Up to eleven characters stay whole; from sixteen on, a leading '3' also keeps the label as
      // it is.
      return label.size() > 15 && label.front() != '3' ? numberAt(5) : ToBytes(label);
  }
}

}  // namespace

bool KeyNameConvert(EditedResult& result) {
  const auto key = std::ranges::find(kKeys, result.Text(), &KeyName::name);
  if (key == std::end(kKeys)) {
    result.data = ItemNumberOf(result.Text());
    return false;
  }
  result.data.assign(1, key->code);
  result.suppressAffixes = true;
  return true;
}

}  // namespace kestro::output
