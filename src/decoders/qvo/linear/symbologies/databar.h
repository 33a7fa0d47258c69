// The GS1 DataBar module of engine M: Omnidirectional (also its stacked forms, one half per line), Limited and
// Expanded (also stacked, any number of pairs per line). Characters seen on different scan lines of one read are
// gathered in slot tables with confirmation counts, so a symbol no single line crosses whole is still read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/qvo/api/state.h"
#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/result/symbology_ids.h"

namespace kestro::qvo {

// One character position: the value read most often and the last dissenting one.
struct QvoDataBarSlot {
  static constexpr uint16_t kEmpty = 0xFFFF;
  static constexpr uint8_t kNoTag = 0xFF;

  uint8_t tag = kNoTag;  // the finder value seen with the primary value
  uint8_t alternativeTag = kNoTag;
  uint8_t checksum = 0;  // what the primary value adds to the symbol's checksum
  uint8_t count = 0;     // confirmations, 0 to 3
  uint16_t value = kEmpty;
  uint16_t alternative = kEmpty;

  bool Filled() const { return value != kEmpty && count != 0; }
};

// How a slot takes a newly read character. Omnidirectional also loses a confirmation to a third value.
enum class QvoSlotRule : uint8_t { Omni, Expanded };
void QvoDataBarMerge(QvoDataBarSlot& slot, uint16_t value, uint8_t tag, uint8_t checksum, QvoSlotRule rule);

// A finder seen on the line: its value and whether its five elements run in printed order along the line.
struct QvoDataBarFinder {
  uint8_t value = 0;
  bool printedOrder = false;  // orientation 1
};

// The first scan line that held part of a symbol, in image coordinates: with the line that completes the symbol it
// outlines what was read, where one line alone would show only a row of it.
struct QvoDataBarHeldLine {
  QvoPoint start, end;
  bool held = false;
  bool noteNext = false;  // the current line holds a part
};

struct QvoDataBarOmniState {
  std::array<QvoDataBarSlot, 4> slots;  // outer left, inner left, outer right, inner right
  bool leftHalfRead = false;
  QvoDataBarHeldLine heldLine;
};

inline constexpr int kQvoExpandedSlots = 24;  // two per finder form: A1 left, A1 right, A2 left, ...

struct QvoDataBarExpandedState {
  std::array<QvoDataBarSlot, kQvoExpandedSlots> slots;
  bool checkCharacterRead = false;
  uint16_t charactersOnLine = 0;
  QvoDataBarHeldLine heldLine;
};

struct QvoDataBarState {
  QvoDataBarOmniState omni;
  QvoDataBarExpandedState expanded;
  std::optional<QvoDataBarHeldLine> completedFrom;  // the held line of the symbol the current line completed
};

// The variant's decoders. Each reads from the candidate element toward the line start; 1 claims the line (a symbol
// decoded, or part of one held), and the line status tells which.
uint8_t QvoDataBarOmniDecode(QvoEngine& engine, QvoSymbolResult& result);
uint8_t QvoDataBarLimitedDecode(QvoEngine& engine, QvoSymbolResult& result);
uint8_t QvoDataBarExpandedDecode(QvoEngine& engine, QvoSymbolResult& result);

void QvoDataBarSetup(QvoEngine& engine);
// Before every line: what the last line noted for the outline is spent.
void QvoDataBarLineReset(QvoEngine& engine);
// Called with the ends of the decoded part of every scan line, in image coordinates, once its result is known: keeps
// the line of a held part, and gives a symbol completed from several lines the held line as its other two corners.
void QvoDataBarNoteLine(QvoEngine& engine, QvoPoint start, QvoPoint end);
void QvoDataBarOmniReset(QvoEngine& engine);
void QvoDataBarExpandedReset(QvoEngine& engine);
uint32_t QvoDataBarAccept(QvoEngine& engine, QvoSymbolResult& result);
// The variants whose halves or pairs may lie on different lines, which the follow-up searches look for.
constexpr bool QvoIsDataBarOmniOrExpanded(uint32_t symbology) {
  return symbology == qvo_id::kDataBarOmni || symbology == qvo_id::kDataBarExpanded;
}

// Character helpers, on the elements of the current line.
//
// Of five elements in line order: true when they run as a finder is printed, false when mirrored, nothing when they
// are no finder.
std::optional<bool> QvoFinderOrientation(std::span<const uint16_t, 5> elements);
// The finder value by the first two module widths, for the Omnidirectional or the Expanded table.
enum class QvoFinderSet : uint8_t { Omni, Expanded };
std::optional<QvoDataBarFinder> QvoDataBarFinderValue(std::span<const uint16_t, 5> elements, QvoFinderSet set);
// Modules of a width against a total of T line units for m modules: round(width x m / T).
uint32_t QvoWidthScale(uint32_t width, uint32_t modules, uint32_t total);
// The module widths of a character of `modules` modules from its 2n widths in reading order and the neighbour that
// follows them: anchored on the neighbour's known module width (data characters), or on the character's own two
// closing single modules (the Limited check character). Nothing when an element leaves 1..9 modules.
enum class QvoNormalise : uint8_t { Neighbour, ClosingPair };
bool QvoNormaliseWidths(std::span<const uint16_t> widths, uint16_t neighbour, uint32_t modules, uint32_t known,
                        QvoNormalise mode, std::span<int> out);

}  // namespace kestro::qvo
