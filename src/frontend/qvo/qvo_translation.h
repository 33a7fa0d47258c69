// The QVO engine's side of the front end's properties. The engine is configured through its scanner-control
// protocol: each property becomes one or more setup writes of a group's parameter. The options that the adapter
// applies to results itself (length limits, the UPC/EAN rules) are kept here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>

#include "frontend/core/property.h"

namespace kestro {

class QvoTranslation {
 public:
  // One setup write: group, parameter code, then the value bytes.
  using Send = std::function<void(std::span<const uint8_t> request)>;

  void Reset() { options_.clear(); }
  // Every property is taken and kept; one that the engine does not know sends nothing.
  void Set(SdPropertyId id, int32_t value, const Send& send);

  // A property as last set; 0 when never set.
  int32_t Option(SdPropertyId id) const;
  std::optional<int32_t> Stored(SdPropertyId id) const;

 private:
  bool SetSpecial(SdPropertyId id, int32_t value, const Send& send);
  void SendAddOns(const Send& send) const;

  std::map<SdPropertyId, int32_t> options_;
};

}  // namespace kestro
