/*
 * Checks that the engine reports no structured-append collecting for three matrix and stacked
 * symbologies, and how a part count is parsed from the header text.
 */
#include "decoders/qvo/stacked/structured_append.h"

#include <gtest/gtest.h>

#include <string_view>

#include "bench.h"
#include "decoders/qvo/result/symbology_ids.h"

namespace kestro::qvo {
namespace {

// The span borrows the text without copying, so the characters must outlive it; the string
// literals used here do.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Parts are never collected: none waits for the rest of its message, and no image gets a second pass.
TEST(QvoStructuredAppend, EveryPartGoesOutAlone) {
  LinearBench bench;
  QvoSymbolResult part;
  for (const uint8_t symbology : {qvo_id::kQrCode, qvo_id::kDataMatrix, qvo_id::kPdf417}) {
    part.symbology = symbology;
    EXPECT_FALSE(QvoAppendEnabledFor(bench.engine, part));
    EXPECT_FALSE(QvoStructuredAppendPending(bench.engine, part));
  }
  EXPECT_FALSE(QvoAppendAssemble(bench.engine, QvoDecodeRequest{}));
  EXPECT_EQ(QvoAppendPartCount(bench.engine), 0u);
}

TEST(QvoStructuredAppend, TheHeaderAnnouncesItsCount) {
  // The result is the number after \MI plus one: 003 gives 4.
  EXPECT_EQ(QvoAppendParseCount(Bytes("\\MI003\\MY")), 4u);
  EXPECT_EQ(QvoAppendParseCount(Bytes("abc\\MI12")), 13u);
  // With no digits after the marker the number counts as 0, hence 1.
  EXPECT_EQ(QvoAppendParseCount(Bytes("\\MIx")), 1u);
  EXPECT_EQ(QvoAppendParseCount(Bytes("no marker")), 254u);
  EXPECT_EQ(QvoAppendParseCount(Bytes("\\M")), 254u);
}

}  // namespace
}  // namespace kestro::qvo
