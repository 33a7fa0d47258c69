// One decoded symbol as an engine adapter reports it, in the front end's own vocabulary.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/bytes.h"
#include "base/static_vector.h"
#include "frontend/engine.h"
#include "imaging/geometry.h"

namespace kestro {

// The Integrated engine numbers symbologies by a code, and those whose code is 0 by a second word.
constexpr uint64_t SubCode(uint32_t subCode) { return uint64_t{subCode} << 32; }

enum class SdSymbology : uint64_t {
  Unknown = 0,
  UpcEan = 0x4,
  AustraliaPost = 0x8,
  Code128 = 0x10,
  CodablockF = 0x11,
  Code39 = 0x20,
  CodablockA = 0x21,
  Codabar = 0x40,
  Planet = 0x80,
  DataMatrix = 0x100,
  Interleaved25 = 0x200,
  MaxiCode = 0x800,
  Pdf417 = 0x1000,
  Postnet = 0x2000,
  QrCode = 0x4000,
  DataBarFamily = 0x8000,
  DataBarExpanded = 0x8001,
  DataBarExpandedStacked = 0x8002,
  DataBarLimited = 0x8004,
  DataBarOmni = 0x8008,
  DataBarStacked = 0x8010,
  JapanPost = 0x20000,
  Code93 = 0x40000,
  Aztec = 0x80000,
  RoyalMail = 0x200000,
  Kix = 0x200001,
  Iata25 = 0x400000,
  Straight25 = 0x400001,
  Msi = 0x800000,
  Zorvan = 0x1000000,
  Pharmacode = 0x4000000,
  FourState = 0x8000000,
  Code11 = 0x10000000,
  IntelligentMail = 0x80000000,

  Matrix25 = SubCode(0x1),
  Telepen = SubCode(0x2),
  Nec25 = SubCode(0x4),
  Trioptic = SubCode(0x8),
  Ocr = SubCode(0x10),
  ChinaPost = SubCode(0x40),
  KoreaPost = SubCode(0x4000),
  HanXin = SubCode(0x8000),
  CanadaPost = SubCode(0x10000),
  Code16K = SubCode(0x20000),
  Plessey = SubCode(0x40000),
  Code49 = SubCode(0x80000),
  HexCode = SubCode(0x100000),
  LetterG = SubCode(0x200000),  // these three are known only by Corvexa's letter for them
  LetterS = SubCode(0x400000),
  LetterW = SubCode(0x800000),
  GridMatrix = SubCode(0x1000000),
};

// The letters that the front end itself tests or writes.
namespace code_letter {
inline constexpr uint8_t kUpcA = 'c';
inline constexpr uint8_t kEan13 = 'd';
inline constexpr uint8_t kEan8 = 'D';
inline constexpr uint8_t kUpcE = 'E';
inline constexpr uint8_t kCode128 = 'j';
inline constexpr uint8_t kGs1128 = 'I';
inline constexpr uint8_t kTlc39 = 'T';
inline constexpr uint8_t kDataBarOmni = 'y';
inline constexpr uint8_t kCouponPair = ';';
}  // namespace code_letter

// SdResult::variant is a character in its low byte, and these flags.
inline constexpr uint32_t kVariantCharacter = 0xFF;
inline constexpr uint32_t kVariantCode32 = 1U << 8;
inline constexpr uint32_t kVariantFnc2 = 1U << 28;
inline constexpr uint32_t kVariantFnc3 = 1U << 29;

// SdResult::subKind of a PDF417 symbol. For OCR it is an OcrKind; for KIX, non-zero marks the first of a pair.
inline constexpr int kMicroPdf417Kind = 1;
inline constexpr int kPdf417SettingCodeKind = 2;

// How a symbol is linked to the other part of a composite or of TLC39.
enum class LinkKind : int {
  None = 0,
  Linear = 11,
  LinearGs1 = 12,
  Tlc39Linear = 13,
  FirstTwoDimensional = 21,
  LastTwoDimensional = 24,
};

enum class GroupKind : uint8_t {
  None,
  Code39Append,
  Coupon,
  Code93Append,
  MacroPdf417,
  Code128Append,
  AztecAppend,
  QrAppend,
  Composite,
  CodabarPair,
  IsbtPair,
  UpcWithPdf417,
  ZoneLines,
  KixPair,
};

inline constexpr size_t kMaxSdData = 8192;
// SdResult::appendInfo from here on marks structured append, and holds this plus the engine's value.
inline constexpr int kAppendInfoMark = 256;

// Everything about a symbol but its data.
struct SdSymbolInfo {
  Engine engine = Engine::FastLinear;
  SdSymbology symbology = SdSymbology::Unknown;
  uint32_t variant = 0;
  int subKind = 0;
  uint8_t codeLetter = 0;
  uint8_t aimLetter = 0;
  uint8_t aimModifier = 0;
  bool readerProgramming = false;

  Quad corners{};  // all (0, 0) from an engine that applies the decode window itself
  Quad bounds{};
  Point centre;
  std::array<uint32_t, 3> engineWords{};

  int appendInfo = 0;
  LinkKind linkKind = LinkKind::None;
  bool wholeComposite = false;  // the engine joined the linear and 2D parts of a composite itself
  GroupKind groupKind = GroupKind::None;
  int sequence = 0;  // from 0
  int groupSize = 0;

  uint8_t VariantCharacter() const { return variant & kVariantCharacter; }

  void SetAim(uint8_t letter, uint8_t modifierCharacter) {
    aimLetter = letter;
    aimModifier = modifierCharacter;
  }

  void SetBounds(const Quad& quad) {
    bounds = quad;
    const Point sum = quad[0] + quad[1] + quad[2] + quad[3];
    centre = {sum.x >> 2, sum.y >> 2};
  }

  void JoinGroup(GroupKind kind, int position, int size) {
    groupKind = kind;
    sequence = position;
    groupSize = size;
  }
};

struct SdResult : SdSymbolInfo {
  StaticVector<uint8_t, kMaxSdData> data;

  std::string_view Text() const { return AsText(data); }

  void Clear() {
    static_cast<SdSymbolInfo&>(*this) = {};
    data.Clear();
  }
};

}  // namespace kestro
