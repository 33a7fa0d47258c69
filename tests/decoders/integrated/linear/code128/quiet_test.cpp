// The quiet zone before the short variant, measured on a faint frame, which no finder lets through too short.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/code128/decode.h"
#include "support/frames.h"

namespace kestro {
namespace {

constexpr double kModule = 3;

// A bar, a gap of `gap` modules, the short variant's guard and a character, centred on the frame.
struct Scene {
  explicit Scene(double gap) {
    std::vector<double> widths{6, gap, 1, 1};
    for (const uint8_t w : code128::kPatterns[12]) widths.push_back(w);
    widths.push_back(2);
    double modules = 0;
    for (const double w : widths) modules += w;
    frame = Photograph(DrawBars(widths, 60), {.moduleSize = kModule, .ink = 150, .paper = 220});
    IntgEngineInit();
    ctx.params = &request;
    ctx.image = IntgWholeImage(frame.Pixels().data(), frame.Width(), frame.Height(), frame.Width());
    state = std::make_unique<IntgCode128State>();
    state->mode = IntgCode128Mode::ShortVariant;
    IntgCode128ConfigureSamplers(*state, ctx);
    // The tracker's line over the character, as the first reading leaves it; pixel centres on whole coordinates.
    const float left = static_cast<float>(kFrameWidth / 2 - modules * kModule / 2 - 0.5);
    const float start = left + static_cast<float>((6 + gap + 2) * kModule);
    state->tracker.line = {{start, kFrameHeight / 2.0f},
                           {start + static_cast<float>(11 * kModule), kFrameHeight / 2.0f}};
  }

  Image frame;
  IntgDecodeParams request;
  IntgDecodeContext ctx;
  std::unique_ptr<IntgCode128State> state;
};

TEST(IntgCode128Quiet, MeasuresTheLightBeforeTheShortVariantOnAFaintFrame) {
  EXPECT_EQ(IntgCode128QuietBefore(*Scene(2).state), IntgCode128Quiet::Rejected);
  EXPECT_EQ(IntgCode128QuietBefore(*Scene(8).state), IntgCode128Quiet::Accepted);
}

}  // namespace
}  // namespace kestro
