/*
 * Runs each frame through one static engine: it settles a point and a direction, has a frame
 * reader look for a symbol there, and passes a hit to the callback. Settings, probe, buffers and
 * the last texts outlive the frame, so one call can shape the next. FldCreate must come first,
 * because until then the maximum size is zero and frames are refused.
 */
#include "decoders/fastlinear/fast_linear.h"

#include <algorithm>
#include <utility>

#include "decoders/fastlinear/frame_reader.h"
#include "decoders/fastlinear/scan/orientation.h"
#include "decoders/fastlinear/settings/param_registry.h"
#include "decoders/fastlinear/settings/settings.h"

namespace kestro {
namespace {

using enum FldProperty;

constexpr int kCentreMargin = 35;  // pixels
// FrameReader shifts a direction right by 10 to space its parallel lines, so 2048 puts
// neighbouring ones 2 rows apart.
constexpr Point kHorizontal{2048, 0};
constexpr uint32_t kHorizontalWithoutRepeats = 3;  // a value of ScanDirection

// Code 93 is read only beside one of these.
constexpr std::array kEnablesWorthALine = {
    Code39Enable,         CodabarEnable,         ItfEnable,    Code128Enable, UpcAEnable,
    UpcE0Enable,          UpcE1Enable,           Ean8Enable,   Ean13Enable,   DataBarOmniEnable,
    DataBarLimitedEnable, DataBarExpandedEnable, HexCodeEnable};

struct Engine {
  int maxWidth = 0;
  int maxHeight = 0;
  FldResultCallback callback;
  fld::Settings settings;
  fld::ParamRegistry registry;
  bars::OrientationProbe probe{{0, 1}};
  fld::LineBuffers buffers;
  fld::Text delivered;  // what the last result's data points at
  fld::Text notToRepeat;
};

Engine engine;

struct Aim {
  Point centre;
  Point direction;
};

// Writes the default back into the setting, so later frames reuse it. With a created size of 640
// and an image 600 wide, 0 or 640 becomes 300, while 639 stays.
int CentreCoordinate(FldProperty id, int createdSize, int imageSize) {
  const uint32_t wanted = engine.settings[id];
  if (wanted == 0 || wanted >= static_cast<uint32_t>(createdSize)) engine.settings.Set(id, imageSize / 2);
  return static_cast<int>(engine.settings[id]);
}

std::optional<Aim> TakeAim(const FldImage& image, Point centre) {
  fld::Settings& settings = engine.settings;
  // A fixed direction skips the probe, so SceneActivity and SceneChange keep their old values.
  if (settings.IsOn(ScanDirection)) return Aim{centre, kHorizontal};

  const bars::Survey survey = engine.probe.SurveyAround(image.view, centre);
  // Stored before the early returns below, since a MeasureOnly frame is there just for these
  // values.
  settings.Set(SceneActivity, survey.activity);
  if (survey.change) settings.Set(SceneChange, *survey.change);
  if (image.mode == FldMode::MeasureOnly) return std::nullopt;
  const auto isOn = [](FldProperty id) { return engine.settings.IsOn(id); };
  if (std::ranges::none_of(kEnablesWorthALine, isOn)) return std::nullopt;

  const auto direction = fld::DirectionAcrossBars(image, survey.busiest);
  if (!direction) return std::nullopt;
  return Aim{survey.busiest.position, *direction};
}

void Deliver(const fld::LocatedSymbol& found) {
  const fld::Symbol& symbol = found.symbol;
  // The result's data is only a view and the found symbol dies with FldDecode, so the text is
  // copied first.
  engine.delivered = symbol.text;
  engine.callback({.data = engine.delivered,
                   .codeLetter = symbol.letter,
                   .aimCode = symbol.aimCode,
                   .aimModifier = symbol.aimModifier,
                   .corners = found.corners,
                   .moduleCount = symbol.moduleCount});
}

}  // namespace

bool FldCreate(int width, int height, FldResultCallback callback) {
  engine.registry.Reset();
  engine.maxWidth = std::clamp(width, 0, kFldMaxImageSide);
  engine.maxHeight = std::clamp(height, 0, kFldMaxImageSide);
  engine.buffers.edgeFinder.Reserve(fld::kMaxSamples);
  engine.callback = std::move(callback);
  return true;
}

void FldDeinit() {}

bool FldDecode(const FldImage& image) {
  const ImageView& view = image.view;
  const Point centre{CentreCoordinate(ScanCentreX, engine.maxWidth, view.width),
                     CentreCoordinate(ScanCentreY, engine.maxHeight, view.height)};
  if (view.width > engine.maxWidth || view.height > engine.maxHeight) return false;
  // A width of 640 leaves 35 to 604; one of 70 or less leaves nothing, as the right side falls
  // below 35.
  const Rect usable{kCentreMargin, kCentreMargin, view.width - 1 - kCentreMargin, view.height - 1 - kCentreMargin};
  if (!usable.Contains(centre)) return false;

  const auto aim = TakeAim(image, centre);
  if (!aim) return false;

  const bool suppressesRepeats = engine.settings[ScanDirection] == kHorizontalWithoutRepeats;
  // A new reader for each frame keeps reads of different frames from confirming each other.
  fld::FrameReader reader(image, engine.settings, engine.buffers);
  const auto found = reader.Read(aim->centre, aim->direction, suppressesRepeats ? &engine.notToRepeat : nullptr);
  // A withheld symbol counts as no result, and calling an empty std::function would throw.
  if (!found || found->symbol.text.empty() || found->symbol.withheld != fld::Withheld::No || !engine.callback) {
    return false;
  }
  Deliver(*found);
  if (suppressesRepeats) engine.notToRepeat = found->symbol.text;
  return true;
}

bool FldSetProperty(FldProperty id, uint32_t value) {
  // The registry is given every id, but the result tells only whether a live setting took the
  // value.
  engine.registry.Set(id, value);
  return engine.settings.Set(id, value);
}

std::optional<uint32_t> FldGetProperty(FldProperty id) { return engine.settings.Get(id); }

std::string_view FldGetVersion() { return "Fast Linear Decoder Version:    "; }

}  // namespace kestro
