// The characters of the independent encoder's GS1 DataBar Expanded symbols, read from its modules with the standard's
// width-to-value rule, so that the decompression is tested on data that the decoder did not make.
#pragma once

#include <string>
#include <vector>

#include "decoders/symbology/gs1/databar_characters.h"
#include "support/frames.h"

namespace kestro::testing_databar {

// In symbol order, the check character first.
inline std::vector<int32_t> ExpandedCharacters(const std::string& data) {
  const ModuleRows rows = EncodeModules({.symbology = BARCODE_DBAR_EXP, .data = data, .inputMode = GS1_MODE});
  const std::vector<bool>& row = rows.front();
  std::vector<int> widths;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i == 0 || row[i] != row[i - 1]) widths.push_back(0);
    ++widths.back();
  }
  constexpr size_t kGuardElements = 2;
  constexpr size_t kPairElements = 2 * databar::kCharacterElements + databar::kFinderElements;
  std::vector<int32_t> characters;
  for (size_t at = kGuardElements; at + databar::kCharacterElements + kGuardElements <= widths.size();
       at += kPairElements) {
    const std::vector<int> left(widths.begin() + at, widths.begin() + at + databar::kCharacterElements);
    characters.push_back(databar::ExpandedValue(left));
    const size_t right = at + databar::kCharacterElements + databar::kFinderElements;
    if (right + databar::kCharacterElements + kGuardElements > widths.size()) break;
    std::vector<int> reversed(widths.begin() + right, widths.begin() + right + databar::kCharacterElements);
    characters.push_back(databar::ExpandedValue(std::vector<int>(reversed.rbegin(), reversed.rend())));
  }
  return characters;
}

}  // namespace kestro::testing_databar
