// Output that needs symbols from several frames: structured append, Macro PDF417 and user-defined sets of codes.
// The slots are guarded by the task mutex, which each function takes itself.
#pragma once

#include <vector>

#include "frontend/decode_result.h"
#include "settings/fields/scan.h"
#include "settings/fields/two_dimensional.h"

namespace kestro {

enum class Collection {
  NotInBatch,  // output the result as usual
  Incomplete,  // the result is kept until the rest is read
  Complete,
};

inline bool CollectsBatches(const SettingsProfile& profile) {
  return profile[kMultiCodeRules] || profile[kStructuredAppend];
}

Collection MultiResultAdd(const DecodeResult& result);

// After Collection::Complete: hands out the set, ready for QueueResults, and resets the slots.
std::vector<DecodeResult> MultiResultTake();

void MultiResultReset();

// How many symbols the multi-code rules ask for; at least 1.
int MultiResultExpected();

// Callback of the collection window's timer: sends or discards an incomplete set, as the settings say.
void BatchTimerExpired();

}  // namespace kestro
