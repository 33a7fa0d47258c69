// The Integrated engine's side of the front end's properties: which engine property each front-end property becomes,
// the options that the adapter applies to results itself, and the suspension of whole groups of enables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/integrated.h"
#include "frontend/core/property.h"

namespace kestro {

class IntgTranslation {
 public:
  // Every option word, the suspension and its saved enables back to their state after creation.
  void Reset();
  void SetDefaults();

  // The engine's status, or the adapter's own where the property is the adapter's.
  int32_t Set(IntgHandle handle, SdPropertyId id, const SdPropertyValue& value);
  std::optional<int32_t> Get(IntgHandle handle, SdPropertyId id) const;

  // An option word as last set; 0 for an id that is none.
  int32_t Option(SdPropertyId id) const;

 private:
  struct SavedEnable {
    SdPropertyId id{};
    int32_t value = 0;
    bool used = false;
  };
  static constexpr size_t kSavedEnables = 31;

  bool SetOption(SdPropertyId id, int32_t value);
  int32_t OrOf(std::span<const SdPropertyId> ids) const;
  int32_t DataBarEnables() const;
  std::optional<int32_t> SetSpecial(IntgHandle handle, SdPropertyId id, int32_t value);
  int32_t Suspend(IntgHandle handle, int32_t mask);
  bool SuspendLinear(IntgHandle handle);
  void RestoreLinear(IntgHandle handle);
  bool SuspendStacked(IntgHandle handle);
  void RestoreStacked(IntgHandle handle);
  bool Intercepted(SdPropertyId id, int32_t value);
  void Save(SdPropertyId id, int32_t value);

  std::array<int32_t, 98> options_{};
  uint32_t suspendMask_ = 0;
  std::array<SavedEnable, kSavedEnables> saved_{};
};

}  // namespace kestro
