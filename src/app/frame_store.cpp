#include "app/frame_store.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "imaging/enhance.h"
#include "settings/fields/exposure.h"

namespace kestro {
namespace {

struct FrameStore {
  Image raw{kFrameWidth, kFrameHeight};
  std::mutex workMutex;
  Image work{kFrameWidth, kFrameHeight};
  std::atomic<bool> workIsEnhanced = false;
  Image beforeBlur{kFrameWidth, kFrameHeight};
  bool skipNextFrame = false;
};
FrameStore store;

void CopyPixels(const Image& from, Image& to) { std::ranges::copy(from.Pixels(), to.Pixels().begin()); }

ContrastStretch StretchOf(const SettingsProfile& profile) {
  return {.low = profile[kEnhanceLowLevel],
          .high = profile[kEnhanceHighLevel],
          .shape = profile[kEnhanceCopyUnchanged] ? StretchShape::Unchanged
                   : profile[kEnhanceHardStretch] ? StretchShape::Hard
                                                  : StretchShape::ThreeSegments,
          .compressHighlights = profile[kEnhanceCompressHighlights] != 0};
}

void ImageEnhance(const SettingsProfile& profile) {
  const std::lock_guard lock(store.workMutex);
  const bool blur = profile[kEnhanceBlur];
  Image& stretched = blur ? store.beforeBlur : store.work;
  CopyPixels(store.raw, stretched);
  if (profile[kEnhanceStretch]) ApplyToneCurve(MakeToneCurve(StretchOf(profile)), stretched.View());
  if (blur) BoxFilter(stretched.View(), store.work.View(), 1);
  store.workIsEnhanced = true;
}

// Counts the frames that are offered, not their indices: the engine that asks does not see every frame.
bool TakesTurn(int frameIndex) {
  const bool turn = frameIndex == 1 || (frameIndex > 1 && !store.skipNextFrame);
  store.skipNextFrame = turn || frameIndex == 0;
  return turn;
}

}  // namespace

Image& RawImage() { return store.raw; }

void MarkFrameRaw() { store.workIsEnhanced = false; }

void CopyRawToWorkImage() {
  const std::lock_guard lock(store.workMutex);
  CopyPixels(store.raw, store.work);
}

void KeepFrameInWorkImage() {
  if (!store.workIsEnhanced) CopyRawToWorkImage();
}

Image WorkImageCopy() {
  const std::lock_guard lock(store.workMutex);
  return store.work;
}

std::optional<ImageView> MaybeEnhanceImage(int frameIndex) {
  const SettingsProfile& profile = ActiveProfile();
  const bool everyFrame = profile[kEnhanceEveryFrame];
  if (profile[kEnhanceSteps] == 0 || !(TakesTurn(frameIndex) || everyFrame)) return std::nullopt;
  ImageEnhance(profile);
  if (everyFrame) CopyPixels(store.work, store.raw);
  return std::as_const(store.work).View();
}

}  // namespace kestro
