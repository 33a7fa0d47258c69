/*
 * Composes a camera frame from one to three spoilt labels. For each, ChooseScene draws the
 * artwork, lets ChooseShot fit it to the frame, damages it with Spoil and paints it. The first
 * shot settles the background and the last one is used to develop the finished frame. Each
 * decision comes from the same Choices, so the order of the calls is part of what an input means.
 */
#include "fuzz/decoders/scene.h"

#include "fuzz/decoders/labels.h"

namespace kestro {
namespace {

Point ChoosePoint(const Image& image, Choices& choices) {
  return {choices.Below(image.Width()), choices.Below(image.Height())};
}

// Mostly one in which the symbol can be read, since the deepest code runs then.
Shot ChooseShot(const Image& frame, const Artwork& artwork, Choices& choices) {
  constexpr double kShareOfFrame[] = {0.5, 0.3, 0.7, 0.85, 0.95, 1, 1.1, 0.15, 2};
  // Module size at which the artwork just fits, set by the tighter direction. If the frame is 4
  // times as wide as the artwork and 6 times as high, 4 pixels per module become 16, and a share
  // of 0.5 makes that 8.
  const double filling = artwork.pixelsPerModule * std::min(1.0 * frame.Width() / artwork.image.Width(),
                                                            1.0 * frame.Height() / artwork.image.Height());
  Shot shot{.moduleSize = filling * choices.Among(kShareOfFrame), .centre = {frame.Width() / 2, frame.Height() / 2}};
  // Only ever shrinks the symbol, to at most 1.5 to 6 pixels per module.
  if (!choices.OneIn(2)) shot.moduleSize = std::min(shot.moduleSize, choices.Between(15, 60) / 10.0);
  shot.angle = choices.OneIn(2) ? choices.Below(360) : 90 * choices.Below(4);
  if (choices.OneIn(3)) shot.tilt = choices.Between(-60, 60);
  if (choices.OneIn(4)) shot.centre = ChoosePoint(frame, choices);
  if (choices.OneIn(4)) shot.ink = choices.Below(200);
  shot.inverted = choices.OneIn(16);
  shot.mirrored = choices.OneIn(8);
  shot.blur = choices.OneIn(4) ? choices.Below(20) / 10.0 : 0;
  shot.noise = choices.OneIn(4) ? choices.Below(30) : 0;
  return shot;
}

template <typename NewGrey>
void Repaint(Image& image, Choices& choices, NewGrey newGrey) {
  const Point centre = ChoosePoint(image, choices);
  const Point reach = ChoosePoint(image, choices) / choices.Between(1, 12);
  // Both ends are included, so a reach of 0 still repaints one row, and the limits keep the patch
  // inside the image.
  for (int y = std::max(centre.y - reach.y, 0); y <= std::min(centre.y + reach.y, image.Height() - 1); ++y) {
    for (int x = std::max(centre.x - reach.x, 0); x <= std::min(centre.x + reach.x, image.Width() - 1); ++x) {
      image.At(x, y) = static_cast<uint8_t>(newGrey(x, y));
    }
  }
}

}  // namespace

void Spoil(Image& image, Choices& choices) {
  enum Damage { Blot, Tear, Copy, Stripes, Negative, Shadow, kDamages };
  // Tear and Copy read pixels at an offset. From the image itself they would pick up some that
  // were already repainted.
  const Image before = image;
  const int grey = choices.OneIn(2) ? choices.Below(256) : 255 * choices.Below(2);
  switch (const int damage = choices.Below(kDamages)) {
    case Blot:
      return Repaint(image, choices, [&](int, int) { return grey; });
    case Tear:
    case Copy: {
      const Point middle{image.Width() / 2, image.Height() / 2};
      // Up to half the image either way for Copy, a sixteenth of that for Tear.
      const Point shift = (ChoosePoint(image, choices) - middle) / (damage == Tear ? 16 : 1);
      return Repaint(image, choices, [&](int x, int y) { return before.View().AtClamped(x + shift.x, y + shift.y); });
    }
    case Stripes: {
      const Point period{choices.Between(1, 16), choices.Between(1, 256)};
      // Both periods are at least 1, so neither division can be by zero.
      return Repaint(image, choices, [&](int x, int y) { return (x / period.x + y / period.y) % 2 * 255; });
    }
    case Negative:
      return Repaint(image, choices, [&](int x, int y) { return 255 - before.At(x, y); });
    default:
      // Grey 255 changes nothing and 0 blackens. With 128, a pixel of 200 becomes 200 * 128 / 255
      // = 100.
      return Repaint(image, choices, [&](int x, int y) { return before.At(x, y) * grey / 255; });
  }
}

Image ChooseScene(CorvexaContext& ctx, Choices& choices) {
  Point size{kFrameWidth, kFrameHeight};
  if (choices.OneIn(4)) size = {choices.Between(1, kFrameWidth), choices.Between(1, kFrameHeight)};
  Image frame(size.x, size.y);
  // Outlives the loop because Develop needs the last shot.
  Shot shot;
  for (int symbol = 0; symbol == 0 || (symbol < 3 && choices.OneIn(6)); ++symbol) {
    Artwork artwork = ChooseLabel(ctx, choices);
    shot = ChooseShot(frame, artwork, choices);
    for (int times = choices.Below(3); times > 0; --times) Spoil(artwork.image, choices);
    // Must come before the first Paint, as it replaces the whole frame. Later symbols keep this
    // background, even if their own shot is inverted.
    if (symbol == 0) frame = Image(size.x, size.y, shot.inverted ? shot.ink : shot.paper);
    Paint(frame, artwork, shot);
  }
  Develop(frame, shot);
  return frame;
}

}  // namespace kestro
