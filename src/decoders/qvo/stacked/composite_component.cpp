/*
 * Brings both kinds of component to one form, bytes with a length in bits, and passes them to
 * QvoDecodeCompositeBits. One route converts the codewords as a single bit string, the other runs
 * them through QvoInterpretCodewords into a scratch buffer.
 */
#include "decoders/qvo/stacked/composite_component.h"

#include <algorithm>
#include <array>

#include "decoders/qvo/linear/symbologies/gs1_fields.h"
#include "decoders/qvo/stacked/compaction.h"
#include "decoders/symbology/pdf417/micro.h"

namespace kestro::qvo {

uint32_t QvoCcAText(std::span<const uint16_t> data, std::span<uint8_t> out) {
  std::array<int, pdf417::kMostMicroRows * pdf417::kMostMicroColumns> words{};
  // Codewords beyond the largest symbol's cells are cut off.
  const size_t n = std::min(data.size(), words.size());
  std::copy_n(data.begin(), n, words.begin());
  const pdf417::CcABits bits(std::span<const int>(words).first(n));
  return QvoDecodeCompositeBits(std::span<const uint8_t>(bits.bytes.data(), bits.bytes.size()), uint32_t(bits.count),
                                out);
}

std::optional<uint32_t> QvoCcBytesText(std::span<const uint16_t> afterLinkage, std::span<uint8_t> out) {
  constexpr size_t kMostBytes = 4096;
  std::array<uint8_t, kMostBytes> bytes{};
  // Interpretation starts in text mode, so the codewords must bring their own byte latch.
  const QvoInterpretation seen = QvoInterpretCodewords(afterLinkage, bytes, {.suppressPrefix = true});
  // Escaped text would double backslashes: such codewords are no component data.
  if (seen.escapeMode || seen.readerInitialise || seen.macro || seen.tlc39) return std::nullopt;
  // A failed interpretation has its flags clear and length 0, so it too ends here with 0 and not
  // with nullopt.
  if (seen.length == 0) return 0;
  return QvoDecodeCompositeBits(std::span<const uint8_t>(bytes).first(seen.length), 8 * seen.length, out);
}

}  // namespace kestro::qvo
