// TLC39: a Code 39 symbol of six characters with a lone 'T' beyond its stop announces a linked 2D component; the
// engine then prepares the search for it. No encoder draws the 'T' alone, so the symbols are our own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/symbology/linear/code39.h"

namespace kestro::testing_linear {
namespace {

constexpr int32_t kCode39Code = 0x20;
constexpr int32_t kTlc39Searched = 3;  // property Composite: bit 1 lets the engine look for TLC39

// Element widths at a wide-to-narrow ratio of 3 with a one-module gap between characters; the 'T' stands 12.5
// modules after the stop when asked for.
std::vector<double> Symbol(const std::string& data, bool withT) {
  std::vector<double> widths;
  const auto put = [&](char c) {
    const auto value = code39::kAlphabet.find(c);
    for (int i = 0; i < code39::kCharacterElements; ++i) {
      widths.push_back(((code39::kPatterns[value] >> (code39::kCharacterElements - 1 - i)) & 1) != 0 ? 3 : 1);
    }
  };
  const std::string text = "*" + data + "*";
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0) widths.push_back(1);
    put(text[i]);
  }
  if (withT) {
    widths.push_back(12.5);
    put('T');
  }
  return widths;
}

class Tlc39 : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::Code39Enable, 1);
    Set(Id::Code39Check, 0);
    Set(Id::Code39FullAscii, 0);
    Set(Id::TriopticEnable, 0);
    Set(Id::Composite, kTlc39Searched);
  }

  int32_t LinkKind(const std::string& data, bool withT) {
    Image frame = Photograph(DrawBars(Symbol(data, withT), 60), {.moduleSize = 2.5, .angle = 5});
    const auto got = Decode(frame);
    EXPECT_EQ(got.size(), 1U) << data;
    if (got.empty()) return -1;
    EXPECT_EQ(got[0].code, kCode39Code);
    EXPECT_EQ(got[0].data, data);
    return got[0].linkKind;
  }
};

TEST_F(Tlc39, ATBeyondTheStopOfSixCharactersAnnouncesTheComponent) {
  EXPECT_NE(LinkKind("123456", true), 0);
  EXPECT_EQ(LinkKind("123456", false), 0);
  EXPECT_EQ(LinkKind("12345", true), 0);  // five characters are no TLC39
  Set(Id::Composite, 1);
  EXPECT_EQ(LinkKind("123456", true), 0);  // not looked for
}

}  // namespace
}  // namespace kestro::testing_linear
