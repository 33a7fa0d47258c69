#include "frontend/glue/frame_decode.h"

#include <algorithm>

#include "settings/fields/decoder.h"
#include "settings/fields/postal_ocr.h"
#include "settings/fields/system.h"
#include "settings/fields/two_dimensional.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

// In a cycle's first frames the label is likely of the kind that was read last.
constexpr int kFramesWithPreference = 3;

// The Integrated engine is slow, so it gets only frames with enough edges that are not moving.
constexpr int kLeastEnergy = 6000;
constexpr int kMostMotion = 4999;

constexpr int kQuickSearch = 2;

using Order = std::array<Engine, 3>;

Order OrderAfterFastLinear(std::optional<Engine> preferred, bool fixedOrder) {
  using enum Engine;
  if (preferred == Integrated) return {Integrated, Corvexa, Qvo};
  if (preferred == Qvo && !fixedOrder) return {Qvo, Corvexa, Integrated};
  return {Corvexa, Qvo, Integrated};
}

// Gives a property another value for as long as it lives.
class TemporaryProperty {
 public:
  TemporaryProperty(FrontEnd& frontEnd, SdPropertyId id, int32_t value)
      : frontEnd_(frontEnd), id_(id), before_(frontEnd.SD_GetProperty(id).value_or(0)) {
    frontEnd_.SD_SetProperty(id_, value);
  }
  TemporaryProperty(const TemporaryProperty&) = delete;
  TemporaryProperty& operator=(const TemporaryProperty&) = delete;
  ~TemporaryProperty() { frontEnd_.SD_SetProperty(id_, before_); }

 private:
  FrontEnd& frontEnd_;
  SdPropertyId id_;
  int32_t before_;
};

std::span<uint8_t> PixelsOf(MutableImageView image) {
  return {image.pixels, static_cast<size_t>(image.height - 1) * image.stride + image.width};
}

}  // namespace

FrameDecode::FrameDecode(const Surroundings& surroundings, const DecodeRequest& request)
    : with_(surroundings),
      request_(request),
      startMs_(surroundings.clock()),
      timing_(request, surroundings.profile[kDebugShowsData] != 0) {}

std::optional<Engine> FrameDecode::RunEngines(std::optional<Engine> preferred) {
  with_.frontEnd.SD_SetProperty(SdPropertyId::EnhancedImage, 0);
  SendImageWindow();
  with_.frontEnd.SD_ClearStop();
  if (request_.frameIndex >= kFramesWithPreference) preferred.reset();

  const auto readBy = [&](Engine engine) {
    timing_.CloseDecoded(engine, with_.results, enhanced_);
    return engine;
  };
  if (FastLinearStep()) return readBy(Engine::FastLinear);
  for (const Engine engine : OrderAfterFastLinear(preferred, with_.profile[kDecoderOptimisation] != 0)) {
    if (GivenUp()) break;
    const bool read = engine != Engine::Integrated ? WholeFrameStep(engine)
                      : preferred == engine        ? IntegratedStep()
                                                   : IntegratedTurn();
    if (read) return readBy(engine);
  }
  timing_.CloseUndecoded(enhanced_);
  return std::nullopt;
}

bool FrameDecode::Run(Engine engine) {
  const int count = with_.frontEnd.SD_Decode(request_.frame, engine);
  return (count == 1 || engine == Engine::Integrated) && with_.results.FirstHasData();
}

// It would read the linear part of a GS1-128 composite and leave the rest.
bool FrameDecode::FastLinearStep() {
  if (!request_.engines.Has(Engine::FastLinear) || with_.profile[kCompositeGs1128] != 0) return false;
  timing_.BeginStep(Engine::FastLinear);
  const bool read = Run(Engine::FastLinear);
  measures_ = {.energy = with_.frontEnd.SD_GetProperty(SdPropertyId::ImageEnergy).value_or(0),
               .motion = with_.frontEnd.SD_GetProperty(SdPropertyId::ImageMotion).value_or(0)};
  timing_.EndStep(Engine::FastLinear, measures_);
  return read;
}

bool FrameDecode::WholeFrameStep(Engine engine) {
  if (!request_.engines.Has(engine) || (engine == Engine::Corvexa && with_.profile[kCouponMode] != 0)) return false;
  timing_.BeginStep(engine);
  const std::span<uint8_t> pixels = PixelsOf(request_.frame);
  const bool mayInvert = with_.profile[kInverseMode] != 0 && with_.frontEnd.Engines().Has(engine);
  if (mayInvert) with_.frameBackup.assign(pixels.begin(), pixels.end());
  const bool read = Run(engine);
  if (mayInvert && !read) std::ranges::copy(with_.frameBackup, pixels.begin());
  timing_.EndStep(engine, measures_);
  return read;
}

bool FrameDecode::IntegratedTurn() {
  return request_.engines.Has(Engine::Integrated) && IsSharpAndSteady() && IntegratedStep();
}

bool FrameDecode::IntegratedStep() {
  const SettingsProfile& profile = with_.profile;
  const uint32_t stepStartMs = with_.clock();
  timing_.BeginStep(Engine::Integrated);

  std::optional<TemporaryProperty> quickSearch;
  if (request_.frameIndex == 0 && profile[kQuickFirstFrame] != 0) {
    quickSearch.emplace(with_.frontEnd, SdPropertyId::SearchShortcut, kQuickSearch);
  } else if (with_.frontEnd.Engines().Has(Engine::Integrated)) {
    Enhance();
  }
  const bool read = Run(Engine::Integrated);

  timing_.EndStep(Engine::Integrated, measures_);
  const uint32_t slowLimitMs = profile[kSlowDecodeLimitHigh] << 8 | profile[kSlowDecodeLimitLow];
  if (profile[kSaveSlowFrames] != 0 && with_.clock() - stepStartMs > slowLimitMs)
    with_.hooks.slowFrame(request_.frameIndex);
  return read;
}

void FrameDecode::Enhance() {
  const auto image = with_.hooks.maybeEnhanceImage(request_.frameIndex);
  enhanced_ = image.has_value();
  if (!image) return;
  const ByteView pixels(image->pixels, static_cast<size_t>(image->height) * image->stride);
  with_.frontEnd.SD_SetProperty(SdPropertyId::EnhancedImage, SdPropertyValue(pixels));
}

// An energy of 0 is a frame that nobody measured.
bool FrameDecode::IsSharpAndSteady() const {
  const int leastEnergy = request_.frameIndex == 0 ? kLeastEnergy + 1 : kLeastEnergy;
  return (measures_.energy == 0 || measures_.energy >= leastEnergy) && measures_.motion <= kMostMotion;
}

bool FrameDecode::GivenUp() const {
  if (request_.abortFlag != nullptr && request_.abortFlag->load()) return true;
  return request_.timeoutMs > 0 && with_.clock() - startMs_ >= static_cast<uint32_t>(request_.timeoutMs);
}

// Always the whole frame: the front end does the cropping.
void FrameDecode::SendImageWindow() {
  with_.frontEnd.SD_SetProperty(SdPropertyId::FrameHeight, request_.frame.height);
  with_.frontEnd.SD_SetProperty(SdPropertyId::FrameWidth, request_.frame.width);
  with_.frontEnd.SD_SetProperty(SdPropertyId::FrameStride, request_.frame.stride);
}

void FrameDecode::RetryInverted() {
  const bool available = request_.engines.Has(Engine::Integrated) && with_.frontEnd.Engines().Has(Engine::Integrated);
  if (with_.profile[kInverseRetry] == 0 || with_.results.Count() != 0 || !available) return;
  for (int y = 0; y < request_.frame.height; ++y) {
    for (uint8_t& pixel : request_.frame.Row(y)) pixel = UINT8_MAX - pixel;
  }
  Run(Engine::Integrated);
}

// The passport template shuts the others out, so they get a run of their own.
void FrameDecode::FollowUpOcr() {
  const SettingsProfile& profile = with_.profile;
  if (!profile.Any({kOcrEnabled, kOcrInverse}) || profile[kOcrPassportTemplate] == 0) return;
  if (with_.results.Count() != 0 || MustStop()) return;

  const int otherTemplates = profile[kOcrTemplates] & ~kOcrPassportTemplate.Mask();
  if (otherTemplates == 0 || profile[kOcrZoneVotingOff] == 0) {
    const bool documentSeen = with_.zones.MultiCodeFindDocument();
    if (documentSeen) with_.zones.MultiCodeRoi();
    if (documentSeen || profile[kOcrSingleRun] == 0) Run(Engine::Integrated);
  }
  if (otherTemplates != 0 && with_.results.Count() == 0) {
    const TemporaryProperty templates(with_.frontEnd, SdPropertyId::TuneOcrTemplates, otherTemplates);
    Run(Engine::Integrated);
  }
}

}  // namespace kestro
