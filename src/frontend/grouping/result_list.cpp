/*
 * Collects arriving symbols into one group at a time and hands finished messages to a callback.
 * Add stores a copy of the symbol, lets the group rules judge it and acts on the outcome: deliver,
 * wait, drop the symbol or drop the group. A delivery ends with an empty group, whether or not
 * anything went out.
 */
#include "frontend/grouping/result_list.h"

#include <algorithm>

#include "frontend/grouping/group_joining.h"

namespace kestro {
namespace {

// Messages whose pieces the user scans one after another.
bool IsAppend(GroupKind kind) {
  return kind == GroupKind::Code39Append || kind == GroupKind::Code93Append || kind == GroupKind::Code128Append ||
         kind == GroupKind::MacroPdf417;
}

// Other kinds, such as QR parts or a coupon pair, are dropped by BeginRun and must be complete
// before it is called again.
bool LastsAcrossFrames(GroupKind kind) { return IsAppend(kind) || kind == GroupKind::ZoneLines; }

// Pairs whose first symbol is worth having alone.
bool GoesAloneAfterTimeout(GroupKind kind) {
  return kind == GroupKind::Coupon || kind == GroupKind::UpcWithPdf417 || kind == GroupKind::CodabarPair;
}

}  // namespace

void ResultList::Clear() {
  group_.Clear();
  groupStartMs_.reset();
}

void ResultList::BeginRun() {
  if (Collecting() && !LastsAcrossFrames(group_.records.front().groupKind)) Clear();
}

void ResultList::Add(const SdResult& symbol) {
  RuleOutcome outcome = Admit(symbol);
  if (outcome == RuleOutcome::Restart) {
    // The second try meets an empty group. If it asks for a restart again, the symbol is dropped,
    // so this cannot loop.
    Clear();
    outcome = Admit(symbol);
  }
  switch (outcome) {
    case RuleOutcome::Complete:
      return Deliver(false);
    case RuleOutcome::Hold:
      if (TimedOut()) return Deliver(true);
      if (IsAppend(group_.kind)) Notify(AppendNotice::PieceHeld);
      return;
    case RuleOutcome::Duplicate:
      return group_.records.Pop();
    case RuleOutcome::TooLong:
      Notify(AppendNotice::PieceTooLong);
      return Clear();
    case RuleOutcome::Refuse:
    case RuleOutcome::Restart:
      return Clear();
  }
}

RuleOutcome ResultList::Admit(const SdResult& symbol) {
  if (!group_.records.Push(symbol)) return RuleOutcome::Refuse;
  SdResult& record = group_.records.back();
  record.groupKind = GroupKind::None;
  // Without the mark, size and sequence follow the arrival: the third record gets 3 and 2. With it
  // the engine's own numbers stay, and QrRule works from them.
  if (record.appendInfo < kAppendInfoMark) {
    record.groupSize = group_.records.Count();
    record.sequence = record.groupSize - 1;
  }
  return ApplyGroupRule(group_, properties_);
}

// Only a later symbol finds this out: nothing watches the clock in between.
bool ResultList::TimedOut() {
  if (!group_.timed || !callbacks_.clock) return false;
  const uint32_t now = callbacks_.clock();
  if (!groupStartMs_) groupStartMs_ = now;
  // The signed difference survives the clock's wrap: from 0xFFFFFFF0 to 0x10 it is 32 ms. A
  // timeout of 0 sets no limit.
  return group_.timeoutMs != 0 && static_cast<int32_t>(now - *groupStartMs_) > group_.timeoutMs;
}

void ResultList::Deliver(bool timedOut) {
  GroupRecords& records = group_.records;
  if (callbacks_.deliver && OrderAndJoin(records, properties_)) {
    SdResult& first = records.front();
    if ((timedOut && GoesAloneAfterTimeout(group_.kind)) || first.groupKind == GroupKind::KixPair) --first.groupSize;
    if (timedOut && group_.kind == GroupKind::CodabarPair) ApplyCodabarStartStop(first, properties_);
    // Finishing may already have set the size to 1, which the decrement above turns into 0; the
    // clamp restores 1.
    first.groupSize = std::clamp(first.groupSize, 1, records.Count());
    // Clear follows at once, so a receiver that keeps the records must copy them during the call.
    callbacks_.deliver({records.data(), static_cast<size_t>(first.groupSize)});
  }
  Clear();
}

void ResultList::Notify(AppendNotice notice) const {
  if (callbacks_.notice) callbacks_.notice(notice);
}

}  // namespace kestro
