// The options of the Data Matrix reader (group 'T'), the identification of every symbol it reads, and the two
// helpers of the interpretation: the doubling of data backslashes under ECI and the Base 256 unrandomising.
#include <algorithm>

#include "decoders/qvo/api/group_stores.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"

namespace kestro::qvo {

namespace {

constexpr uint8_t kSymbology = 40;
constexpr uint8_t kAimLetter = 'd';
// Counts the ']', the letter and the modifier byte written ahead of the text.
constexpr int kAimPrefixLength = 3;

// flags 'B' = 2; code identifier '*'; identifier "D0".
constexpr std::array<uint8_t, dm_store::kSize> kDefaults = {0x20, 0, 0,   0,   0, 0, 0, 0, 0, '*',
                                                            0x02, 0, '0', 'D', 0, 0, 0, 0, 0, 0};

// Reads past the end give zero, so a store shorter than the layout turns into zero settings.
uint8_t At(std::span<const uint8_t> store, uint32_t at) { return at < store.size() ? store[at] : 0; }

}  // namespace

// Created on first use and then held by the engine, so later calls reach the same settings and
// state.
QvoDataMatrixContext& QvoDmContext(QvoEngine& engine) {
  if (!engine.dataMatrix) engine.dataMatrix = std::make_shared<QvoDataMatrixContext>();
  return *engine.dataMatrix;
}

// A short store gets the leading defaults that fit; in a longer one the bytes past the defaults
// stay as they were.
void QvoDataMatrixDefaults(std::span<uint8_t> store) {
  std::copy_n(kDefaults.begin(), std::min(store.size(), kDefaults.size()), store.begin());
}

QvoDataMatrixSettings QvoDataMatrixReadSettings(const QvoProtocol& protocol) {
  const auto store = SetupStore(protocol, qvo_group::kDataMatrix);
  const uint8_t flags = At(store, dm_store::kFlags);
  QvoDataMatrixSettings s;
  s.enabled = flags & dm_store::kEnabled;
  s.mirror = flags & dm_store::kMirror;
  s.polarity = QvoDmPolarity((flags >> dm_store::kPolarityShift) & 3);
  s.codeIdentifier = At(store, dm_store::kCodeIdentifier);
  // Stored low byte first: the bytes 0x34, 0x12 give 0x1234. The words follow these two length
  // bytes, and the whole array is read whatever the length says.
  s.identifier.length =
      uint16_t(At(store, dm_store::kIdentifierString) | At(store, dm_store::kIdentifierString + 1) << 8);
  for (size_t i = 0; i < s.identifier.words.size(); ++i) {
    const uint32_t at = dm_store::kIdentifierString + 2 + 2 * uint32_t(i);
    s.identifier.words[i] = uint16_t(At(store, at) | At(store, at + 1) << 8);
  }
  s.rawCodewords = At(store, dm_store::kRawCodewords);
  return s;
}

// Returns 0 only when the prefix does not fit; the identification fields of the result are already
// set by then. A modifier outside '2' to '6' becomes '1', and the text then stays without a
// prefix.
uint32_t QvoDataMatrixSetResultId(QvoEngine& engine, QvoSymbolResult& result) {
  const QvoDataMatrixSettings& settings = QvoDmContext(engine).settings;
  result.symbology = kSymbology;
  result.aimCode = kAimLetter;
  result.codeIdentifier = settings.codeIdentifier;
  result.identifierExtra.length = settings.identifier.length;
  std::copy(settings.identifier.words.begin(), settings.identifier.words.end(), result.identifierExtra.words.begin());
  if (result.aimModifier < '2' || result.aimModifier > '6') {
    result.aimModifier = '1';
    return 1;
  }
  QvoOutputBuffer& output = engine.output;
  const uint32_t length = output.length;
  if (length == 0) return 1;
  // One byte beyond the prefixed text is kept for the closing zero: 10 bytes of text need a
  // capacity of at least 14.
  if (length + kAimPrefixLength >= output.capacity) return 0;
  // Source and target overlap, so the copy runs from the end; a forward copy would overwrite bytes
  // before they were read.
  std::copy_backward(output.data, output.data + length, output.data + length + kAimPrefixLength);
  output.data[0] = ']';
  output.data[1] = kAimLetter;
  output.data[2] = result.aimModifier;
  output.length = length + kAimPrefixLength;
  output.data[output.length] = 0;
  result.data = output.data;
  result.dataLength = uint16_t(output.length);
  result.flags |= result_flag::kAimPrefixed;
  return 1;
}

// The listed entries are positions of backslashes that stay single. They must ascend, because the
// list is matched from its end. Returns 0 with the buffer unchanged when the longer text and its
// terminator do not fit.
uint32_t QvoDataMatrixDoubleBackslashes(QvoOutputBuffer& output, const QvoDataMatrixEscapeList& escapes) {
  const int length = int(output.length);
  const int backslashes = int(std::count(output.data, output.data + length, uint8_t('\\')));
  int shift = backslashes - escapes.count;
  if (shift < 0) shift = 0;
  if (uint32_t(length + shift) >= output.capacity) return 0;
  if (shift == 0) return 1;
  int escape = escapes.count - 1;  // the last unmatched entry
  output.length = uint32_t(length + shift);
  // Works backwards in place, starting with the byte after the text. For a\b with no entries,
  // shift is 1: the end byte and b move up one, the backslash is written twice, shift drops to 0
  // and the loop stops, as the a already lies where it belongs.
  for (int i = length; i >= 0 && shift > 0; --i) {
    const uint8_t byte = output.data[i];
    if (i < length && byte == '\\') {
      if (escape >= 0 && escapes.entries[size_t(escape)] == i) {
        --escape;
        output.data[i + shift] = byte;
      } else {
        output.data[i + shift] = byte;
        output.data[i + shift - 1] = byte;
        --shift;
      }
    } else {
      output.data[i + shift] = byte;
    }
  }
  return 1;
}

int16_t QvoDataMatrixUnrandomize255(uint32_t index, uint32_t codeword) {
  // The subtrahend lies in 1 to 255, and a negative difference wraps by 256. Index 0 gives 150, so
  // codeword 200 becomes 50 and codeword 100 becomes 206.
  const int pseudoRandom = int((149 * (index + 1)) % 255) + 1;
  const int value = int(codeword) - pseudoRandom;
  return int16_t(value < 0 ? value + 256 : value);
}

}  // namespace kestro::qvo
