// Collects the symbols that the engines report until they make a complete message, and delivers it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "frontend/core/kept_properties.h"
#include "frontend/grouping/group_rules.h"
#include "frontend/grouping/symbol_group.h"

namespace kestro {

enum class AppendNotice { PieceHeld, PieceTooLong };

class ResultList {
 public:
  // Any of them may be empty. Without a clock no group times out.
  struct Callbacks {
    std::function<uint32_t()> clock;  // milliseconds
    std::function<void(std::span<const SdResult>)> deliver;
    std::function<void(AppendNotice)> notice;
  };

  ResultList(const KeptProperties& properties, const Callbacks& callbacks)
      : properties_(properties), callbacks_(callbacks) {}

  void Add(const SdResult& symbol);
  // Before an engine runs: drops a group whose symbols all have to come from one run.
  void BeginRun();
  void Clear();
  bool Collecting() const { return !group_.records.empty(); }

 private:
  RuleOutcome Admit(const SdResult& symbol);
  bool TimedOut();
  void Deliver(bool timedOut);
  void Notify(AppendNotice notice) const;

  const KeptProperties& properties_;
  const Callbacks& callbacks_;
  SymbolGroup group_;
  std::optional<uint32_t> groupStartMs_;
};

}  // namespace kestro
