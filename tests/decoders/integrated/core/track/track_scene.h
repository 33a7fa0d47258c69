// A frame with one linear symbol of known geometry, the decode context that engine I's trackers read it through, and
// the symbol's own coordinates for checking what they find.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "support/frames.h"

namespace kestro {

// Element widths in modules of the first row of a zint symbol, a bar first.
inline std::vector<double> BarWidths(const ZintSymbol& symbol) {
  const ModuleRows rows = EncodeModules(symbol);
  std::vector<double> widths;
  bool dark = true;
  for (const bool module : rows.front()) {
    if (widths.empty() || module != dark) {
      if (!widths.empty()) dark = !dark;
      widths.push_back(0);
    }
    widths.back() += 1;
  }
  return widths;
}

// A bar symbol photographed about the frame's centre.
struct BarScene {
  BarScene(const std::vector<double>& widths, int heightModules, const Shot& shot) : shot(shot) {
    for (const double w : widths) symbolModules += w;
    const Artwork art = DrawBars(widths, heightModules);
    frame = BlankFrame(shot);
    Paint(frame, art, shot);
    artwork = art;
    height = heightModules * shot.moduleSize;
    Reset();
  }

  // Back to a fresh context after the frame was changed.
  void Reset() {
    ctx = IntgDecodeContext{};
    ctx.params = &request;
    ctx.image = IntgWholeImage(frame.Pixels().data(), frame.Width(), frame.Height(), frame.Width());
    IntgAllocProfileScratch(ctx.profileScratch, frame.Width(), frame.Height(), true);
  }

  void Develop() {
    kestro::Develop(frame, shot);
    Reset();
  }

  double Radians() const { return shot.angle * std::numbers::pi / 180; }

  // The frame point of a place on the symbol: along its axis from its left end in modules, across it from its middle
  // in pixels (positive towards the bars' lower end as printed). The renderer's pixel x spans [x, x + 1), while the
  // engine puts pixel centres on whole coordinates: hence the half pixel.
  IntgPointF At(double alongModules, double acrossPixels) const {
    const double along = (alongModules - symbolModules / 2) * shot.moduleSize;
    const double c = std::cos(Radians()), s = std::sin(Radians());
    return {static_cast<float>(shot.centre.x + along * c - acrossPixels * s - 0.5),
            static_cast<float>(shot.centre.y + along * s + acrossPixels * c - 0.5)};
  }
  // How far across the symbol a frame point lies, in pixels from its middle line.
  double Across(double x, double y) const {
    return (y + 0.5 - shot.centre.y) * std::cos(Radians()) - (x + 0.5 - shot.centre.x) * std::sin(Radians());
  }
  double Across(Point p) const { return Across(p.x, p.y); }
  double Across(IntgPointF p) const { return Across(p.x, p.y); }
  double Across(IntgPoint p) const { return Across(p.x / 4096.0, p.y / 4096.0); }

  // The angle in degrees between a frame direction and the symbol's axis, folded into [0, 90].
  double AngleToAxis(double dx, double dy) const {
    const double along = dx * std::cos(Radians()) + dy * std::sin(Radians());
    const double across = dy * std::cos(Radians()) - dx * std::sin(Radians());
    return std::atan2(std::abs(across), std::abs(along)) * 180 / std::numbers::pi;
  }

  Shot shot;
  Artwork artwork;
  double symbolModules = 0;
  double height = 0;  // pixels
  Image frame;
  IntgDecodeParams request;
  IntgDecodeContext ctx;
};

// The settings words a test changes, put back afterwards.
class SettingsScope {
 public:
  SettingsScope() : saved_(IntgEngineSettings()) { IntgEngineSettings().SetEngineDefaults(); }
  ~SettingsScope() { IntgEngineSettings() = saved_; }
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;

 private:
  IntgSettings saved_;
};

}  // namespace kestro
