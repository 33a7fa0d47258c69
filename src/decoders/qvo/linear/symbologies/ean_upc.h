// The EAN/UPC module of engine M: EAN-13, EAN-8, UPC-A and UPC-E from a line of element widths, read by module
// counts from either end, checked, and formatted as the settings ask.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

namespace ean_id {
inline constexpr uint8_t kEan13 = 1, kEan8 = 2, kUpcA = 3, kUpcE = 4;
inline constexpr uint8_t kAddOn2 = 4, kAddOn5 = 8;  // added to the family's number
inline constexpr uint8_t kIsbn = 60, kIsmn = 72, kIssn = 73;
}  // namespace ean_id

struct QvoEanUpcState {
  uint16_t minElements = 34;
  bool upcEConverted = false;
};

void QvoEanUpcSetup(QvoEngine& engine);
void QvoEanUpcReset(QvoEngine& engine);
uint8_t QvoEanUpcDecode(QvoEngine& engine, QvoSymbolResult& result);
uint32_t QvoEanUpcFormat(QvoEngine& engine, QvoSymbolResult& result);
bool QvoEanUpcDisabled(const QvoEngine& engine, uint32_t symbology);
// The UPC-A form (13 characters with a leading '0') of a UPC-E's eight characters; false when its check fails.
bool QvoUpcEExpand(std::span<uint8_t, 13> out, std::span<const uint8_t, 8> upcE);
bool QvoEanUpcReencode(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);

// For digits read by other means (the edge decoder). A digit is an ASCII digit, with kQvoEanSetG added for set G.
inline constexpr uint8_t kQvoEanSetG = 0x40;
inline constexpr uint16_t kQvoEanValueColumns = 16;
// The digit values by module counts, for the element reader's bar-byte-first lookup.
std::span<const uint8_t> QvoEanUpcValueTable();
// 12 (EAN-13, UPC-A), 8 (EAN-8) or 6 (UPC-E) digits in printed order: checked and made the result's data, six bytes
// into the character buffer. False when a parity, the check digit or the enable fails.
bool QvoEanUpcDeliverDigits(QvoEngine& engine, QvoSymbolResult& result, std::span<const uint8_t> digits);
// A two- or five-digit add-on in printed order appended to the delivered data when its parities agree and its size
// is enabled.
bool QvoEanUpcAppendAddOn(QvoEngine& engine, QvoSymbolResult& result, std::span<const uint8_t> digits);

}  // namespace kestro::qvo
