// Which formats a candidate can still become: a format stays possible while it has an unread row of each length read,
// a font while a possible format uses it. When every row of a format is read, the best font is chosen, the text's
// orientation settled, each row put in reading order and measured for its indentation, and the format's parser runs.
#include <algorithm>

#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/ocr/ocr.h"
#include "decoders/integrated/ocr/ocr_geometry.h"

namespace kestro {
namespace {

// True for a MICR slot in a MICR pass and for a non-MICR slot in any other pass, so the two groups
// are never read together.
bool SlotInGroup(const IntgOcrFontSlot& slot, bool micrPass) {
  return (slot.fontIndex == static_cast<uint8_t>(IntgOcrFontIndex::Micr)) == micrPass;
}

// The fonts a format is read in: an OCR-A format also in OCR-B, an OCR-B one also in OCR-A unless the option word
// says not, as the compiler made their slots.
uint8_t FormatFonts(const IntgOcrFormat& format, uint32_t optionWord) {
  uint8_t fonts = format.fontFlags;
  if ((fonts & kIntgOcrFontBitOcrA) != 0) fonts |= kIntgOcrFontBitOcrB;
  // The option word holds back OCR-A from a pure OCR-B format; a format flagged OCR-A gets both
  // fonts whatever the option says.
  if ((format.fontFlags & kIntgOcrFontBitOcrB) != 0 && (optionWord & kIntgOcrOptionNoSecondOne) == 0) {
    fonts |= kIntgOcrFontBitOcrA;
  }
  return fonts;
}

// Works on bits: a font that is active but was not requested does not count, so a candidate can
// end here while some font is still active.
bool RequestedFontLeft(const IntgOcrContext& ctx) {
  return (ctx.book.activeFonts & ctx.templates->requestedFonts) != 0;
}

// Null when the template set has no slot for that bit, which callers test before touching the
// slot.
IntgOcrFontSlot* SlotOfFont(IntgOcrContext& ctx, uint8_t fontBit) {
  for (IntgOcrFontSlot& slot : ctx.templates->fonts) {
    if (slot.fontBit == fontBit) return &slot;
  }
  return nullptr;
}

// Removes the fonts of a format that no other possible format reads; false when no requested font is left.
bool DropUnusedFonts(IntgOcrContext& ctx, const IntgOcrFormat& dropped) {
  // The caller must clear the dropped format's possible flag first; otherwise its own fonts count
  // as still used and nothing is removed.
  const IntgOcrTemplateSet& set = *ctx.templates;
  uint8_t stillUsed = 0;
  for (const IntgOcrFormat& format : set.formats) {
    if (format.possible) stillUsed |= FormatFonts(format, set.optionWord);
  }
  // If the dropped format reads OCR-A and OCR-B and another possible format still reads OCR-B,
  // only the OCR-A bit is left here.
  const uint8_t unused = FormatFonts(dropped, set.optionWord) & static_cast<uint8_t>(~stillUsed);
  for (int font = 0; font < kIntgOcrFontCount; ++font) {
    const auto bit = static_cast<uint8_t>(1U << font);
    if ((unused & bit) == 0 || (ctx.book.activeFonts & bit) == 0) continue;
    ctx.book.activeFonts &= static_cast<uint8_t>(~bit);
    // The mask is cleared before this test, and on false the slot keeps its old status, since the
    // candidate ends there.
    if (!RequestedFontLeft(ctx)) return false;
    if (IntgOcrFontSlot* slot = SlotOfFont(ctx, bit)) slot->status = IntgOcrSlotStatus::Dropped;
  }
  return true;
}

// The reading position of a character in an ordered row; -1 when it is not in the row.
int ReadingPosition(const IntgOcrRow& row, int charIndex) {
  for (int k = 0; k < row.count; ++k) {
    if (row.readingOrder[static_cast<size_t>(k)] == charIndex) return k;
  }
  return -1;
}

// Below kIntgOcrDirectionAny the value names one of four reading directions, listed in
// IntgOcrResolveDirection.
int Direction(const IntgOcrContext& ctx) { return ctx.options & kIntgOcrDirectionBits; }

}  // namespace

// A blank reads as a space without a look at the slot's candidates, and 0 stands both for a
// character without an entry and for a rank without a candidate. The code also carries whether the
// glyph was matched turned; only its class matters here.
uint8_t IntgOcrBestChar(const IntgOcrContext& ctx, const IntgOcrFontSlot& slot, int charIndex, int rank) {
  const IntgOcrChar& c = ctx.chars[static_cast<size_t>(charIndex)];
  if ((c.flags & kIntgOcrCharBlank) != 0) return ' ';
  if (charIndex < 0 || static_cast<size_t>(charIndex) >= slot.recognition.size()) return 0;
  const uint8_t code = slot.recognition[static_cast<size_t>(charIndex)].code[static_cast<size_t>(rank)];
  if (code == kIntgOcrNoCode) return 0;
  return IntgOcrClassChar(slot.fontIndex, IntgOcrCodeClass(code));
}

// Starts the books afresh for a pass. It has to run before rows are recorded, because the ticks on
// unread rows, the dropped formats and the dropped slots are set back nowhere else in this file.
void IntgOcrSelectFormats(IntgOcrContext& ctx, uint8_t orientationMode) {
  IntgOcrTemplateSet& set = *ctx.templates;
  IntgOcrBookkeeping& book = ctx.book;
  book = {};
  ctx.track.micrStops = 0;
  for (IntgOcrFormat& format : set.formats) {
    format.possible = format.IsMicr() == set.micrPass;
    format.unreadRows = format.rowLengths;
    // The copy is ticked off as rows are read, while rowLengths stays whole for the final check in
    // IntgOcrCompleteFormat. Lengths 30 and 20 become 30, 20, end; after a row of 20 they are 30,
    // 0, end.
    format.unreadRows.push_back(kIntgOcrRowsEnd);
  }
  uint8_t groupFonts = 0;
  for (IntgOcrFontSlot& slot : set.fonts) {
    const bool inGroup = SlotInGroup(slot, set.micrPass);
    slot.status = inGroup ? IntgOcrSlotStatus::Possible : IntgOcrSlotStatus::Dropped;
    slot.orientationMode = orientationMode;
    if (inGroup) groupFonts |= slot.fontBit;
  }
  // The fonts of the other pass group cannot be read in this one.
  book.activeFonts = set.fontMask & groupFonts;
  // OCR-A goes from both the mask and the slots: the mask decides which formats survive, the slot
  // status decides what ChooseFont may pick.
  if ((set.enableBits & kIntgOcrEnableMrz) != 0) {
    book.activeFonts &= static_cast<uint8_t>(~kIntgOcrFontBitOcrA);
    if (IntgOcrFontSlot* ocrA = SlotOfFont(ctx, kIntgOcrFontBitOcrA)) ocrA->status = IntgOcrSlotStatus::Dropped;
  }
  IntgOcrUpdateRowLimits(ctx);
}

// Recomputes both limits from the formats still possible. Rows already read stand as 0 and so
// never raise longestRow, which RowWalker::Walk uses to give up on a line that is too long.
// Returns 1 when maxRows stays 0, as it does once no format is possible.
int IntgOcrUpdateRowLimits(IntgOcrContext& ctx) {
  IntgOcrBookkeeping& book = ctx.book;
  book.maxRows = 0;
  book.longestRow = 0;
  for (const IntgOcrFormat& format : ctx.templates->formats) {
    if (!format.possible) continue;
    book.maxRows = std::max<int32_t>(book.maxRows, format.rowCount);
    for (const uint8_t length : format.unreadRows) {
      // The end mark is itself a value in the list and must not be taken for a length.
      if (length == kIntgOcrRowsEnd) break;
      book.longestRow = std::max<int32_t>(book.longestRow, length);
    }
  }
  return book.maxRows == 0 ? 1 : 0;
}

// Ticks the row off in each possible format and drops those without an unread row of that length;
// then files the row in its slot. Returns 1 when the candidate can become nothing more. In that
// case ticks and drops already made stay in place.
int IntgOcrRecordRow(IntgOcrContext& ctx, int rowLength) {
  IntgOcrBookkeeping& book = ctx.book;
  // Kept before any format is dropped below, so it holds the fonts that were active while the row
  // was read.
  book.rowFonts = book.activeFonts;
  bool taken = false;
  for (IntgOcrFormat& format : ctx.templates->formats) {
    if (!format.possible) continue;
    // The first match alone is ticked, so a format with two rows of equal length needs two such
    // rows.
    const auto row = std::ranges::find(format.unreadRows, static_cast<uint8_t>(rowLength));
    // Read rows are stored as 0, so a length of 0 would match one of them; the end mark must not
    // pass as a length either.
    if (rowLength > 0 && row != format.unreadRows.end() && *row != kIntgOcrRowsEnd) {
      *row = 0;  // read
      taken = true;
      continue;
    }
    format.possible = false;
    if (!DropUnusedFonts(ctx, format)) return 1;
    if (IntgOcrUpdateRowLimits(ctx) != 0) return 1;
  }
  if (!taken) return 1;
  // Ticking a row off can shorten the longest unread row even when no format was dropped, so the
  // limits are taken again.
  IntgOcrUpdateRowLimits(ctx);
  ++book.rowsRead;
  if (book.rowsRead > book.maxRows || book.nextSlot < 0 || book.nextSlot >= kIntgOcrRowSlots) return 1;
  IntgOcrRow& slot = ctx.Row(book.nextSlot);
  slot = {};
  slot.count = static_cast<int16_t>(rowLength);
  slot.firstChar = static_cast<int16_t>(ctx.track.firstChar);
  slot.forwardCount = static_cast<int16_t>(ctx.track.forwardCount);
  slot.steppingChar = ctx.track.steppingChar;
  // Plain storage order for now; IntgOcrOrderRow replaces it once the text's orientation is known.
  for (int k = 0; k < rowLength && k < kIntgOcrMaxRowChars; ++k) {
    slot.readingOrder[static_cast<size_t>(k)] = static_cast<int16_t>(slot.firstChar + k);
  }
  book.currentSlot = book.nextSlot;
  // Rows lie one after another in the character store, so the next row starts right behind this
  // one.
  book.nextChar = ctx.track.firstChar + rowLength;
  // Sweep 0 fills slots downwards and any other sweep upwards, which keeps neighbouring rows in
  // neighbouring slots for CollectRows.
  book.nextSlot = book.currentSlot + (book.sweep == 0 ? -1 : 1);
  return 0;
}

// Takes one font out of the running and returns 1 when no requested font or no possible format
// remains.
int IntgOcrDropFont(IntgOcrContext& ctx, int slotIndex) {
  IntgOcrFontSlot& slot = ctx.templates->fonts[static_cast<size_t>(slotIndex)];
  ctx.book.activeFonts &= static_cast<uint8_t>(~slot.fontBit);
  if (!RequestedFontLeft(ctx)) return 1;
  slot.status = IntgOcrSlotStatus::Dropped;
  const uint32_t optionWord = ctx.templates->optionWord;
  for (IntgOcrFormat& format : ctx.templates->formats) {
    // An OCR-B format that may also be read in OCR-A survives the loss of either font and falls
    // with the second.
    if (format.possible && (FormatFonts(format, optionWord) & ctx.book.activeFonts) == 0) format.possible = false;
  }
  return IntgOcrUpdateRowLimits(ctx);
}

// Settles upright or turned from the requested reading direction and the first character of the
// seed row that is not blank. Returns 1, leaving the orientation alone, when no direction was
// requested or the row holds nothing but blanks.
int IntgOcrResolveDirection(IntgOcrContext& ctx) {
  const int direction = Direction(ctx);
  if (direction >= kIntgOcrDirectionAny) return 1;
  const IntgOcrRow& seedRow = ctx.Row(kIntgOcrSeedRowSlot);
  for (int k = 0; k < seedRow.count; ++k) {
    const IntgOcrChar& c = ctx.chars[static_cast<size_t>(seedRow.firstChar + k)];
    if ((c.flags & kIntgOcrCharBlank) != 0) continue;
    const Point reading = c.corners[2] - c.corners[0];
    // 0 towards -y, 1 towards +y, 2 towards -x, 3 towards +x.
    const int component = direction < 2 ? reading.y : reading.x;
    const bool positive = direction % 2 == 1;
    // For direction 3, a character whose corner 0 lies at x 10 and corner 2 at x 30 gives +20 and
    // is upright; for direction 2 the same +20 means turned.
    const bool expected = positive ? component > 0 : component < 0;
    const uint8_t orientation = expected ? kIntgOcrUpright : kIntgOcrTurned;
    ctx.book.orientation = orientation;
    if (ctx.book.chosenFont >= 0) ctx.ChosenFont().orientationMode = orientation;
    return 0;
  }
  return 1;
}

// Brings every certain best candidate to the block's orientation. One matched the other way up is
// replaced by its twin, the character the same glyph gives when turned. Lower ranks are not
// touched.
int IntgOcrApplyOrientation(IntgOcrContext& ctx) {
  IntgOcrFontSlot& slot = ctx.ChosenFont();
  const bool turned = ctx.book.orientation == kIntgOcrTurned;
  for (int r = 0; r < ctx.book.blockRowCount; ++r) {
    const IntgOcrRow& row = ctx.Row(ctx.book.blockRows[static_cast<size_t>(r)]);
    for (int k = 0; k < row.count; ++k) {
      const int index = row.firstChar + k;
      const IntgOcrChar& c = ctx.chars[static_cast<size_t>(index)];
      if ((c.flags & (kIntgOcrCharBlank | kIntgOcrCharUncertain)) != 0) continue;
      if (static_cast<size_t>(index) >= slot.recognition.size()) return 1;
      uint8_t& best = slot.recognition[static_cast<size_t>(index)].code[0];
      if (best == kIntgOcrNoCode || IntgOcrCodeTurned(best) == turned) continue;
      const uint8_t character = IntgOcrClassChar(slot.fontIndex, IntgOcrCodeClass(best));
      const uint8_t twin = IntgOcrTwin(slot.fontIndex, character);
      const uint8_t cls = twin == 0 ? kIntgOcrNoClass : IntgOcrCharClass(slot.fontIndex, twin);
      // A glyph without a twin contradicts the chosen orientation, so the whole format is refused.
      if (cls == kIntgOcrNoClass) return 1;
      best = IntgOcrMakeCode(cls, turned);
    }
  }
  return 0;
}

// Storage holds the forward walk first and then the backward walk, each going away from the seed.
// With 6 characters, 4 of them forward, the order becomes 5 4 0 1 2 3, or 3 2 1 0 4 5 when the
// walk ran against the reading direction.
void IntgOcrOrderRow(IntgOcrContext& ctx, int rowSlot) {
  IntgOcrRow& row = ctx.Row(rowSlot);
  const int count = std::min<int>(row.count, kIntgOcrMaxRowChars);
  const int forward = std::clamp<int>(row.forwardCount, 0, count);
  bool forwardReads = true;
  if (count >= 2) {
    const IntgOcrChar& first = ctx.chars[static_cast<size_t>(row.firstChar)];
    int next = 1;
    // A blank is stored without corners, so the character behind it gives the direction instead.
    if ((ctx.chars[static_cast<size_t>(row.firstChar + next)].flags & kIntgOcrCharBlank) != 0 && count > 2) next = 2;
    const IntgOcrChar& second = ctx.chars[static_cast<size_t>(row.firstChar + next)];
    const bool upright = ctx.book.orientation != kIntgOcrTurned;
    const Point uFull = upright ? first.corners[0] - first.corners[1] : first.corners[1] - first.corners[0];
    const Point vFull = second.corners[0] - first.corners[0];
    const Point u{uFull.x >> 6, uFull.y >> 6};
    const Point v{vFull.x >> 6, vFull.y >> 6};
    // Only the sign counts, which is why the low bits could go. With u = (0, -5) and v = (3, 0)
    // the value is -15 and the walk ran in reading direction; a turned text flips u to (0, 5),
    // giving 15 and the reverse order.
    forwardReads = int64_t{u.y} * v.x - int64_t{u.x} * v.y < 0;
  }
  std::array<int16_t, kIntgOcrMaxRowChars> order{};
  int at = 0;
  const auto put = [&](int k) { order[static_cast<size_t>(at++)] = static_cast<int16_t>(row.firstChar + k); };
  if (forwardReads) {
    for (int k = count - 1; k >= forward; --k) put(k);
    for (int k = 0; k < forward; ++k) put(k);
  } else {
    for (int k = forward - 1; k >= 0; --k) put(k);
    for (int k = forward; k < count; ++k) put(k);
  }
  if (ctx.Mirrored()) std::reverse(order.begin(), order.begin() + count);
  row.readingOrder = order;
}

namespace {

// The font slot with the least sum of best distances over the candidate's characters; -1 for none.
int ChooseFont(const IntgOcrContext& ctx) {
  // The sums run over the same characters for each slot, so they compare without scaling; on a tie
  // the earlier slot stays.
  int chosen = -1;
  int64_t least = 0;
  const auto& fonts = ctx.templates->fonts;
  for (size_t s = 0; s < fonts.size(); ++s) {
    if (fonts[s].status == IntgOcrSlotStatus::Dropped) continue;
    int64_t sum = 0;
    for (const IntgOcrRow& row : ctx.book.rows) {
      for (int k = 0; k < row.count; ++k) {
        const int index = row.firstChar + k;
        if ((ctx.chars[static_cast<size_t>(index)].flags & kIntgOcrCharBlank) != 0) continue;
        if (static_cast<size_t>(index) < fonts[s].recognition.size()) {
          sum += fonts[s].recognition[static_cast<size_t>(index)].distance[0];
        }
      }
    }
    if (chosen < 0 || sum < least) {
      chosen = static_cast<int>(s);
      least = sum;
    }
  }
  return chosen;
}

// The rows of the block from slot 17 outwards, first row first; false when their number is not the format's.
bool CollectRows(IntgOcrContext& ctx, const IntgOcrFormat& format, uint8_t mode) {
  IntgOcrBookkeeping& book = ctx.book;
  // With rows in slots 16, 17 and 18, upright text is collected as 16, 17, 18, and any other mode
  // as 18, 17, 16.
  const int backward = mode == kIntgOcrUpright ? -1 : 1;
  int first = kIntgOcrSeedRowSlot;
  while (first + backward >= 0 && first + backward < kIntgOcrRowSlots && ctx.Row(first + backward).count > 0) {
    first += backward;
  }
  book.blockRowCount = 0;
  for (int slot = first; slot >= 0 && slot < kIntgOcrRowSlots && ctx.Row(slot).count > 0; slot -= backward) {
    if (book.blockRowCount >= kIntgOcrMaxRows) return false;
    book.blockRows[static_cast<size_t>(book.blockRowCount++)] = static_cast<int16_t>(slot);
  }
  return book.blockRowCount == format.rowCount;
}

// Every character of the block's first row has a twin, so the glyphs cannot tell which way up the row is.
bool FirstRowSymmetric(IntgOcrContext& ctx) {
  // Needs the chosen font and blockRows[0], so it may run only after CollectRows. Spaces say
  // nothing about orientation and are passed over.
  const IntgOcrFontSlot& slot = ctx.ChosenFont();
  const IntgOcrRow& row = ctx.Row(ctx.book.blockRows[0]);
  for (int k = 0; k < row.count; ++k) {
    const uint8_t character = IntgOcrBestChar(ctx, slot, row.firstChar + k);
    if (character != ' ' && IntgOcrTwin(slot.fontIndex, character) == 0) return false;
  }
  return true;
}

// Counts in characters how far each row starts from the start of the seed row. It goes outwards
// from the seed, because each row builds on its neighbour's value, and needs both rows in reading
// order.
void MeasureIndentation(IntgOcrContext& ctx) {
  ctx.Row(kIntgOcrSeedRowSlot).indentation = 0;
  for (const int towards : {-1, 1}) {
    for (int slot = kIntgOcrSeedRowSlot + towards; slot >= 0 && slot < kIntgOcrRowSlots; slot += towards) {
      IntgOcrRow& row = ctx.Row(slot);
      if (row.count == 0) break;
      const IntgOcrRow& neighbour = ctx.Row(slot - towards);
      const int stepping = ReadingPosition(neighbour, row.steppingChar);
      const int found = ReadingPosition(row, row.firstChar);
      // The row's first stored character was found beside the neighbour's stepping character, so
      // they share a column. At positions 2 and 5, with the neighbour at 0, the row is indented by
      // 5 - 2 = 3.
      row.indentation = static_cast<int16_t>(neighbour.indentation + stepping - found);
    }
  }
}

}  // namespace

// Returns the parser's answer, or 0 when the rows do not make up this format. The steps build on
// each other: font, rows, orientation, reading order, indentation.
int IntgOcrCompleteFormat(IntgOcrContext& ctx, int formatIndex) {
  IntgOcrBookkeeping& book = ctx.book;
  IntgOcrTemplateSet& set = *ctx.templates;
  const IntgOcrFormat& format = set.formats[static_cast<size_t>(formatIndex)];
  const int fontSlot = ChooseFont(ctx);
  if (fontSlot < 0) return 0;
  IntgOcrFontSlot& slot = set.fonts[static_cast<size_t>(fontSlot)];
  // Tested against the format's own fonts, not the wider set of FormatFonts: an OCR-A format whose
  // characters fit OCR-B best is refused here.
  if ((slot.fontBit & format.fontFlags) == 0) return 0;
  book.chosenFont = fontSlot;
  book.chosenFormat = formatIndex;
  const uint8_t mode = slot.orientationMode;
  if (!CollectRows(ctx, format, mode)) return 0;
  book.orientation = mode == kIntgOcrTurned ? kIntgOcrTurned : kIntgOcrUpright;
  if (!set.micrPass && mode == kIntgOcrEitherWay && IntgOcrResolveDirection(ctx) != 0) return 0;
  // In a MICR pass the mode is normally believed; the requested direction is needed only when the
  // glyphs of the first row read both ways up.
  if (set.micrPass && FirstRowSymmetric(ctx) && IntgOcrResolveDirection(ctx) != 0) return 0;
  for (int r = 0; r < book.blockRowCount; ++r) {
    // IntgOcrRecordRow accepts lengths in any order, so a format of 20 then 30 may have been
    // filled by 30 then 20; that is caught here.
    if (ctx.Row(book.blockRows[static_cast<size_t>(r)]).count != format.rowLengths[static_cast<size_t>(r)]) return 0;
  }
  if (IntgOcrApplyOrientation(ctx) != 0) return 0;
  for (int r = 0; r < book.blockRowCount; ++r) IntgOcrOrderRow(ctx, book.blockRows[static_cast<size_t>(r)]);
  MeasureIndentation(ctx);
  if (format.rowCount == 1) book.currentSlot = book.blockRows[0];
  return IntgOcrRunParser(ctx, format.parser);
}

// Returns 1 when reading can stop: either a one-row format was completed, which also marks the
// seeds finished, or none was but only one-row formats remain. With 0 the caller still has rows to
// look for.
int IntgOcrTrySingleRowFormats(IntgOcrContext& ctx) {
  if ((ctx.options & kIntgOcrOneRowAtOnce) == 0) return 0;
  IntgOcrTemplateSet& set = *ctx.templates;
  for (size_t f = 0; f < set.formats.size(); ++f) {
    const IntgOcrFormat& format = set.formats[f];
    if (!format.possible || format.rowCount != 1) continue;
    if (IntgOcrCompleteFormat(ctx, static_cast<int>(f)) != 0) {
      ctx.seeds.probe = kIntgOcrSeedFinished;
      return 1;
    }
  }
  IntgOcrUpdateRowLimits(ctx);
  return ctx.book.maxRows == 1 ? 1 : 0;
}

int IntgOcrRunParser(IntgOcrContext& ctx, IntgOcrParser parser) {
  switch (parser) {
    case IntgOcrParser::UserFormat:
      return IntgOcrParseUserFormat(ctx);
    case IntgOcrParser::Mrz:
      return IntgOcrParseMrz(ctx);
    case IntgOcrParser::IsbnOrPrice:
      return IntgOcrParseIsbnOrPrice(ctx);
    case IntgOcrParser::Micr:
      return IntgOcrParseMicr(ctx);
  }
  return 0;
}

}  // namespace kestro
