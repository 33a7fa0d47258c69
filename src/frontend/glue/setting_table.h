// Tables that say which property gets which value of the profile. Rows are sent in order; a later one overrides.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "frontend/core/property.h"
#include "settings/profile.h"

namespace kestro::setting_table {

// A constant, a field with the value that stands in for its 0, or a rule over the profile.
class Source {
 public:
  using Rule = int (*)(const SettingsProfile&);

  // NOLINTBEGIN(google-explicit-constructor)
  constexpr Source(int constant) : otherwise_(constant) {}
  constexpr Source(Field field, int otherwise = 0) : field_(field), otherwise_(otherwise) {}
  constexpr Source(Rule rule) : rule_(rule) {}
  // NOLINTEND(google-explicit-constructor)

  int operator()(const SettingsProfile& profile) const {
    if (rule_ != nullptr) return rule_(profile);
    const int value = profile[field_];
    return value != 0 ? value : otherwise_;
  }

 private:
  Field field_{.width = 0};
  int otherwise_ = 0;
  Rule rule_ = nullptr;
};

struct Row {
  std::optional<SdPropertyId> id;
  Source value;
  bool opensGroup = false;  // its value tells whether the details after it are sent
  bool isDetail = false;
};

constexpr Row Always(SdPropertyId id, Source value) { return {.id = id, .value = value}; }
constexpr Row Enable(SdPropertyId id, Source value) { return {.id = id, .value = value, .opensGroup = true}; }
constexpr Row When(Source condition) { return {.value = condition, .opensGroup = true}; }
constexpr Row Detail(SdPropertyId id, Source value) { return {.id = id, .value = value, .isDetail = true}; }

template <Field kField>
int Not(const SettingsProfile& profile) {
  return profile[kField] == 0;
}

template <Field... kFields>
int AnyOf(const SettingsProfile& profile) {
  return profile.Any({kFields...});
}

template <Field... kFields>
int AllOf(const SettingsProfile& profile) {
  return ((profile[kFields] != 0) && ...);
}

// The fields as the bits of one number, the first lowest.
template <Field... kFields>
int Bits(const SettingsProfile& profile) {
  int value = 0;
  int bit = 0;
  ((value |= profile[kFields] << bit++), ...);
  return value;
}

using Table = std::span<const Row>;

Table ImageTable();
Table LinearTable();
Table PostalTable();
Table TwoDimensionalTable();
Table ClosingTable();

}  // namespace kestro::setting_table
