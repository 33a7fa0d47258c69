#include "decoders/qvo/linear/core/held_part.h"

#include <gtest/gtest.h>

#include "bench.h"

namespace kestro::qvo {
namespace {

TEST(QvoHeldPart, StoresDataInReadingOrderAndRefusesWhatDoesNotFit) {
  LinearBench bench;
  std::array<uint8_t, 3> text = {'c', 'b', 'a'};
  QvoSymbolResult result;
  result.data = &text[2];
  result.dataLength = 3;
  result.direction = -1;
  result.symbology = 13;
  ASSERT_TRUE(QvoHeldPartStore(bench.engine, result));
  const QvoHeldData& held = QvoHeldPartData(bench.engine);
  EXPECT_EQ(std::string(held.data, held.data + held.length), "abc");

  std::vector<uint8_t> longer(kQvoHeldBufferSize + 1, 'x');
  result.data = longer.data();
  result.dataLength = uint16_t(longer.size());
  result.direction = 1;
  EXPECT_FALSE(QvoHeldPartStore(bench.engine, result));
  EXPECT_EQ(QvoHeldPartData(bench.engine).length, 3);  // the earlier part is still the one described
}

TEST(QvoHeldPart, AnUnclaimedCompleteResultDropsTheHeldPart) {
  LinearBench bench;
  EXPECT_FALSE(QvoHeldPartIsUpcEanOr39(bench.engine));
  QvoLinear(bench.engine).heldPart.linkage = {.heldKind = 2, .symbology = 13};
  QvoLinear(bench.engine).heldPart.lineEnds = {QvoPoint{10, 20}, QvoPoint{90, 20}};
  EXPECT_TRUE(QvoHeldPartPresent(bench.engine));
  EXPECT_TRUE(QvoHeldPartIsUpcEanOr39(bench.engine));
  QvoSymbolResult result;
  result.kind = QvoResultKind::Decoded;
  QvoHeldPartUpdate(bench.engine, result);
  EXPECT_FALSE(QvoHeldPartPresent(bench.engine));
  // Where it lay goes with it: a part held later without a line of its own must not inherit its side.
  EXPECT_EQ(QvoLinear(bench.engine).heldPart.lineEnds[1], QvoPoint{});
}

}  // namespace
}  // namespace kestro::qvo
