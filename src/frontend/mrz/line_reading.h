// One reading of one line of a machine-readable zone, with how sure the engine was of each character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/static_vector.h"
#include "frontend/core/ocr_kind.h"
#include "imaging/geometry.h"

namespace kestro::mrz {

inline constexpr uint8_t kFiller = '<';
inline constexpr size_t kMaxReadingLength = 150;

// From the most trusted to the least.
enum class Certainty : uint8_t { Certain, Doubtful, Ambiguous, Unread };

struct Character {
  uint8_t value = 0;
  Certainty certainty = Certainty::Certain;

  bool IsCertain() const { return certainty == Certainty::Certain; }
  friend bool operator==(const Character&, const Character&) = default;
};

using Characters = StaticVector<Character, kMaxReadingLength>;

struct MultiCodeEntry {
  OcrKind kind = OcrKind::User;
  Characters characters;
  Quad corners{};
  int hits = 1;  // readings that agreed

  std::string Text() const;
  bool IsCertain() const;
};

// The engine puts GS around its guesses for a doubtful character, the best first. Nothing when it is too long.
std::optional<Characters> ParseReading(ByteView data);

// Mends the confusions that the line's layout rules out: a letter in a date, a K among fillers.
void CorrectReading(MultiCodeEntry& reading);

// Each character of both becomes the more trusted of the two. False, with nothing changed, when they are not
// readings of the same line.
bool MergeReadings(MultiCodeEntry& a, MultiCodeEntry& b);

}  // namespace kestro::mrz
