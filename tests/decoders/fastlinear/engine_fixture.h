// The fast linear decoder with its default properties, and what it delivers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "decoders/fastlinear/fast_linear.h"
#include "decoders/fastlinear/settings/property_table.h"
#include "support/frames.h"

namespace kestro {

using Properties = std::vector<std::pair<FldProperty, uint32_t>>;

class FastLinear : public testing::Test {
 protected:
  void SetUp() override {
    Configure({});
    FldCreate(kFrameWidth, kFrameHeight, [this](const FldResult& result) { last_ = result; });
  }

  static void Configure(const Properties& changes) {
    for (const auto& property : fld::kProperties) FldSetProperty(property.id, property.defaultValue);
    for (const auto& [id, value] : changes) FldSetProperty(id, value);
  }

  // The code letter, the AIM identifier and the data, as "j]C0 data". Empty when nothing is delivered.
  std::string Read(const FldImage& image) {
    if (!FldDecode(image)) return "";
    return std::string{char(last_.codeLetter), ']', char(last_.aimCode), char(last_.aimModifier), ' '} +
           std::string(AsText(last_.data));
  }
  std::string Read(const Image& frame) { return Read(FldImage{.view = frame.View()}); }

  void ExpectBothWays(const Artwork& artwork, const std::string& expected, double moduleSize = 2.6) {
    for (const double angle : {0, 180}) {
      EXPECT_EQ(Read(Photograph(artwork, {.moduleSize = moduleSize, .angle = angle})), expected) << "at " << angle;
    }
  }

  FldResult last_;
};

// The element widths of a symbol of one row, from its first bar to its last.
inline std::vector<double> RunLengths(const std::vector<bool>& modules) {
  std::vector<double> widths;
  for (size_t i = 0; i < modules.size(); ++i) {
    if (modules[i] == (widths.size() % 2 == 0)) widths.push_back(0);
    if (!widths.empty()) ++widths.back();
  }
  if (widths.size() % 2 == 0) widths.pop_back();
  return widths;
}

inline std::vector<double> WidthsOf(const ZintSymbol& symbol) { return RunLengths(EncodeModules(symbol).back()); }

inline Artwork SideBySide(std::vector<double> left, double gap, const std::vector<double>& right) {
  left.push_back(gap);
  left.insert(left.end(), right.begin(), right.end());
  return DrawBars(left);
}

}  // namespace kestro
