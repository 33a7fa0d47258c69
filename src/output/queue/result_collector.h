// The slots in which the symbols of one set wait for each other.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "frontend/decode_result.h"
#include "output/queue/multi_result.h"
#include "settings/profile.h"

namespace kestro::output {

class ResultCollector {
 public:
  Collection Add(const SettingsProfile& profile, const DecodeResult& result);

  // Something is filed, and the set still lacks a part.
  bool Collecting() const { return !slots_.empty() && !Complete(); }

  // Copies of the first `limit` filled slots of the set, in order.
  std::vector<DecodeResult> MultiResultCompact(size_t limit) const;

  void Reset() { *this = {}; }

 private:
  enum class Kind { None, CodeSet, AppendedMessage, MacroFile };
  static constexpr size_t kUnknownTotal = 0;

  Collection AddAppendedPart(const DecodeResult& result);
  Collection AddMacroSegment(const DecodeResult& result);
  Collection AddByRules(const SettingsProfile& profile, const DecodeResult& result);
  void Begin(Kind kind, const std::string& identity, size_t total);
  bool Complete() const;
  Collection Progress() const { return Complete() ? Collection::Complete : Collection::Incomplete; }

  Kind kind_ = Kind::None;
  std::string identity_;  // of the message or file
  size_t total_ = kUnknownTotal;
  std::map<size_t, DecodeResult> slots_;  // the filled ones, by index
};

}  // namespace kestro::output
