// How a property gets from the front end to the engines.
#include <utility>

#include "base/console.h"
#include "frontend/core/front_end.h"

namespace kestro {
namespace {

using Id = SdPropertyId;

// Carries a number only, so a property whose value is bytes must not be substituted.
struct Write {
  SdPropertyId id;
  int32_t value;
};

// What the fast linear or the Integrated engine gets in place of a property that the front end has just kept.
std::optional<Write> Substitute(Engine engine, Write write, const KeptProperties& kept) {
  if (write.id == Id::UpcEExpand || write.id == Id::Gs1Conversion) {
    // Both identifiers end here because either may change the outcome. With a conversion that
    // expands to a GTIN the engine gets 1, and once it is off again the kept upcEExpand.
    return Write{Id::UpcEExpand, kept.ExpandsToGtin() ? 1 : kept.upcEExpand};
  }
  if (engine == Engine::FastLinear) {
    if (write.id == Id::FastCode128Enable) return Write{Id::Code128Enable, write.value};
    if (write.id == Id::FastGs1128Enable) return Write{Id::Gs1128Enable, write.value};
  } else if (write.id == Id::Code128Enable || write.id == Id::IsbtEnable) {
    // With isbtEnable 1 and code128Enable 0 the engine still gets 1.
    return Write{Id::Code128Enable, kept.isbtEnable != 0 ? 1 : kept.code128Enable};
  }
  return std::nullopt;
}

bool DictatedByWindow(SdPropertyId id, const DecodeWindow& window) {
  if (id == Id::FrameWidth || id == Id::FrameHeight) return window.Crops();
  return (id == Id::CentreX || id == Id::CentreY) && window.SearchCentre().has_value();
}

}  // namespace

bool FrontEnd::SD_SetProperty(SdPropertyId id, const SdPropertyValue& value) {
  if (id == Id::RoutingMask) routing_ = value.Number() < 0 ? EngineSet::All() : EngineSet::FromMask(value.Number());
  // Must come before the routing, which reads both the kept properties and the window.
  if (properties_.Keep(id, value.Number())) UpdateWindow();

  bool taken = false;
  for (const Engine engine : {Engine::Integrated, Engine::Corvexa, Engine::Qvo, Engine::FastLinear}) {
    // Route comes first in no short cut: each engine in the mask is told, even after another has
    // taken the property.
    if (routing_.Has(engine) && Route(engine, id, value)) taken = true;
  }
  return taken;
}

bool FrontEnd::Route(Engine engine, SdPropertyId id, const SdPropertyValue& value) {
  SdEngineAdapter* adapter = Adapter(engine);
  if (adapter == nullptr) return false;
  if (HeldToWindow(engine)) {
    // Counts as taken though nothing is sent. The value is kept, and passing it on would overwrite
    // the one that the window dictates.
    if (DictatedByWindow(id, window_)) return true;
    if (const auto write = Substitute(engine, {id, value.Number()}, properties_)) {
      return adapter->SetProperty(write->id, write->value);
    }
  }
  return adapter->SetProperty(id, value);
}

// A kept value wins, then the fast linear engine's, then the Integrated engine's. The other
// engines are not asked.
std::optional<int32_t> FrontEnd::SD_GetProperty(SdPropertyId id) {
  std::optional<int32_t> value = properties_.Read(id);
  for (const Engine engine : {Engine::FastLinear, Engine::Integrated}) {
    if (auto* adapter = Adapter(engine); adapter != nullptr && !value) value = adapter->GetProperty(id);
  }
  return value;
}

// What the window no longer dictates goes back to the value that was set meanwhile.
void FrontEnd::UpdateWindow() {
  // The old window is needed below to see what it dictated and the new one does not.
  const DecodeWindow before = std::exchange(window_, DecodeWindow(properties_));

  if (window_.Crops()) {
    TellWindowEngines(Id::FrameWidth, Id::FrameHeight, window_.Size());
    if (properties_.pixelGridEnable != 0) {
      TellWindowEngines(Id::PixelGridOffsetX, Id::PixelGridOffsetY, window_.PixelGridOffset(properties_));
    }
  } else if (before.Crops()) {
    TellWindowEngines(Id::FrameWidth, Id::FrameHeight, {properties_.frameWidth, properties_.frameHeight});
  }

  // Sent on each update while there is a search centre, even if it has not moved.
  if (const auto centre = window_.SearchCentre()) {
    ConsolePrint("center (%d,%d)\r\n", centre->x, centre->y);
    TellWindowEngines(Id::CentreX, Id::CentreY, *centre);
  } else if (before.SearchCentre()) {
    TellWindowEngines(Id::CentreX, Id::CentreY, {properties_.centreX, properties_.centreY});
  }
}

// Whatever the routing mask says.
void FrontEnd::TellWindowEngines(SdPropertyId idOfX, SdPropertyId idOfY, Point values) {
  for (const Engine engine : {Engine::Integrated, Engine::FastLinear}) {
    if (auto* adapter = Adapter(engine)) {
      // Goes straight to the adapter, since Route would withhold these identifiers as dictated by
      // the window.
      adapter->SetProperty(idOfX, values.x);
      adapter->SetProperty(idOfY, values.y);
    }
  }
}

}  // namespace kestro
