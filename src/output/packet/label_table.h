// Constant tables that give a symbology a label.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "output/packet/edited_result.h"

namespace kestro::output {

template <typename Key, typename Value>
struct Label {
  Key key;
  Value value;
};

using FamilyText = Label<SymbologyCode, std::string_view>;
using FamilyByte = Label<SymbologyCode, uint8_t>;
using IdCharText = Label<uint8_t, std::string_view>;

// Returns the value of the first row with this key, so an earlier row wins over a duplicate. The
// type_identity_t keeps the fallback out of template deduction, so a string literal can be passed
// where the table holds string_view.
template <typename Key, typename Value, size_t kSize>
constexpr Value LookUp(const Label<Key, Value> (&table)[kSize], Key key, std::type_identity_t<Value> otherwise) {
  const auto found = std::ranges::find(table, key, &Label<Key, Value>::key);
  return found == std::end(table) ? otherwise : found->value;
}

template <typename Value>
struct UpcEanLabels {
  Value upcA, upcE, ean8, ean13;

  constexpr Value operator[](UpcEanType type) const {
    if (type == UpcEanType::UpcA) return upcA;
    if (type == UpcEanType::UpcE) return upcE;
    // UPC-A, UPC-E and EAN-8 are tested by name; any other type gets the EAN-13 value.
    return type == UpcEanType::Ean8 ? ean8 : ean13;
  }
};

using UpcEanTexts = UpcEanLabels<std::string_view>;

}  // namespace kestro::output
