#include "frontend/corvexa/cvx_adapter.h"

#include <algorithm>
#include <optional>

#include "frontend/core/upc_ean_variant.h"
#include "frontend/corvexa/cvx_menu_translation.h"

namespace kestro {
namespace {

struct LetterMeaning {
  uint8_t letter;
  SdSymbology symbology;
  uint32_t variant = 0;
  std::optional<int> subKind = 0;  // none: the segment before decides
};

using enum SdSymbology;

// UPC and EAN are worked out from their data.
constexpr LetterMeaning kLetters[] = {
    {'<', Code39, kVariantCode32},
    {'=', Trioptic},
    {'?', KoreaPost},
    {'G', LetterG},
    {'H', HanXin},
    {'I', Code128},
    {'O', Ocr},
    {'Q', ChinaPost},
    {'R', Pdf417, 0, kMicroPdf417Kind},
    {'S', LetterS},
    {'T', Code39},
    {'W', LetterW},
    {'X', GridMatrix},
    {'a', Codabar},
    {'b', Code39},
    {'e', Interleaved25},
    {'f', Straight25},
    {'g', Msi},
    {'h', Code11},
    {'i', Code93},
    {'j', Code128},
    {'l', Code49},
    {'m', Matrix25},
    {'n', Plessey},
    {'o', Code16K},
    {'q', CodablockF},
    {'r', Pdf417},
    {'s', QrCode},
    {'t', Telepen, 0, std::nullopt},
    {'u', HexCode},
    {'w', DataMatrix},
    {'x', MaxiCode},
    {'y', DataBarOmni},
    {'z', Aztec},
    {'{', DataBarLimited},
    {'}', DataBarExpanded, '0'},
};

// A letter without a meaning, such as a print-quality report's, leaves that of the segment before.
void Classify(SdResult& symbol) {
  constexpr uint8_t kAimIata25 = 'R';
  if (const auto variant = UpcEanVariantOf(symbol)) {
    symbol.symbology = UpcEan;
    symbol.variant = variant->Character();
    return;
  }
  const auto* meaning = std::ranges::find(kLetters, symbol.codeLetter, &LetterMeaning::letter);
  if (meaning == std::end(kLetters)) return;
  const SdSymbology symbology = meaning->symbology;
  symbol.symbology = symbology == Straight25 && symbol.aimLetter == kAimIata25 ? Iata25 : symbology;
  symbol.variant = meaning->variant;
  if (meaning->subKind) symbol.subKind = *meaning->subKind;
  if (symbology == QrCode) symbol.aimLetter = 'Q';
  if (symbology == DataBarOmni || symbology == DataBarLimited || symbology == DataBarExpanded) symbol.aimModifier = '0';
}

// A QR Code has at least 21 modules a side, a Micro QR at most 17.
constexpr int kFewestQrModules = 21;

}  // namespace

// The engine has one switch for QR Code and Micro QR in both polarities, and one for Data Matrix in both: the kinds
// that the settings leave out are dropped here, by the symbol's polarity in the frame as captured.
bool CvxAdapter::KindEnabled(const SdResult& symbol, const CvxDecodeResult& segment) const {
  const int polarityBit = segment.lightOnDark != host_->ImageIsNegative() ? 1 : 0;
  if (symbol.symbology == QrCode) {
    const bool micro = segment.size[0] + 1 < kFewestQrModules;
    return (qrKinds_ >> ((micro ? 2 : 0) + polarityBit) & 1) != 0;
  }
  if (symbol.symbology == DataMatrix) return (dataMatrixKinds_ >> polarityBit & 1) != 0;
  return true;
}

bool CvxAdapter::Create(int width, int height, SdEngineHost& host) {
  host_ = &host;
  context_ = CvxCreate(width, height);
  if (!context_) return false;
  request_ = {.centre = {width / 2, height / 2}};
  SetDefaultMenu(*context_);
  CvxSetCallbacks(*context_,
                  {
                      .processResult = [this](const CvxDecodeResult& segment) { SD_CvxProcessResult(segment); },
                      .mayContinue = [this] { return SD_CvxMayContinue(); },
                      .feedTheDog = [&host] { host.KeepAlive(); },
                      .milliSecondTimer = [&host] { return host.Milliseconds(); },
                      .writeFile = [](std::string_view, ByteView) { return true; },
                  });
  return true;
}

int CvxAdapter::Decode(ImageView image, DecodeDepth /*depth*/) {
  ForgetSymbol();
  delivered_ = false;
  request_.view = image;
  running_ = true;
  CvxDecode(*context_, request_);
  return delivered_ ? 1 : 0;
}

CvxPermission CvxAdapter::SD_CvxMayContinue() {
  if (running_) host_->PollAbort();
  return running_ ? CvxPermission::Search : CvxPermission::Stop;
}

void CvxAdapter::SD_CvxProcessResult(const CvxDecodeResult& segment) {
  if (segment.message.empty()) {
    CvxResetDecodeState(*context_);
    return;
  }
  dropped_ = dropped_ || !AddSegment(segment);
  if (!segment.last) return;
  if (!dropped_) {
    delivered_ = true;
    host_->SD_ResultCallback(symbol_);
    CvxResetDecodeState(*context_);
    running_ = false;
  }
  ForgetSymbol();
}

// The corners stay at (0, 0): the engine has applied the decode window already.
bool CvxAdapter::AddSegment(const CvxDecodeResult& segment) {
  if (!symbol_.data.Append(segment.message)) return false;
  symbol_.engine = Engine::Corvexa;
  symbol_.codeLetter = static_cast<uint8_t>(segment.letter);
  symbol_.SetAim(segment.aim.code, segment.aim.modifier);
  symbol_.readerProgramming = segment.menuFlag;
  symbol_.SetBounds(segment.corners);
  symbol_.engineWords[0] = segment.size[0];
  Classify(symbol_);
  return KindEnabled(symbol_, segment) && filter_.Apply(symbol_);
}

void CvxAdapter::ForgetSymbol() {
  symbol_.Clear();
  dropped_ = false;
}

bool CvxAdapter::SetProperty(SdPropertyId id, const SdPropertyValue& propertyValue) {
  const int32_t value = propertyValue.Number();
  filter_.SetProperty(id, value);
  switch (id) {
    case SdPropertyId::QrEnable:
      qrKinds_ = value;
      return true;
    case SdPropertyId::DataMatrixEnable:
      dataMatrixKinds_ = value;
      return TranslateToMenu(*context_, id, value);
    case SdPropertyId::Code11MinLength:
    case SdPropertyId::Code11MaxLength:
    case SdPropertyId::Code11Check: {
      const bool stored = TranslateToMenu(*context_, id, value);
      if (stored) code11_.Set(id, value);
      SetCode11Lengths();
      return stored;
    }
    case SdPropertyId::RetryMode:
      SetPolarity(InverseMode{value});
      return true;
    case SdPropertyId::CentreX:
      request_.centre.x = value;
      return true;
    case SdPropertyId::CentreY:
      request_.centre.y = value;
      return true;
    case SdPropertyId::Rotation:
      request_.rotation = static_cast<uint8_t>(value);
      return true;
    default:
      return TranslateToMenu(*context_, id, value);
  }
}

void CvxAdapter::Code11Limits::Set(SdPropertyId id, int32_t value) {
  if (id == SdPropertyId::Code11MinLength) min = value;
  if (id == SdPropertyId::Code11MaxLength) max = value;
  if (id == SdPropertyId::Code11Check) check = Code11CheckMode{value};
}

// With one check digit sent, the engine leaves it out of the length that it compares with its limits; the host counts
// what it gets.
void CvxAdapter::SetCode11Lengths() {
  const int uncounted = code11_.check == Code11CheckMode::OneSent ? 1 : 0;
  if (code11_.min) CvxSetMenu(*context_, MenuTag::Code11Min, std::max(*code11_.min - uncounted, 0));
  if (code11_.max) CvxSetMenu(*context_, MenuTag::Code11Max, std::max(*code11_.max - uncounted, 0));
}

void CvxAdapter::SetPolarity(InverseMode mode) {
  if (mode < InverseMode::Normal || mode > InverseMode::Both) return;
  request_.darkOnLight = mode != InverseMode::InverseOnly;
  CvxSetMenu(*context_, MenuTag::BothPolarities, mode == InverseMode::Both ? 1 : 0);
}

}  // namespace kestro
