#include "decoders/integrated/core/api/instance.h"

#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

constexpr IntgHandle kOnlyHandle = 1;

// A list text ends in its separator, so that it reads as the text and two zeros.
constexpr std::string_view kIdentityCode = "ZQN1";
constexpr std::string_view kNotice = "Kestro Integrated Decoder\x01Copyright Kestro Inc.\x01";
constexpr std::string_view kProductLine = "Integrated Decoder\x01";
constexpr std::string_view kOptimisation = "Unknown Optimization\x01";
constexpr std::string_view kProduct = "Kestro Decoder";
constexpr std::string_view kCompany = "Kestro Inc.";
// Fixed, so that two builds of one source are alike.
constexpr std::string_view kBuildDate = "Sep 17 2023 15:18:08";

// The mode that selects full decoding, and the one that the build leaves out.
constexpr int32_t kFullMode = 0x400;
constexpr int32_t kRegisterOnlyMode = 0x10000;

struct Engine {
  std::atomic<bool> initialised = false;
  std::atomic<bool> live = false;
  std::atomic<IntgError> lastError = IntgError::None;
  IntgInstance instance;
};

// Never destroyed: the front end may destroy its instance from a static destructor of its own, which can run after
// this one would have.
Engine& TheEngine() {
  static Engine* const engine = new Engine;
  return *engine;
}

bool FeatureUsable(uint32_t bits, uint32_t available) {
  return (bits & available) == bits && (bits & kEnabledFeatures) == bits;
}

void SetDefaults(IntgInstance& instance) {
  for (size_t row = 0; row < kPropertyCount; ++row) instance.fields[row] = kPropertyTable[row].initial;
  instance.Field(Id::IdentityCode) = PropertyValue(AsBytes(kIdentityCode));
  instance.Field(Id::Notice) = PropertyValue(AsBytes(kNotice));
  instance.Field(Id::ProductLine) = PropertyValue(AsBytes(kProductLine));
  instance.Field(Id::Optimisation) = PropertyValue(AsBytes(kOptimisation));
  instance.Field(Id::Product) = PropertyValue(AsBytes(kProduct));
  instance.Field(Id::Company) = PropertyValue(AsBytes(kCompany));
  instance.Field(Id::BuildDate) = PropertyValue(AsBytes(kBuildDate));
  const bool full = FeatureUsable(kFullMode, kAvailableFeaturesA);
  if (full || FeatureUsable(kRegisterOnlyMode, kAvailableFeaturesA)) {
    instance.Field(Id::Mode) = full ? kFullMode : kRegisterOnlyMode;
  }
}

}  // namespace

void IntgSetLastError(IntgError error) { TheEngine().lastError = error; }

IntgError IntgLastError() { return TheEngine().lastError; }

IntgInstance* IntgInstanceFromHandle(IntgHandle handle) {
  Engine& engine = TheEngine();
  if (!engine.initialised || !engine.live || handle != kOnlyHandle) return nullptr;
  return &engine.instance;
}

IntgHandle IntgLiveHandle() { return TheEngine().live ? kOnlyHandle : 0; }

IntgHandle IntgCreate() {
  Engine& engine = TheEngine();
  IntgSetLastError(IntgError::None);
  if (!engine.initialised) {
    IntgEngineInit();
    engine.initialised = true;
  }
  if (engine.live) {
    IntgSetLastError(IntgError::NoFreeInstance);
    return 0;
  }
  IntgInstance& instance = engine.instance;
  SetDefaults(instance);
  instance.stop = kIntgRun;
  instance.inResultCallback = false;
  instance.resultWithoutData = false;
  instance.result = {};
  instance.ocr = {.enableBits = static_cast<uint32_t>(instance[Id::OcrBuiltInTemplates])};
  if (IntgEntries().ocrInit != nullptr) IntgEntries().ocrInit(instance.ocr);
  instance.preFilter.clear();
  IntgVoteTableInit(instance.votes);
  engine.live = true;
  return kOnlyHandle;
}

bool IntgDestroy(IntgHandle handle) {
  IntgInstance* instance = IntgInstanceFromHandle(handle);
  if (instance == nullptr) {
    IntgSetLastError(IntgError::InvalidHandle);
    return false;
  }
  TheEngine().live = false;
  if (IntgEntries().ocrFreeBuffers != nullptr) IntgEntries().ocrFreeBuffers();
  instance->ocr = {};
  instance->preFilter.clear();
  instance->preFilter.shrink_to_fit();
  Bytes().swap(instance->frameCopy);
  Bytes().swap(instance->gridScanCopy);
  // Nothing of the host's may be called or read once the instance is gone.
  instance->fields = {};
  IntgVoteTableFree(instance->votes);
  IntgSetLastError(IntgError::None);
  return true;
}

}  // namespace kestro
