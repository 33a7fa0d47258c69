#include "frontend/core/front_end.h"

#include <string_view>

#include "frontend/core/overlay.h"

namespace kestro {
namespace {

constexpr std::string_view kControlLogicVersion = "Control Logic Version: 1.88 \r\n";
constexpr std::string_view kIdentificationQuery = "IS_VORN_DECODER?";
constexpr std::string_view kIdentification = "Kestro decoder front end, control logic 1.88, four engine slots";
static_assert(kIdentification.size() == 63);

// The Integrated engine reads these in both polarities in one run, so they need no second look on the negative.
constexpr std::array kMatrixEnables{SdPropertyId::QrEnable, SdPropertyId::HanXinEnable, SdPropertyId::MaxiCodeEnable,
                                    SdPropertyId::DataMatrixEnable, SdPropertyId::AztecEnable};

// The matrix enables whose switches are one per polarity: each dark-on-light bit has its light-on-dark twin next above.
struct PolarityEnable {
  SdPropertyId id;
  uint32_t darkOnLightBits;
};
constexpr PolarityEnable kPolarityEnables[] = {
    {SdPropertyId::QrEnable, 0b0101},  // QR Code and Micro QR
    {SdPropertyId::HanXinEnable, 0b01},
    {SdPropertyId::DataMatrixEnable, 0b01},
    {SdPropertyId::AztecEnable, 0b01},
};

int32_t SwapPolarities(int32_t enable, uint32_t darkOnLightBits) {
  const auto bits = static_cast<uint32_t>(enable);
  const uint32_t lightOnDarkBits = darkOnLightBits << 1;
  const uint32_t swapped = (bits & darkOnLightBits) << 1 | (bits & lightOnDarkBits) >> 1;
  return static_cast<int32_t>((bits & ~(darkOnLightBits | lightOnDarkBits)) | swapped);
}

// The negative spans the levels 0 to 63.
void InvertDimmed(MutableImageView image) {
  for (int y = 0; y < image.height; ++y) {
    for (uint8_t& pixel : image.Row(y)) pixel = (UINT8_MAX - pixel) >> 2;
  }
}

}  // namespace

FrontEnd::FrontEnd(EngineAdapters adapters) : adapters_(std::move(adapters)) {}

FrontEnd::~FrontEnd() { SD_Destroy(); }

SdEngineAdapter* FrontEnd::Adapter(Engine engine) { return created_.Has(engine) ? adapters_[engine].get() : nullptr; }

bool FrontEnd::SD_Create(int width, int height, int stride) {
  SD_Destroy();
  callbacks_ = {};
  properties_ = {.frameHeight = height, .frameWidth = width, .frameStride = stride};
  window_ = DecodeWindow(properties_);
  results_.Clear();
  inversePass_ = {};
  for (const Engine engine : kEngines) {
    if (adapters_[engine] && adapters_[engine]->Create(width, height, *this)) created_.Add(engine);
  }
  return !created_.Empty();
}

void FrontEnd::SD_Destroy() {
  for (const Engine engine : {Engine::FastLinear, Engine::Corvexa, Engine::Integrated, Engine::Qvo}) {
    if (auto* adapter = Adapter(engine)) adapter->Destroy();
  }
  created_ = {};
}

void FrontEnd::SD_Stop() {
  // Not through Adapter: another thread may be creating the engines.
  for (const Engine engine : {Engine::Integrated, Engine::Corvexa, Engine::Qvo, Engine::FastLinear}) {
    if (adapters_[engine]) adapters_[engine]->Stop();
  }
}

void FrontEnd::SD_ClearStop() {
  if (auto* adapter = Adapter(Engine::Integrated)) adapter->ClearStop();
}

std::string FrontEnd::SD_GetVersion(VersionSelection selection) {
  std::string text(selection.controlLogic ? kControlLogicVersion : "");
  for (const Engine engine : {Engine::Integrated, Engine::Corvexa, Engine::FastLinear}) {
    if (auto* adapter = Adapter(engine); adapter != nullptr && selection.engines.Has(engine)) {
      text += adapter->Version() + (engine == Engine::FastLinear ? "\r\n" : " \r\n");
    }
  }
  return text;
}

int FrontEnd::SD_Decode(MutableImageView frame, Engine engine) {
  image_ = HeldToWindow(engine) ? window_.WorkImage(frame) : frame;
  SdEngineAdapter* adapter = image_.pixels != nullptr ? Adapter(engine) : nullptr;

  if (results_.Collecting() && engine == Engine::FastLinear) {
    // It reports no partners, and any other symbol would break the group up.
    if (adapter != nullptr) adapter->Decode(image_, DecodeDepth::MeasureOnly);
    return 0;
  }
  results_.BeginRun();
  negative_ = false;
  if (!results_.Collecting()) inversePass_.resultHeld = false;
  if (adapter == nullptr) return 0;
  pollsUntilCheck_ = 0;  // the first poll of a decode looks

  const int count = engine == Engine::FastLinear   ? RunFastLinear(*adapter)
                    : engine == Engine::Integrated ? RunIntegrated(*adapter)
                                                   : RunWholeFrameEngine(*adapter);
  if (properties_.overlay != 0 && (count == 0 || !HeldToWindow(engine))) DrawAimMarks(frame, window_, properties_);
  return count;
}

int FrontEnd::RunFastLinear(SdEngineAdapter& adapter) {
  const DecodeDepth depth = properties_.fastLinearDecodes != 0 ? DecodeDepth::Full : DecodeDepth::MeasureOnly;
  const InverseMode mode = properties_.Inverse();
  int count = 0;
  if (mode == InverseMode::Normal || mode == InverseMode::Both) count = adapter.Decode(image_, depth);
  if (count == 0 && (mode == InverseMode::InverseOnly || mode == InverseMode::Both)) {
    adapter.SetProperty(SdPropertyId::RetryMode, static_cast<int>(InverseMode::InverseOnly));
    count = adapter.Decode(image_, depth);
    adapter.SetProperty(SdPropertyId::RetryMode, static_cast<int>(InverseMode::Normal));
  }
  return count;
}

int FrontEnd::RunIntegrated(SdEngineAdapter& adapter) {
  if (properties_.integratedEnable == 0) return 0;
  const InverseMode mode = properties_.Inverse();
  if (mode == InverseMode::Normal || mode == InverseMode::Both) {
    if (const int count = adapter.Decode(image_, DecodeDepth::Full); count != 0) return count;
  }
  return mode == InverseMode::Normal || inversePass_.resultHeld ? 0 : RunInversePass(adapter);
}

int FrontEnd::RunInversePass(SdEngineAdapter& adapter) {
  inversePass_.running = true;
  if (callbacks_.list.clock) inversePass_.startMs = Milliseconds();
  InvertDimmed(image_);
  negative_ = true;

  const int count =
      properties_.Inverse() == InverseMode::Both ? DecodeWithoutMatrix(adapter) : DecodeWithPolaritiesSwapped(adapter);

  inversePass_.running = false;
  inversePass_.startMs.reset();
  return count;
}

int FrontEnd::DecodeWithoutMatrix(SdEngineAdapter& adapter) {
  std::array<int32_t, kMatrixEnables.size()> enables{};
  for (size_t i = 0; i < enables.size(); ++i) {
    enables[i] = adapter.GetProperty(kMatrixEnables[i]).value_or(0);
    adapter.SetProperty(kMatrixEnables[i], 0);
  }
  const int count = adapter.Decode(image_, DecodeDepth::Full);
  for (size_t i = 0; i < enables.size(); ++i) adapter.SetProperty(kMatrixEnables[i], enables[i]);
  return count;
}

// The engine judges a symbol's polarity in the image that it sees, which is the negative of the frame: the settings
// speak of the frame as captured, so each polarity switch stands for its twin while the engine looks.
int FrontEnd::DecodeWithPolaritiesSwapped(SdEngineAdapter& adapter) {
  std::array<std::optional<int32_t>, std::size(kPolarityEnables)> enables{};
  for (size_t i = 0; i < enables.size(); ++i) {
    const auto& [id, darkOnLightBits] = kPolarityEnables[i];
    enables[i] = adapter.GetProperty(id);
    if (enables[i]) adapter.SetProperty(id, SwapPolarities(*enables[i], darkOnLightBits));
  }
  const int count = adapter.Decode(image_, DecodeDepth::Full);
  for (size_t i = 0; i < enables.size(); ++i) {
    if (enables[i]) adapter.SetProperty(kPolarityEnables[i].id, *enables[i]);
  }
  return count;
}

// Symbols on the negative are delivered but not counted, so that the caller puts the frame back.
int FrontEnd::RunWholeFrameEngine(SdEngineAdapter& adapter) {
  const int count = adapter.Decode(image_, DecodeDepth::Full);
  if (count == 0 && properties_.Inverse() != InverseMode::Normal) {
    InvertDimmed(image_);
    negative_ = true;
    adapter.Decode(image_, DecodeDepth::Full);
  }
  return count;
}

void FrontEnd::SD_ResultCallback(const SdResult& result) {
  if (result.Text().find(kIdentificationQuery) == std::string_view::npos) return Collect(result);
  SdResult answer = result;
  answer.data.Assign(AsBytes(kIdentification));
  if (callbacks_.list.deliver) callbacks_.list.deliver({&answer, 1});
  Collect(answer);
}

void FrontEnd::Collect(const SdResult& result) {
  // The 2D part of a composite stands beside its linear part, which the window has let in already.
  const bool linkedPart = results_.Collecting() && result.linkKind >= LinkKind::FirstTwoDimensional &&
                          result.linkKind <= LinkKind::LastTwoDimensional;
  if (HeldToWindow(result.engine) && window_.Filters() && !linkedPart) {
    if (properties_.overlay != 0) DrawSymbolBox(image_, result.corners, properties_);
    if (!window_.Meets(result.corners)) return;
  }
  results_.Add(result);
  if (inversePass_.running) inversePass_.resultHeld = results_.Collecting();
}

uint32_t FrontEnd::Milliseconds() { return callbacks_.list.clock ? callbacks_.list.clock() : 0; }

void FrontEnd::KeepAlive() {
  if (callbacks_.keepAlive) callbacks_.keepAlive();
}

void FrontEnd::OnEvent(Engine engine, int event) {
  if (callbacks_.event) callbacks_.event(engine, event);
}

bool FrontEnd::PollAbort() {
  // An engine polls every few microseconds, a few thousand times a frame. Reading the clock and the host's stop on
  // every poll costs a few percent of a decode; on every eighth the time limits still hold to well under a
  // millisecond. A stop through SD_Stop reaches the engine directly and is not delayed.
  constexpr int kPollsPerCheck = 8;
  if (--pollsUntilCheck_ > 0) return false;
  pollsUntilCheck_ = kPollsPerCheck;
  if (inversePass_.startMs &&
      static_cast<int32_t>(Milliseconds() - *inversePass_.startMs) > properties_.retryBudgetMs / 2) {
    inversePass_.startMs.reset();
    return true;
  }
  if (callbacks_.abortPoll) callbacks_.abortPoll();
  return false;
}

}  // namespace kestro
