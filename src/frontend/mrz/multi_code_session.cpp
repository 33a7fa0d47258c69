/*
 * Keeps a bounded pool of line readings and looks for a complete zone after each new one.
 * MultiCodeAddLine parses the data, Vote corrects and merges it into the pool, and Search builds
 * the text from the best candidate. Apart from the pool, the lines seen and their corners serve to
 * locate the document: MultiCodeFindDocument sets the box that MultiCodeRoi then widens.
 */
#include "frontend/mrz/multi_code_session.h"

#include <algorithm>
#include <climits>

#include "frontend/mrz/zone_search.h"
#include "imaging/image.h"
#include "settings/fields/postal_ocr.h"

namespace kestro {

std::optional<Zone> MultiCodeSession::MultiCodeAddLine(OcrKind kind, ByteView data, const Quad& corners) {
  const auto line = ZoneLineOf(kind);
  const auto characters = mrz::ParseReading(data);
  if (!line || !characters) return std::nullopt;

  const ZoneLayout& layout = *line->layout;
  // The length alone tells a whole document from a single line: two lines of 44 arrive as 88
  // characters and are cut at 0 and 44. Each piece gets the corners of the whole.
  if (characters->size() == layout.lineCount * layout.lineLength) {
    for (size_t i = 0; i < layout.lineCount; ++i) {
      mrz::MultiCodeEntry reading{.kind = layout.kinds[i], .corners = corners};
      reading.characters.Assign(std::span(*characters).subspan(i * layout.lineLength, layout.lineLength));
      Vote(reading);
    }
  } else {
    Vote({.kind = kind, .characters = *characters, .corners = corners});
  }
  return Search(line);
}

// Readings of the same line fold into the newest.
void MultiCodeSession::Vote(mrz::MultiCodeEntry reading) {
  mrz::CorrectReading(reading);
  documentLines_.Push({reading.kind, reading.corners});
  // The merged characters stay in the new reading while its older partner is erased, so later
  // comparisons use the improved text. After an erase the next entry moves into place i, hence no
  // increment.
  for (size_t i = 0; i < readings_.size();) {
    if (mrz::MergeReadings(readings_[i], reading)) {
      reading.hits += readings_[i].hits;
      readings_.Erase(i);
    } else {
      ++i;
    }
  }
  // A full pool gives up its oldest entry, whatever its hits.
  if (readings_.Full()) readings_.Erase(0);
  readings_.Push(reading);
}

std::optional<Zone> MultiCodeSession::Search(std::optional<ZoneLine> near) {
  // The candidate points into readings_, which must not change until the text is built.
  const auto best = mrz::FindBestZone(readings_, near);
  // With kOcrIsi at 0 only a perfect candidate passes.
  if (!best || (!best->perfect && profile_[kOcrIsi] == 0)) return std::nullopt;
  complete_ = true;

  // A separator of 0, as a new scanner has, is none: a NUL would end the zone for a host that takes text, and a
  // keyboard types nothing for it. The lines keep their fixed length, so the host can still part them.
  constexpr uint8_t kNoSeparator = 0;
  const auto separator = static_cast<uint8_t>(profile_[kOcrLineSeparator]);
  Zone zone{.kind = best->layout->kinds.front(), .corners = best->lines.front()->corners};
  for (const mrz::MultiCodeEntry* line : best->lines) {
    if (!zone.text.empty() && separator != kNoSeparator) zone.text += static_cast<char>(separator);
    zone.text += line->Text();
  }
  return zone;
}

// The document lines and the box stay, as they belong to the frame and not to the vote.
void MultiCodeSession::MultiCodeReset() {
  readings_.Clear();
  complete_ = false;
}

void MultiCodeSession::MultiCodeResetIfComplete() {
  if (complete_) MultiCodeReset();
}

std::optional<Rect> MultiCodeSession::BoxAround(const ZoneLayout& layout) const {
  // The inverted start lets the first corner set all four sides. A layout with a line not seen
  // gives no box.
  Rect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (size_t i = 0; i < layout.lineCount; ++i) {
    const auto* line = std::ranges::find(documentLines_, layout.kinds[i], &DocumentLine::kind);
    if (line == documentLines_.end()) return std::nullopt;
    for (const auto [x, y] : line->corners) {
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    }
  }
  return box;
}

bool MultiCodeSession::MultiCodeFindDocument() {
  auto box = BoxAround(kZoneLayouts.back());  // three lines are the better evidence
  for (size_t i = 0; !box && i < kZoneLayouts.size(); ++i) box = BoxAround(kZoneLayouts[i]);
  zoneBox_ = box.value_or(Rect{});
  return box.has_value();
}

Rect MultiCodeSession::MultiCodeRoi() {
  constexpr int kMargin = 50;  // pixels
  // The widened box is stored, so call this once after each MultiCodeFindDocument; another call
  // adds the margin again.
  zoneBox_ = {std::max(zoneBox_.left - kMargin, 0), std::max(zoneBox_.top - kMargin, 0),
              std::min(zoneBox_.right + kMargin, kFrameWidth - 1),
              std::min(zoneBox_.bottom + kMargin, kFrameHeight - 1)};
  return zoneBox_;
}

}  // namespace kestro
