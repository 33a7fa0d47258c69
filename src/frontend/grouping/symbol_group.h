// The symbols that wait for the rest of their message, and what is known about that message so far.
#pragma once

#include <optional>
#include <string>

#include "base/static_vector.h"
#include "frontend/core/sd_result.h"

namespace kestro {

inline constexpr size_t kMaxGroupRecords = 10;

using GroupRecords = StaticVector<SdResult, kMaxGroupRecords>;

struct GroupProgress {
  GroupKind kind = GroupKind::None;  // what is being collected
  bool timed = false;                // whether a rule has started the group's timer
  int timeoutMs = 0;                 // 0: it waits for ever
  bool codabarFirstHalf = false;
  bool codabarSecondHalf = false;
  std::string aztecMessageId;
  std::string macroFileId;              // of the Macro PDF417 segments collected
  std::optional<int> macroLastSegment;  // their file's, once the segment that ends it has been read
};

struct SymbolGroup : GroupProgress {
  GroupRecords records;

  void Clear() {
    static_cast<GroupProgress&>(*this) = {};
    records.Clear();
  }
};

// A joined message stays below the capacity of a record. False, with nothing changed, when it would not.
inline bool AppendData(SdResult& message, ByteView piece) {
  return piece.size() < message.data.Room() && message.data.Append(piece);
}

}  // namespace kestro
