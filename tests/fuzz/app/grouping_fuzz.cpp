// Whatever the engines may report, frame after frame, through the front end's filtering, grouping and joining.
#include "base/console.h"
#include "frontend/decoder.h"
#include "fuzz/app/forgeries.h"
#include "settings/defaults.h"

namespace kestro {
namespace {

using enum SdSymbology;

// Those that the front end treats in some way of their own.
constexpr SdSymbology kSymbologies[] = {
    UpcEan,     Code128,  Code39,      Code93,          Codabar,        Pdf417,     QrCode, Aztec,
    DataMatrix, MaxiCode, DataBarOmni, DataBarExpanded, Interleaved25,  CodablockF, Kix,    Ocr,
    FourState,  Trioptic, Msi,         HanXin,          DataBarLimited, Unknown};
constexpr LinkKind kLinks[] = {LinkKind::None,        LinkKind::Linear,
                               LinkKind::LinearGs1,   LinkKind::FirstTwoDimensional,
                               LinkKind::Tlc39Linear, LinkKind::LastTwoDimensional};

SdResult ForgeSymbol(Choices& choices) {
  constexpr uint32_t kVariantFlags[] = {0, kVariantCode32, kVariantFnc2, kVariantFnc3};
  SdResult symbol;
  symbol.symbology = choices.Among(kSymbologies);
  symbol.data.Assign(ForgeData(choices, kMaxSdData));
  symbol.variant = choices.Below(256);
  symbol.variant |= choices.Among(kVariantFlags);
  symbol.subKind = choices.Below(8);
  symbol.codeLetter = choices.Below(256);
  symbol.aimModifier = choices.Below(256);
  symbol.readerProgramming = choices.OneIn(8);
  symbol.linkKind = choices.Among(kLinks);
  symbol.corners = ForgeCorners(choices);
  symbol.SetBounds(symbol.corners);
  // Position and size are mostly small, 0 to 15 and 0 to 16, so that symbols of several frames
  // have a chance to fall into one group. Each goes up to 65535 one time in eight, and nothing
  // keeps the position below the size.
  if (choices.OneIn(2)) {
    symbol.appendInfo = kAppendInfoMark + choices.Below(256);
    symbol.sequence = choices.Below(choices.OneIn(8) ? 0x10000 : 16);
    symbol.groupSize = choices.Below(choices.OneIn(8) ? 0x10000 : 17);
  }
  return symbol;
}

// Stands in for a real engine: it ignores the image and reports whatever the input dictates. The
// engines share one Choices by reference, so it must outlive them, and the order in which they are
// run decides which symbols each one reports.
class ForgingEngine final : public SdEngineAdapter {
 public:
  ForgingEngine(Engine engine, Choices& choices) : engine_(engine), choices_(choices) {}

  bool Create(int, int, SdEngineHost& host) override {
    // Decode reports through this pointer, so Create has to come first.
    host_ = &host;
    return true;
  }
  void Destroy() override {}
  void Stop() override {}
  bool SetProperty(SdPropertyId, const SdPropertyValue&) override { return true; }
  std::optional<int32_t> GetProperty(SdPropertyId) override { return 0; }

  int Decode(ImageView, DecodeDepth) override {
    const int count = choices_.Below(4);
    for (int i = 0; i < count; ++i) {
      SdResult symbol = ForgeSymbol(choices_);
      // Set after forging, so that a symbol carries the engine that reports it and not a forged
      // one.
      symbol.engine = engine_;
      host_->SD_ResultCallback(symbol);
    }
    return count;
  }

 private:
  Engine engine_;
  Choices& choices_;
  SdEngineHost* host_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept from one input to the next, which is enough because the forging engines never look at the
  // pixels.
  static Image frame(kFrameWidth, kFrameHeight, 128);
  SetConsoleSink([](std::string_view) {});
  Choices choices({data, size});
  SettingsProfile profile;
  SettingsDefaults(profile);
  // The profile is spoiled before the decoder is made and created, so the decoder starts out under
  // these settings.
  SpoilSettings(choices, profile);

  EngineAdapters adapters;
  for (const Engine engine : kEngines) adapters[engine] = std::make_unique<ForgingEngine>(engine, choices);
  const auto decoder = std::make_unique<DecoderOps>(profile, std::move(adapters));
  decoder->DecoderCreate();
  // Drawing the number of results takes at least one byte per frame, so the loop ends even if no
  // engine draws anything. The decoder stays the same throughout, and what it holds from one frame
  // can meet the symbols of the next.
  for (int frameIndex = 0; choices.Any(); ++frameIndex) {
    std::vector<DecodeResult> results(choices.Between(1, 8));
    decoder->DecodeImage({.frame = frame.View(), .frameIndex = frameIndex}, results);
  }
  return 0;
}

}  // namespace kestro
