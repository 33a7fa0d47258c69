/*
 * Turns the text of a decoded linear symbol back into bar and space widths in modules and collects
 * them in a caller's buffer. QvoReencodeResult is the entry for a whole result: it picks an
 * encoder from the mode and the symbology, then closes the list with a 0. The UPC/EAN functions
 * work from a QvoReencodeSource instead and append to whatever the buffer already holds. All
 * widths pass through appendElement, which drops what does not fit without a word, so success has
 * to be judged from the final count.
 */
#include "decoders/qvo/linear/core/reencode.h"

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/result/symbology_ids.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro::qvo {

namespace {

// Any other mode tries the result's own reencoder before Code 128.
constexpr uint32_t kCode39Mode = 1, kCode128Mode = 2;
constexpr uint8_t kWide = 3, kNarrow = 1;
constexpr uint8_t kAddOnGap = 10;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

void AppendGuard(QvoWidthBuffer& buffer, int elements) {
  for (int i = 0; i < elements; ++i) appendElement(buffer, 1);
}

// A digit in the L (set A) widths, or in their mirror, the G widths.
void AppendDigit(QvoWidthBuffer& buffer, uint8_t digit, bool g) {
  // The digit must be 0 to 9, as nothing checks the index here. Digit 0 is 3 2 1 1 in L and 1 1 2
  // 3 in G.
  const auto& p = upc::kSetA[digit];
  for (int i = 0; i < upc::kDigitElements; ++i) appendElement(buffer, p[size_t(g ? upc::kDigitElements - 1 - i : i)]);
}

// Digits from the source, advancing it; false at a character that is not a digit.
struct Cursor {
  const QvoReencodeSource& source;
  int at = 0;
  std::optional<uint8_t> Next() {
    if (at >= source.length) return std::nullopt;
    const uint8_t c = source.At(at);
    if (!IsDigit(c)) return std::nullopt;
    ++at;
    return uint8_t(c - '0');
  }
};

bool AppendDigits(QvoWidthBuffer& buffer, Cursor& cursor, int count, bool g) {
  for (int i = 0; i < count; ++i) {
    const auto d = cursor.Next();
    if (!d) return false;
    AppendDigit(buffer, *d, g);
  }
  return true;
}

// Six digits by a parity word whose set bits (first digit highest) mark set A.
bool AppendByParity(QvoWidthBuffer& buffer, Cursor& cursor, uint8_t setAParity) {
  for (int k = 0; k < 6; ++k) {
    const auto d = cursor.Next();
    if (!d) return false;
    // The word 0b110100 gives L L G L G G.
    AppendDigit(buffer, *d, !(setAParity >> (5 - k) & 1));
  }
  return true;
}

// The UPC/EAN symbology numbers run EAN-13, EAN-8, UPC-A, UPC-E, each plain, then with two and with five add-on
// digits.
enum class UpcEanKind { Ean13, Ean8, UpcA, UpcE };
constexpr int kUpcEanKinds = 4;

struct Family {
  UpcEanKind kind;
  int baseLength;
  int addOnLength;
};

// The offset from EAN-13 splits into kind and add-on: offset 6 gives 6 % 4 = 2, UPC-A, and 6 / 4 =
// 1, two add-on digits, so the text must be 12 + 2 characters long. The block may span at most
// twelve numbers, since offset 12 would index past kAddOn.
std::optional<Family> FamilyOf(uint8_t symbology) {
  if (symbology < qvo_id::kEan13 || symbology > qvo_id::kEanUpcLast) return std::nullopt;
  constexpr int kBase[] = {13, 8, 12, 8};
  constexpr int kAddOn[] = {0, 2, 5};
  const int kindIndex = (symbology - qvo_id::kEan13) % kUpcEanKinds;
  const int addOnIndex = (symbology - qvo_id::kEan13) / kUpcEanKinds;
  return Family{UpcEanKind(kindIndex), kBase[kindIndex], kAddOn[addOnIndex]};
}

}  // namespace

void appendElement(QvoWidthBuffer& buffer, uint8_t width) {
  if (buffer.data && buffer.count < buffer.capacity) buffer.data[buffer.count++] = width;
}

void QvoAppendDigitElements(QvoWidthBuffer& buffer, const char* text) {
  for (; text && *text; ++text) appendElement(buffer, uint8_t(*text - '0'));
}

// Bit 0 goes out first, bar before space: barBits 1, spaceBits 2 and count 2 give 3 1 1 3.
void QvoAppendBitPairElements(QvoWidthBuffer& buffer, uint32_t barBits, uint32_t spaceBits, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    appendElement(buffer, barBits >> k & 1 ? kWide : kNarrow);
    appendElement(buffer, spaceBits >> k & 1 ? kWide : kNarrow);
  }
}

void QvoAppendByteElements(QvoWidthBuffer& buffer, uint32_t index, std::span<const uint16_t> table) {
  // An index past the table yields eight narrow elements, not a failure.
  const uint16_t bits = index < table.size() ? table[index] : 0;
  for (int k = 0; k < 8; ++k) appendElement(buffer, bits >> k & 1 ? kWide : kNarrow);
}

// Two bits hold a width less one, the first element highest: 0x1B with count 4 gives 1 2 3 4. The
// count may not exceed 16.
void QvoAppendPackedWidths(QvoWidthBuffer& buffer, uint32_t packed, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) appendElement(buffer, uint8_t((packed >> (2 * (count - 1 - k)) & 3) + 1));
}

// The length must match the family exactly, add-on included. On false the buffer may already hold
// part of the symbol, so the caller has to reset the count before using it again.
bool reencodeUpcEan(const QvoReencodeSource& source, QvoWidthBuffer& buffer) {
  const auto family = FamilyOf(source.symbology);
  if (!family || source.length != family->baseLength + family->addOnLength) return false;
  appendElement(buffer, kQvoQuietZoneModules);
  AppendGuard(buffer, upc::kGuardElements);
  Cursor cursor{source};
  const UpcEanKind kind = family->kind;
  if (kind == UpcEanKind::Ean13) {
    // The lead digit is not drawn; it chooses the L and G mix of the six digits after it.
    const auto lead = cursor.Next();
    if (!lead || !AppendByParity(buffer, cursor, upc::kEan13Parities[*lead])) return false;
  } else if (kind == UpcEanKind::Ean8) {
    if (!AppendDigits(buffer, cursor, 4, false)) return false;
  } else if (kind == UpcEanKind::UpcE) {
    // Neither the number system nor the check digit is drawn: together they choose the parities of
    // the six digits between them, hence the cursor starting at 1.
    const uint8_t system = source.At(0), check = source.At(7);
    if (!IsDigit(system) || !IsDigit(check)) return false;
    cursor.at = 1;
    // Number system 1 uses the complementary parities.
    uint8_t parity = upc::kUpcEParities[check - '0'];
    if (system != '0') parity = uint8_t(~parity & 0x3F);
    if (!AppendByParity(buffer, cursor, parity)) return false;
    AppendGuard(buffer, upc::kUpcEEndGuardElements);
    return true;
  } else if (!AppendDigits(buffer, cursor, 6, false)) {
    return false;
  }
  AppendGuard(buffer, upc::kCentreGuardElements);
  // The right half needs no table of its own: its digits have the L widths with bars and spaces
  // exchanged, and the odd number of centre guard elements makes that exchange.
  if (!AppendDigits(buffer, cursor, kind == UpcEanKind::Ean8 ? 4 : 6, false)) return false;
  AppendGuard(buffer, upc::kGuardElements);
  return true;
}

bool reencodeUpcEanAddOn(const QvoReencodeSource& source, QvoWidthBuffer& buffer) {
  const auto family = FamilyOf(source.symbology);
  if (!family || family->addOnLength == 0 || !reencodeUpcEan(source, buffer)) return false;
  appendElement(buffer, kAddOnGap);
  for (const uint8_t w : {1, 1, 2}) appendElement(buffer, w);
  const int first = family->baseLength;
  std::array<uint8_t, 5> digits{};
  for (int k = 0; k < family->addOnLength; ++k) {
    const uint8_t c = source.At(first + k);
    if (!IsDigit(c)) return false;
    digits[size_t(k)] = uint8_t(c - '0');
  }
  std::array<bool, 5> g{};
  if (family->addOnLength == 2) {
    // Works on the raw characters: 10a + b and 2a + b leave the same remainder by 4, and the
    // surplus 3 * 48 = 144 is a multiple of 4. "53" gives (106 + 51) % 4 = 1, so L then G.
    const int p = (2 * source.At(first) + source.At(first + 1)) % 4;
    g = {bool(p & 2), bool(p & 1)};
  } else {
    // "52495" gives 3 * 14 + 9 * 11 = 141, so entry 1 of the parity table.
    const int c = (3 * (digits[0] + digits[2] + digits[4]) + 9 * (digits[1] + digits[3])) % 10;
    for (int k = 0; k < 5; ++k) g[size_t(k)] = !(upc::kAddOn5Parities[size_t(c)] >> (4 - k) & 1);
  }
  for (int k = 0; k < family->addOnLength; ++k) {
    AppendDigit(buffer, digits[size_t(k)], g[size_t(k)]);
    appendElement(buffer, 1);
    appendElement(buffer, 1);
  }
  buffer.count = uint16_t(buffer.count >= 2 ? buffer.count - 2 : 0);  // no delineator after the last digit
  return true;
}

bool QvoReencodeResult(QvoEngine& engine, QvoWidthBuffer& widths, uint32_t mode, QvoSymbolResult& result) {
  if (!widths.data) return false;
  widths.count = 0;
  bool ok = false;
  if (result.firstSymbology == qvo_id::kCode128 && mode != kCode39Mode && result.reencoder) {
    ok = QvoCode128ReencodeValues(engine, result, widths, mode);
  } else if (mode == kCode39Mode) {
    // Backward data starts at its highest address, while the span needs the lowest: four
    // characters stored back from address 103 begin at 100.
    const uint8_t* first = result.direction >= 0 ? result.data : result.data - (result.dataLength - 1);
    ok = result.data && QvoCode39ReencodeSpan(std::span<const uint8_t>(first, result.dataLength), widths);
  } else if (mode == kCode128Mode) {
    ok = QvoCode128ReencodeText(engine, result, widths, mode);
  } else {
    ok = result.reencoder && result.reencoder(engine, result, widths, mode);
    if (!ok) {
      // Drops whatever the failed reencoder wrote, so that the Code 128 pattern starts clean.
      widths.count = 0;
      ok = QvoCode128ReencodeText(engine, result, widths, mode);
    }
  }
  if (!ok) return false;
  if (result.symbology == qvo_id::kGs1128) result.symbology = qvo_id::kCode128;
  appendElement(widths, 0);
  // A full buffer counts as failure, because elements may have been dropped. The closing 0 is part
  // of the count and needs room too.
  return widths.count < widths.capacity;
}

}  // namespace kestro::qvo
