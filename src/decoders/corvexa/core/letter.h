// How the engine labels a result: its own one-letter code and the symbology identifier of ISO/IEC 15424.
#pragma once

#include <cstdint>

namespace kestro {

enum class CvxLetter : uint8_t {
  None = 0,
  Codabar = 'a',
  Code39 = 'b',
  Code32 = '<',
  Trioptic = '=',
  UpcA = 'c',
  Ean13 = 'd',
  Ean8 = 'D',
  UpcE = 'E',
  Interleaved2of5 = 'e',
  Straight2of5 = 'f',  // IATA and Industrial
  Matrix2of5 = 'm',
  Msi = 'g',
  Code11 = 'h',
  Plessey = 'n',
  Telepen = 't',
  Code93 = 'i',
  Code128 = 'j',
  Gs1Code128 = 'I',
  CodablockF = 'q',
  DataBar = 'y',  // and the data of a GS1 composite
  DataBarLimited = '{',
  DataBarExpanded = '}',
  Pdf417 = 'r',
  MicroPdf417 = 'R',
  Tlc39 = 'T',
  DataMatrix = 'w',
  GridMatrix = 'X',
  Aztec = 'z',
  QrCode = 's',
  MicroQr = '-',  // only with MenuTag::MicroQrOwnLetter
  MaxiCode = 'x',
  Ocr = 'O',
  Coupon = ';',  // UPC/EAN and GS1-128, joined
  QualityReport = '>',
  ReferenceTarget = '!',
};

// "]C1" is {'C', '1'}.
struct CvxAimId {
  uint8_t code = 0;
  uint8_t modifier = 0;

  friend constexpr bool operator==(CvxAimId, CvxAimId) = default;
};

}  // namespace kestro
