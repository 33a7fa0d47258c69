// A decoder whose four engines are stand-ins: they record what they are asked and report the symbols they are given.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frontend/decoder.h"
#include "frontend/frame_plan.h"
#include "settings/defaults.h"

namespace kestro {

inline Quad Box(int left, int top, int right, int bottom) {
  return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
}

// Over the centre of the frame, unless the corners are given.
inline SdResult Symbol(SdSymbology symbology, std::string_view data, SdSymbolInfo info = {}) {
  SdResult symbol{info};
  symbol.symbology = symbology;
  if (symbol.corners == Quad{}) symbol.corners = Box(280, 220, 360, 260);
  symbol.SetBounds(symbol.corners);
  symbol.data.Assign(AsBytes(data));
  return symbol;
}

class ScriptedEngine final : public SdEngineAdapter {
 public:
  ScriptedEngine(Engine engine, std::string& runs) : engine_(engine), runs_(runs) {}

  bool Create(int, int, SdEngineHost& newHost) override {
    host = &newHost;
    return true;
  }
  void Destroy() override {}
  void Stop() override { stopped = true; }

  int Decode(ImageView newImage, DecodeDepth depth) override {
    runs_ += depth == DecodeDepth::Full ? "FIAQ"[static_cast<int>(engine_)] : 'f';
    image = newImage;
    stopped = false;
    if (onDecode) onDecode();
    if (depth != DecodeDepth::Full || symbols.empty()) return 0;
    for (SdResult& symbol : std::exchange(symbols, {})) {
      symbol.engine = engine_;
      host->SD_ResultCallback(symbol);
    }
    return 1;
  }

  bool SetProperty(SdPropertyId id, const SdPropertyValue& value) override {
    properties[id] = value.Number();
    return true;
  }
  std::optional<int32_t> GetProperty(SdPropertyId id) override {
    const bool known = properties.contains(id) && (engine_ == Engine::Integrated || id == SdPropertyId::ImageEnergy ||
                                                   id == SdPropertyId::ImageMotion);
    return known ? std::optional(properties[id]) : std::nullopt;
  }

  std::vector<SdResult> symbols;  // for the next run
  std::function<void()> onDecode;
  std::map<SdPropertyId, int32_t> properties;
  SdEngineHost* host = nullptr;
  ImageView image;
  std::atomic<bool> stopped = false;

 private:
  Engine engine_;
  std::string& runs_;
};

using Settings = std::vector<std::pair<Field, int>>;
using Texts = std::vector<std::string>;

// A decoder on the factory settings and a frame for it. Its clock moves only when a test moves it, so that no time
// limit runs out on a slow machine.
class DecoderBench {
 public:
  explicit DecoderBench(EngineAdapters adapters) : decoder(profile, std::move(adapters), [this] { return nowMs; }) {
    SettingsDefaults(profile);
  }

  void Set(const Settings& settings) {
    for (const auto& [field, value] : settings) profile.Set(field, value);
    EXPECT_TRUE(decoder.DecoderCreate());
  }

  // The data of each record; a second part follows a '|'.
  Texts Decode(DecodeRequest request = {}, size_t capacity = 1) {
    results.resize(capacity);
    request.frame = frame.View();
    outcome = decoder.DecodeImage(request, results);
    Texts texts;
    for (const DecodeResult& result : std::span(results).first(outcome.count)) {
      texts.emplace_back(AsText(result.data));
      if (!result.partData.empty()) texts.back() += "|" + std::string(AsText(result.partData));
    }
    return texts;
  }

  SettingsProfile profile;
  uint32_t nowMs = 0;
  DecoderOps decoder;
  Image frame{kFrameWidth, kFrameHeight, 128};
  std::vector<DecodeResult> results;
  DecodeOutcome outcome;
};

struct EngineScripts {
  EngineAdapters Adapters() {
    EngineAdapters adapters;
    for (const Engine engine : kEngines) {
      auto adapter = std::make_unique<ScriptedEngine>(engine, runs);
      engines[engine] = adapter.get();
      adapters[engine] = std::move(adapter);
    }
    return adapters;
  }

  std::string runs;  // F fast linear (f when it only measures), I Integrated, A Corvexa, Q QVO
  std::map<Engine, ScriptedEngine*> engines;
};

class ScriptedDecoder : public EngineScripts, public DecoderBench {
 public:
  explicit ScriptedDecoder(const Settings& settings = {}) : DecoderBench(Adapters()) { Set(settings); }

  // One frame in which the Integrated engine finds these symbols.
  Texts Feed(std::vector<SdResult> symbols, size_t capacity = 1) {
    integrated.symbols = std::move(symbols);
    return Decode({.frameIndex = 3, .engines = {Engine::Integrated}}, capacity);
  }

  // The engines that run on a frame of a held trigger.
  std::string RunsOnFrame(int frameIndex) {
    const FramePlan plan = PlanFrame(profile, frameIndex, outcome.lastDecoded, ScanMode::Held);
    runs.clear();
    Decode({.frameIndex = frameIndex, .engines = plan.engines});
    return runs;
  }

  ScriptedEngine& fast = *engines[Engine::FastLinear];
  ScriptedEngine& integrated = *engines[Engine::Integrated];
  ScriptedEngine& corvexa = *engines[Engine::Corvexa];
  ScriptedEngine& qvo = *engines[Engine::Qvo];
};

}  // namespace kestro
