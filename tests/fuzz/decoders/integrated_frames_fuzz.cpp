// Whole frames through engine I with every symbology on: symbols, noise, stripes and blank frames, cropped to any
// size inside the camera frame, shown several times and stopped at any poll.
#include "decoders/integrated/integrated.h"
#include "fuzz/decoders/engine_settings.h"
#include "fuzz/decoders/scene.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

constexpr int kSmallestSide = 16;

struct Crop {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Inside the scene, which may be smaller than a camera frame.
Crop ChooseCrop(const Image& scene, Choices& choices) {
  const int width = scene.Width();
  const int height = scene.Height();
  if (!choices.OneIn(4) || width < kSmallestSide || height < kSmallestSide) return {.width = width, .height = height};
  Crop crop;
  crop.width = choices.Between(kSmallestSide, width);
  crop.height = choices.Between(kSmallestSide, height);
  // The + 1 lets the crop touch the far edge: in a scene 100 wide, a crop of 40 may start at 0 to
  // 60, and from 60 it ends at column 99.
  crop.x = choices.Below(width - crop.width + 1);
  crop.y = choices.Below(height - crop.height + 1);
  return crop;
}

void ShowScene(Choices choices) {
  const IntgHandle handle = IntgCreate();
  if (handle == 0) return;
  int pollsLeft = 0;
  // Both callbacks count down the same budget. The stop is asked for through the property, not
  // through the return value, which is 0 either way; with pollsLeft at 1 the first call already
  // asks.
  const auto poll = [&](int32_t, int32_t) {
    if (--pollsLeft <= 0) IntgSetProperty(handle, Id::Stop, kIntgStop);
    return 0;
  };
  IntgSetProperty(handle, Id::MayContinueCallback, PropertyValue(PropertyValue::Callback(poll)));
  IntgSetProperty(handle, Id::NotifyCallback, PropertyValue(PropertyValue::Callback(poll)));
  IntgSetProperty(handle, Id::ResultCallback, PropertyValue(PropertyValue::Callback([handle](int32_t, int32_t) {
                    // The engine's result goes into this local array, so it has to be consumed
                    // before the callback returns.
                    std::array<uint8_t, 8192> data{};
                    PropertyValue out{std::span<uint8_t>(data)};
                    if (IntgGetProperty(handle, Id::ResultData, out)) Consume(out.Bytes());
                    return 0;
                  })));
  ChooseIntegratedSettings(handle, choices);

  const CvxHandle drawing = CvxCreate(kFrameWidth, kFrameHeight);  // the scenes' typefaces come with it
  Image frame = ChooseScene(*drawing, choices);
  for (int showings = choices.Between(1, 3); showings > 0; --showings) {
    const Crop crop = ChooseCrop(frame, choices);
    // An empty scene has no first pixel to point at, and a height of 0 would turn the byte count
    // below into a huge unsigned number.
    if (crop.width <= 0 || crop.height <= 0) break;
    const MutableImageView view = frame.View();
    uint8_t* first = &view.At(crop.x, crop.y);
    // The last row counts only up to the crop's width. With a stride of 100, a crop of 40 by 3
    // spans 2 * 100 + 40 = 240 bytes; three full strides from a crop at the lower right would run
    // past the frame.
    const size_t bytes = static_cast<size_t>(crop.height - 1) * view.stride + static_cast<size_t>(crop.width);
    IntgSetProperty(handle, Id::ImageWidth, crop.width);
    IntgSetProperty(handle, Id::ImageHeight, crop.height);
    IntgSetProperty(handle, Id::ImageStride, view.stride);
    IntgSetProperty(handle, Id::ImagePixels, PropertyValue(std::span<uint8_t>(first, bytes)));
    IntgSetProperty(handle, Id::CentreX, choices.Below(crop.width));
    IntgSetProperty(handle, Id::CentreY, choices.Below(crop.height));
    pollsLeft = choices.OneIn(4) ? choices.Below(256) : 1 << 30;
    IntgDecode(handle);
    if (choices.OneIn(2)) Spoil(frame, choices);
  }
  // The handle is a plain number that nothing releases by itself, and the engine's callbacks refer
  // to pollsLeft, so it goes before the locals do.
  IntgDestroy(handle);
}

}  // namespace
}  // namespace kestro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestro::ShowScene(kestro::Choices({data, size}));
  return 0;
}
