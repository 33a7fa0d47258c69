// What the front end asks of a decoder engine, and what the engine may ask in return.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frontend/core/property.h"
#include "frontend/core/sd_result.h"
#include "frontend/engine.h"
#include "imaging/image.h"

namespace kestro {

// Called on the decoding thread, from inside SdEngineAdapter::Decode.
class SdEngineHost {
 public:
  virtual void SD_ResultCallback(const SdResult& result) = 0;
  virtual uint32_t Milliseconds() = 0;
  virtual void KeepAlive() = 0;
  virtual void OnEvent(Engine engine, int event) = 0;
  // To be called in long loops; it may call the adapter's Stop. True, once, when an inverse pass has had its time.
  virtual bool PollAbort() = 0;
  // Whether the image that the engine looks at is the negative of the frame as captured: a symbol's polarity in the
  // frame is then the opposite of what the engine sees.
  virtual bool ImageIsNegative() { return false; }

 protected:
  ~SdEngineHost() = default;
};

enum class DecodeDepth { MeasureOnly, Full };

class SdEngineAdapter {
 public:
  virtual ~SdEngineAdapter() = default;

  // For images of up to this size. The host outlives the engine.
  virtual bool Create(int width, int height, SdEngineHost& host) = 0;
  virtual void Destroy() = 0;
  // The number of symbols handed to the host, or the engine's negative error code.
  virtual int Decode(ImageView image, DecodeDepth depth) = 0;

  // From any thread and at any time, also before Create: it only sets a flag.
  virtual void Stop() {}
  virtual void ClearStop() {}

  // Whether the engine took it. An identifier that it does not know is no error.
  virtual bool SetProperty(SdPropertyId id, const SdPropertyValue& value) = 0;
  virtual std::optional<int32_t> GetProperty(SdPropertyId /*id*/) { return std::nullopt; }
  virtual std::string Version() const { return {}; }
};

// An engine without an adapter is absent.
class EngineAdapters {
 public:
  std::unique_ptr<SdEngineAdapter>& operator[](Engine engine) { return adapters_[static_cast<size_t>(engine)]; }

 private:
  std::array<std::unique_ptr<SdEngineAdapter>, kEngines.size()> adapters_;
};

}  // namespace kestro
