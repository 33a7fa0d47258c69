#include "output/queue/result_collector.h"

#include "output/queue/message_parts.h"
#include "output/queue/multi_code_rules.h"
#include "settings/fields/messages.h"
#include "settings/fields/scan.h"
#include "settings/fields/two_dimensional.h"

namespace kestro::output {
namespace {

// Segments differ in the optional fields behind their common file ID.
bool SameFile(std::string_view a, std::string_view b) { return a.find(b) != a.npos || b.find(a) != b.npos; }

}  // namespace

Collection ResultCollector::Add(const SettingsProfile& profile, const DecodeResult& result) {
  if (profile[kStructuredAppend]) {
    const bool canBeAppended = result.Is(SymbologyCode::QrCode) || result.Is(SymbologyCode::Aztec);
    if (canBeAppended && result.Has(modifier::kStructuredAppend)) return AddAppendedPart(result);
    if (result.Is(SymbologyCode::Pdf417)) return AddMacroSegment(result);
  } else if (!profile[kMultiCodeRules]) {
    return Collection::NotInBatch;
  }
  return AddByRules(profile, result);
}

std::vector<DecodeResult> ResultCollector::MultiResultCompact(size_t limit) const {
  std::vector<DecodeResult> batch;
  for (const auto& [index, result] : slots_) {
    if (batch.size() < limit && (total_ == kUnknownTotal || index < total_)) batch.push_back(result);
  }
  return batch;
}

Collection ResultCollector::AddAppendedPart(const DecodeResult& result) {
  const auto header = AppendHeaderOf(result);
  if (!header) return Collection::NotInBatch;
  if (kind_ != Kind::AppendedMessage || header->total != total_ || header->messageId != identity_) {
    Begin(Kind::AppendedMessage, header->messageId, header->total);
  }
  DecodeResult& slot = slots_[header->position - 1] = result;
  slot.data.Erase(0, header->length);
  return Progress();
}

Collection ResultCollector::AddMacroSegment(const DecodeResult& result) {
  const auto block = MacroControlBlockOf(result);
  const bool inFile = kind_ == Kind::MacroFile;
  if (!block || (inFile && !SameFile(block->fileId, identity_))) {
    if (inFile) Reset();
    return Collection::NotInBatch;
  }
  if (!inFile) Begin(Kind::MacroFile, block->fileId, kUnknownTotal);
  if (block->isLast && total_ == kUnknownTotal) total_ = block->segment + 1;
  const auto [slot, isNew] = slots_.try_emplace(block->segment, result);
  if (isNew) slot->second.data.Resize(block->offset);
  return Progress();
}

Collection ResultCollector::AddByRules(const SettingsProfile& profile, const DecodeResult& result) {
  const auto match = MatchMultiCodeRules(profile, result);
  if (!match || kind_ != Kind::CodeSet) Reset();
  if (!match) return Collection::NotInBatch;
  kind_ = Kind::CodeSet;
  slots_[match->rule] = result;
  total_ = profile[kSendFirstOfSet] && slots_.contains(0) ? 1 : match->ruleCount;
  return Progress();
}

void ResultCollector::Begin(Kind kind, const std::string& identity, size_t total) {
  slots_.clear();
  kind_ = kind;
  identity_ = identity;
  total_ = total;
}

bool ResultCollector::Complete() const {
  const size_t filled = std::distance(slots_.begin(), slots_.lower_bound(total_));
  return total_ != kUnknownTotal && filled == total_;
}

}  // namespace kestro::output
