/*
 * Decides when a read that needs backing may be believed. Confirm reduces a result to a
 * fingerprint, looks it up among the few remembered ones and adds credit for a repeat, while Age
 * takes credit away between reads. An entry leaves when it is confirmed, pushed out by newer ones
 * or cleared.
 */
#include "decoders/corvexa/core/history.h"

#include <algorithm>

namespace kestro {
namespace {

// Every scan line costs each entry one unit of credit, so agreeing reads must follow each other closely.
constexpr int kFirstCredit = 9;
constexpr int kCreditPerRead = 17;
// Level 1 needs more than 17: a first read brings 9 and a second 17, so 26 suffices unless nine or
// more lines have passed between them.
constexpr int kCreditPerVote = 16;

}  // namespace

CvxReadHistory::Fingerprint CvxReadHistory::FingerprintOf(const MxResult& result) {
  Fingerprint print{.letter = result.letter};
  const auto add = [&print](CvxAimId aim, ByteView data) {
    for (const ByteView bytes : {ByteView(&aim.code, 1), ByteView(&aim.modifier, 1), data}) {
      // The second sum depends on order, so "AB" and "BA" differ although their plain sums agree.
      for (const uint8_t byte : bytes) print.sumOfSums += print.sum += byte;  // both wrap
    }
    print.length += data.size();
  };
  for (const CvxResultSegment& segment : result.earlier) add(segment.aim, segment.data);
  add(result.aim, result.message.Written());
  return print;
}

bool CvxReadHistory::Confirm(MxResult& result, const Sighting& sighting) {
  const bool forgetLevel = result.voteLevel == MxResult::kForgetVoteLevel;
  const bool mustAge = result.minimumAgeMs != 0 && sighting.now;
  if (forgetLevel) result.voteLevel = 0;

  const Fingerprint print = FingerprintOf(result);
  auto* const entry = std::ranges::find(entries_, print, &Entry::fingerprint);
  if (entry == entries_.end()) {
    if (result.voteLevel == 0 && !mustAge) return true;
    std::shift_right(entries_.begin(), entries_.end(), 1);
    entries_.front() = {print, kFirstCredit, result.voteLevel, sighting.now.value_or(0), sighting.line};
    return false;
  }

  // A repeat on the line first stored earns nothing, since it would repeat the same misread.
  if (sighting.anyLineCounts || entry->line != sighting.line) entry->credit += kCreditPerRead;
  result.voteLevel = entry->voteLevel = forgetLevel ? 0 : std::max(result.voteLevel, entry->voteLevel);
  if (entry->credit <= kCreditPerVote * result.voteLevel + 1) return false;
  if (mustAge && *sighting.now - entry->firstSeen <= static_cast<uint32_t>(result.minimumAgeMs)) return false;

  // Closes the gap and frees the last slot, so the next such read starts from nothing.
  std::shift_left(entry, entries_.end(), 1);
  entries_.back() = {};
  return true;
}

void CvxReadHistory::Age() {
  for (Entry& entry : entries_) entry.credit = std::max(entry.credit - 1, 0);
}

void CvxReadHistory::ForgetLines() {
  for (Entry& entry : entries_) entry.line = {};
}

}  // namespace kestro
