/*
 * Joins several decoded symbols into one message, or filters reads, as the setup store of group
 * 'Y' directs. QvoMultiImageStart opens an image and, where masking is allowed, copies its pixels.
 * QvoMultiCollect then locates the engine's current result, offers it to the slots, and holds it
 * as a part, drops it, passes it on or replaces it with the joined message, before greying a
 * symbol still located out of the copy. QvoMultiImageEnd reports parts gained by an image that
 * delivered nothing. The shared state is the engine's QvoMultiState, whose areas hold the part
 * bytes while its slots record which stretch is whose.
 */
#include "decoders/qvo/result/multi_code.h"

#include <algorithm>
#include <cstring>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/geometry/bar_corners.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/protocol/editing.h"
#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/result/linear_links.h"
#include "decoders/qvo/result/record.h"
#include "decoders/qvo/result/reread.h"
#include "decoders/qvo/result/result_context.h"
#include "decoders/qvo/result/symbology_ids.h"

namespace kestro::qvo {

namespace {

namespace at = multi_code_store;

// The mode byte is cast unchecked and compared with Off and Filter alone, so a stored value above
// 2 behaves like Collect.
enum class MultiMode : uint8_t { Off = 0, Collect = 1, Filter = 2 };

constexpr uint8_t kMaskGrey = 127;
// With the mark that the record's trailer puts in front, a joined message identifies itself as
// "]X0", whatever symbologies its parts had.
constexpr uint8_t kMessageAim = 'X';
constexpr uint8_t kMessageModifier = '0';
constexpr uint16_t kProgressEvent = 0x20C0;
constexpr uint32_t kLocatorGroup = 'w';
constexpr uint32_t kDecodeCoreRegions = 4;  // byte of group '{'

// The readers built on this test the store's size at each access and give zero or an empty span
// beyond its end. An empty store therefore means mode Off, and slots with no symbology, length or
// pattern of their own.
std::span<const uint8_t> Store(const QvoEngine& engine) { return SetupStore(engine.protocol, at::kGroup); }
uint8_t Byte(const QvoEngine& engine, uint32_t offset) {
  const auto store = Store(engine);
  return offset < store.size() ? store[offset] : 0;
}
uint16_t Word(const QvoEngine& engine, uint32_t offset) {
  const auto store = Store(engine);
  return offset + 2 <= store.size() ? LoadLe16(store, offset) : 0;
}
MultiMode Mode(const QvoEngine& engine) { return MultiMode(Byte(engine, at::kMode)); }
// A stored count outside the range is pulled into it: 0 or 1 gives 2 slots, 200 gives 8. Loops
// bounded by it can thus index the slot array freely.
int SlotCount(const QvoEngine& engine) { return std::clamp<int>(Byte(engine, at::kSlotCount), 2, kQvoMultiSlots); }
uint16_t SlotSymbology(const QvoEngine& engine, int k) { return Word(engine, at::kSlotSymbologies + 2 * k); }
uint16_t SlotLength(const QvoEngine& engine, int k) { return Word(engine, at::kSlotLengths + 2 * k); }
std::span<const uint8_t> Field(const QvoEngine& engine, uint32_t offset, uint32_t size) {
  const auto store = Store(engine);
  return offset + size <= store.size() ? store.subspan(offset, size) : std::span<const uint8_t>{};
}

// A packed string of the store as bytes.
template <size_t N>
struct ShortText {
  std::array<uint8_t, N> bytes{};
  uint16_t length = 0;
  std::span<const uint8_t> View() const { return {bytes.data(), length}; }
};
// The cast away from const serves the packed string's constructor, which takes a mutable span; the
// text is only copied out here. A field that does not lie wholly inside the store gives an empty
// text.
ShortText<8> StoreText(const QvoEngine& engine, uint32_t offset) {
  ShortText<8> text;
  const auto field = Field(engine, offset, at::kShortStringSize);
  if (field.empty()) return text;
  QvoPackedString packed(std::span<uint8_t>(const_cast<uint8_t*>(field.data()), field.size()));
  text.length = packed.CopyTo(text.bytes);
  return text;
}

// Locating aids that must see the caller's image unmasked.
bool MaskingAllowed(const QvoEngine& engine) {
  return !QvoImageRegionsEnabled(engine) && QvoSettingByte(engine, kLocatorGroup, 0) == 0 &&
         QvoSettingByte(engine, qvo_id::kDecodeCoreGroup, kDecodeCoreRegions) == 0;
}

QvoMultiState& Multi(QvoEngine& engine) { return Results(engine).multi; }

// Dropping the flag has two effects in QvoMultiCollect: the symbol is not masked in the image
// copy, and the call returns false.
void ForgetQuad(QvoMultiState& multi) { multi.quadValid = false; }

// Empties the slots but leaves the bytes, the previous-message fields, the times and the image
// mask as they are. Repeats of the last message can therefore still be recognised after the parts
// are gone.
void ClearParts(QvoMultiState& multi) {
  for (QvoMultiSlot& slot : multi.slots) {
    slot.filled = false;
    slot.length = slot.offset = slot.symbology = 0;
  }
  multi.currentTotal = 0;
}

// Puts back the reread state from before this read, so that a read the collection used up leaves
// no trace there, and drops the half-read rows of both stacked symbologies.
void RestoreReread(QvoEngine& engine, const QvoRereadSnapshot& before) {
  engine.reread.live = before;
  QvoPdf417Reset(engine);
  QvoMicroPdfReset(engine);
}

// The part a result makes: the placement of group 'Y' applied in front of its data, in reading order.
struct Part {
  // A view into the scratch vector passed to MakePart; the next call on the same vector resizes it
  // and ends the view.
  std::span<const uint8_t> bytes;
};
// An inserted identifier lengthens the part, an overwriting one replaces its first bytes. For
// example, data "12345" with one inserted character gives six bytes, while two overwriting ones
// leave the length at five. The text view undoes a reversed reading direction.
Part MakePart(QvoEngine& engine, const QvoSymbolResult& r, std::vector<uint8_t>& scratch) {
  const QvoIdentifierPrefix prefix =
      QvoInsertIdentifier(r, QvoIdentifierMode(Byte(engine, at::kPlacement) & output_control::kPlacementMask));
  const QvoTextView text = QvoTextView::Of(r);
  scratch.resize(size_t(prefix.inserted) + text.size());
  std::copy_n(prefix.bytes.begin(), prefix.inserted, scratch.begin());
  for (uint16_t i = 0; i < text.size(); ++i) scratch[prefix.inserted + i] = text[i];
  std::copy_n(prefix.bytes.begin(), std::min<size_t>(prefix.overwritten, text.size()), scratch.begin());
  return {scratch};
}

bool SameAs(std::span<const uint8_t> area, uint16_t offset, uint16_t length, uint16_t symbology, const Part& part,
            const QvoSymbolResult& r) {
  // The length is compared first, which keeps the byte comparison inside the stored part. Two
  // symbols with equal text but different symbologies count as different.
  return symbology == r.symbology && length == part.bytes.size() &&
         std::equal(part.bytes.begin(), part.bytes.end(), area.begin() + offset);
}

// Joins the parts in slot order into the output buffer, the separator between consecutive slots; false when the
// message does not fit.
bool JoinParts(QvoEngine& engine, int slots, bool skipEmpty) {
  QvoMultiState& multi = Multi(engine);
  const ShortText<8> separator = StoreText(engine, at::kSeparator);
  QvoOutputBuffer& out = engine.output;
  out.Reset();
  // Separators are counted for the full set of slots, so with skipped slots this is an upper
  // bound. Three slots, a two-byte separator and 20 bytes of parts need 2 * 2 + 20 = 24, and the
  // capacity must exceed that, so 25 is the least that will do.
  const uint32_t needed = uint32_t(slots - 1) * separator.length + multi.currentTotal;
  if (!out.data || needed >= out.capacity) return false;
  for (int k = 0; k < slots; ++k) {
    const QvoMultiSlot& slot = multi.slots[k];
    if (skipEmpty && !slot.filled) continue;
    // Parts lie in the area in the order they were read; going through the slot's offset is what
    // puts them into slot order.
    for (uint16_t i = 0; i < slot.length; ++i) out.AppendByte(multi.current[slot.offset + i]);
    if (k + 1 < slots) {
      for (const uint8_t c : separator.View()) out.AppendByte(c);
    }
  }
  return true;
}

// Makes the joined message the engine's result.
void ProduceMessage(QvoEngine& engine, QvoSymbolResult& r, uint8_t symbology, uint32_t extraAt, uint32_t codeAt) {
  QvoMultiState& multi = Multi(engine);
  // The delivered parts become the comparison set for repeats. This has to precede ClearParts,
  // which zeroes the offsets, lengths and symbologies copied here.
  multi.previous = multi.current;
  for (QvoMultiSlot& slot : multi.slots) {
    slot.previousFilled = slot.filled;
    slot.previousSymbology = slot.symbology;
    slot.previousOffset = slot.offset;
    slot.previousLength = slot.length;
  }
  ClearParts(multi);
  ForgetQuad(multi);
  // The joined text already lies in the engine's output buffer, so clearing the result loses
  // nothing. The new result points into that buffer, which must stay unchanged until the result
  // has been consumed.
  r.Clear();
  r.kind = QvoResultKind::Decoded;
  r.data = engine.output.data;
  r.dataLength = uint16_t(engine.output.length);
  r.dataForm = QvoDataForm::Text;
  r.direction = 1;
  r.symbology = symbology;
  const ShortText<8> extra = StoreText(engine, extraAt);
  r.identifierExtra.length = extra.length;
  QvoPackWords(extra.View(), std::span(reinterpret_cast<uint8_t*>(r.identifierExtra.words.data()),
                                       r.identifierExtra.words.size() * 2));
  r.codeIdentifier = Byte(engine, codeAt);
  r.aimCode = kMessageAim;
  r.aimModifier = kMessageModifier;
}

// Starts both holds from the moment of delivery. ReleaseHolds ends them by timeout,
// QvoMultiSlotsReset at once.
void AfterDelivery(QvoEngine& engine) {
  QvoMultiState& multi = Multi(engine);
  multi.deliveryTime = QvoResultNow(engine);
  multi.holdSame = multi.holdDifferent = true;
  QvoRereadReset(engine);
}

// A slot-accepted result: suppressed as a repeat, discarded as a duplicate, or stored.
void CollectAccepted(QvoEngine& engine, QvoSymbolResult& r, uint32_t acceptingSlots) {
  // The part is built with its identifier before comparing, because the stored parts carry theirs
  // as well.
  QvoMultiState& multi = Multi(engine);
  const Part part = MakePart(engine, r, multi.scratch);
  bool inLast = false, collected = false;
  for (int k = 0; k < kQvoMultiSlots; ++k) {
    if (!(acceptingSlots >> k & 1)) continue;
    const QvoMultiSlot& slot = multi.slots[k];
    inLast |= slot.previousFilled &&
              SameAs(multi.previous, slot.previousOffset, slot.previousLength, slot.previousSymbology, part, r);
    collected |= slot.filled && SameAs(multi.current, slot.offset, slot.length, slot.symbology, part, r);
  }
  // Both holds are judged against the last message. A part of it seen again renews the delivery
  // time, so a symbol that stays in view prolongs its own suppression; a foreign symbol does not
  // renew it. Either way the parts gathered so far are given up.
  if ((inLast && multi.holdSame) || (!inLast && multi.holdDifferent)) {
    if (inLast) multi.deliveryTime = QvoResultNow(engine);
    ClearParts(multi);
    ForgetQuad(multi);
    r.kind = QvoResultKind::RepeatSuppressed;
    return;
  }
  // A symbol already held in an accepting slot is not stored twice. Its quad stays valid, so it is
  // still masked and gives way to its neighbours, and the part time is not renewed.
  if (collected) {
    r.kind = QvoResultKind::None;
    return;
  }
  // The lowest empty slot that accepts the read takes it, and parts are not moved later. With
  // slots 1 and 2 accepting and 1 filled, the read goes to 2. An open slot placed before a
  // specific one can thus take the symbol meant for the latter.
  int free = -1;
  for (int k = 0; k < kQvoMultiSlots && free < 0; ++k) {
    if ((acceptingSlots >> k & 1) && !multi.slots[k].filled) free = k;
  }
  r.kind = QvoResultKind::None;  // a held part is not delivered by itself
  // Without a free slot or enough area the whole collection starts over, and this read is lost
  // with it. The limit is 8191 bytes: with 8000 held, a part of 191 fits and one of 192 does not.
  if (free < 0 || multi.currentTotal + part.bytes.size() > kQvoMultiAreaSize - 1) {
    ClearParts(multi);
    ForgetQuad(multi);
    return;
  }
  QvoMultiSlot& slot = multi.slots[free];
  // Appended at the running total, whichever slot it belongs to. If slot 1 is filled first with
  // five bytes, it gets offset 0, and slot 0 follows at offset 5.
  std::copy(part.bytes.begin(), part.bytes.end(), multi.current.begin() + multi.currentTotal);
  slot.filled = true;
  slot.symbology = r.symbology;
  slot.offset = multi.currentTotal;
  slot.length = uint16_t(part.bytes.size());
  multi.currentTotal = uint16_t(multi.currentTotal + part.bytes.size());
  multi.imageMask |= uint8_t(1 << free);
  multi.partTime = QvoResultNow(engine);
}

}  // namespace

bool QvoMultiEnabled(const QvoEngine& engine) { return Mode(engine) != MultiMode::Off; }
uint32_t QvoMultiPassLimit(const QvoEngine& engine) { return uint32_t(SlotCount(engine)); }

// Reads the results pointer directly, since the engine is const here; an engine without results
// holds no parts.
int QvoMultiFilledSlots(const QvoEngine& engine) {
  if (!engine.results) return 0;
  return int(std::ranges::count_if(engine.results->multi.slots, [](const QvoMultiSlot& s) { return s.filled; }));
}

// Forgets the holds along with the parts. The record of the last message stays, but with the holds
// off it suppresses nothing, so the same symbols can be collected again at once.
void QvoMultiSlotsReset(QvoEngine& engine) {
  QvoMultiState& multi = Multi(engine);
  multi.holdSame = multi.holdDifferent = false;
  ClearParts(multi);
}

// Tests a slot's symbology, length and pattern in turn; a zero in the first two, or a zero first
// word in the pattern, leaves that property open. The length is that of the symbol's own data: a
// slot set to 12 takes a 12-character symbol even if the identifier makes the stored part 13.
bool QvoSlotAccepts(const QvoEngine& engine, int k, const QvoSymbolResult& r) {
  if (k < 0 || k >= kQvoMultiSlots) return false;
  const uint16_t symbology = SlotSymbology(engine, k);
  const uint16_t length = SlotLength(engine, k);
  if (symbology != 0 && symbology != r.symbology) return false;
  if (length != 0 && length != r.dataLength) return false;
  const auto pattern = Field(engine, at::kPatterns + at::kPatternSize * k, at::kPatternSize);
  if (pattern.size() < 2 || LoadLe16(pattern, 0) == 0) return true;
  if (r.direction == 1) return EditPatternMatchPacked(pattern, ByteView(r.data, r.data ? r.dataLength : 0));
  // The matcher takes plain bytes in reading order, so data that run backwards are copied out
  // forwards first.
  const QvoTextView text = QvoTextView::Of(r);
  std::vector<uint8_t> forwards(text.size());
  for (uint16_t i = 0; i < text.size(); ++i) forwards[i] = text[i];
  return EditPatternMatchPacked(pattern, forwards);
}

// The pointer leads into the image copy and holds until the next image is assigned to it.
const uint8_t* QvoMultiImagePixels(const QvoEngine& engine) {
  if (!engine.results || QvoSpecialModeGet(engine) != special_mode::kMultiCode) return nullptr;
  return engine.results->multi.imageCopy.empty() ? nullptr : engine.results->multi.imageCopy.data();
}

void QvoMultiImageStart(QvoEngine& engine, bool reset, const uint8_t* pixels, int width, int height) {
  QvoResultContext& results = Results(engine);
  QvoMultiState& multi = results.multi;
  ++results.image;
  // The reset comes before the count below, so a new session starts from zero filled slots and its
  // first part already counts as progress in QvoMultiImageEnd.
  if (reset) QvoMultiSlotsReset(engine);
  if (!QvoMultiEnabled(engine)) return;
  multi.filledAtStart = uint8_t(QvoMultiFilledSlots(engine));
  // A copy is made only from the normal special mode, so the mode must be back at normal before
  // each image that is to be masked.
  if (QvoSpecialModeGet(engine) == special_mode::kNormal && MaskingAllowed(engine) && pixels && width > 0 &&
      height > 0) {
    QvoSpecialModeSet(engine, special_mode::kMultiCode);
    multi.imageCopy.assign(pixels, pixels + size_t(width) * size_t(height));
  }
  multi.imageMask = 0;
}

void QvoMultiImageStart(QvoEngine& engine, const QvoDecodeRequest& request) {
  QvoMultiImageStart(engine, request.newSession != 0, request.pixels, request.width, request.height);
}

// Delivers an incomplete set once no new part has arrived for longer than the timeout; at exactly
// the timeout it still waits. A result of another kind in this pass postpones the delivery. If the
// joined text does not fit, the parts are dropped and the result stays empty.
void QvoMultiFlushTimeout(QvoEngine& engine, QvoSymbolResult& r) {
  QvoMultiState& multi = Multi(engine);
  if (!Byte(engine, at::kDeliverIncomplete) || r.kind != QvoResultKind::None || QvoMultiFilledSlots(engine) == 0)
    return;
  if (QvoResultElapsedSince(engine, multi.partTime) <= Word(engine, at::kTimeout)) return;
  if (!JoinParts(engine, SlotCount(engine), true)) {
    ClearParts(multi);
    return;
  }
  ProduceMessage(engine, r, qvo_id::kIncompleteMulticode, at::kIncompleteExtra, at::kIncompleteIdentifier);
  // As after a complete message: rows of a stacked symbol half read meanwhile do not outlive the delivery.
  QvoPdf417Reset(engine);
  QvoMicroPdfReset(engine);
  AfterDelivery(engine);
}

namespace {

// The holds on delivering again end with the reread timeouts since the last delivery.
void ReleaseHolds(QvoEngine& engine, QvoMultiState& multi) {
  // The two holds end independently. With timeouts of 200 for other symbols and 750 for the same
  // ones, a new symbol is taken 300 after the delivery while a repeat is still suppressed.
  const uint16_t otherTimeout = QvoSettingWord(engine, reread_group::kGroup, reread_group::kOtherTimeout);
  const uint16_t sameTimeout = QvoSettingWord(engine, reread_group::kGroup, reread_group::kSameTimeout);
  const uint32_t sinceDelivery = QvoResultElapsedSince(engine, multi.deliveryTime);
  if (otherTimeout == 0 || sinceDelivery >= otherTimeout) multi.holdDifferent = false;
  if (sinceDelivery >= sameTimeout) multi.holdSame = false;
}

// A read that no slot takes: dropped where a filter names its symbology (or leaves a slot open to any), otherwise it
// ends the collection and passes on, unless a different symbol is still held back.
void Unaccepted(QvoEngine& engine, QvoSymbolResult& r, const QvoRereadSnapshot& before, MultiMode mode) {
  // The loop runs in Filter mode alone. If a slot names Code 128 with length 10, a 12-character
  // Code 128 is dropped and the held parts stay, whereas a symbology that no slot names goes on to
  // the lines below.
  QvoMultiState& multi = Multi(engine);
  bool filtered = false;
  for (int k = 0; k < SlotCount(engine) && mode == MultiMode::Filter; ++k) {
    const uint16_t id = SlotSymbology(engine, k);
    filtered |= id == 0 || id == r.symbology;
  }
  if (filtered) {
    r.kind = QvoResultKind::None;
    RestoreReread(engine, before);
    return;
  }
  ClearParts(multi);
  ForgetQuad(multi);
  // Without the hold the result passes on as an ordinary read, and the reread state keeps what
  // that read left there.
  if (multi.holdDifferent) {
    r.kind = QvoResultKind::RepeatSuppressed;
    RestoreReread(engine, before);
  }
}

// A read that slots take: collected, and once every slot is filled the joined message replaces it.
void Accepted(QvoEngine& engine, QvoSymbolResult& r, const QvoRereadSnapshot& before, uint32_t accepting) {
  const int slots = SlotCount(engine);
  CollectAccepted(engine, r, accepting);
  bool produced = false;
  // A suppressed read has emptied the slots by now, so it cannot complete a message.
  if (QvoMultiFilledSlots(engine) >= slots) {
    if (JoinParts(engine, slots, false)) {
      ProduceMessage(engine, r, qvo_id::kMulticode, at::kCompleteExtra, at::kCompleteIdentifier);
      produced = true;
    } else {
      ClearParts(Multi(engine));
      r.kind = QvoResultKind::Dropped;
    }
  }
  // The restore must come before AfterDelivery: in the other order the old snapshot would be
  // written over the freshly reset reread state.
  RestoreReread(engine, before);
  if (produced) AfterDelivery(engine);
}

}  // namespace

// Returns whether the symbol of this pass still has a valid quad; a delivered, suppressed or
// passed-on read has had its quad forgotten. Decoded data other than text are left alone.
bool QvoMultiCollect(QvoEngine& engine, const QvoDecodeRequest& request, const QvoRereadSnapshot& before) {
  QvoSymbolResult& r = engine.result;
  const MultiMode mode = Mode(engine);
  if (mode == MultiMode::Off) return false;
  if (r.kind == QvoResultKind::Decoded && r.dataForm != QvoDataForm::Text) return false;
  QvoMultiState& multi = Multi(engine);

  const QvoLumaView image{request.pixels, request.width, request.height};
  const bool located = r.kind == QvoResultKind::Decoded || r.kind == QvoResultKind::PartialHeld ||
                       r.kind == QvoResultKind::RepeatSuppressed || r.kind == QvoResultKind::CaptureWithheld;
  // The quad is taken before the slots judge the read, because a joined message clears the result
  // and its geometry. For a result without a location the corners keep their old values and only
  // the flag tells.
  multi.quadValid = located && QvoResultGeometry(engine, multi.quad, image, r);
  ReleaseHolds(engine, multi);

  if (r.kind == QvoResultKind::Decoded && r.dataLength > 0) {
    uint32_t accepting = 0;
    for (int k = 0; k < SlotCount(engine); ++k) {
      if (QvoSlotAccepts(engine, k, r)) accepting |= 1u << k;
    }
    if (accepting == 0) {
      Unaccepted(engine, r, before, mode);
    } else {
      Accepted(engine, r, before, accepting);
    }
  }

  QvoMultiFlushTimeout(engine, r);

  // The size comparison keeps the fill inside the copy if the request's dimensions differ from
  // those of the image it was taken from.
  if (multi.quadValid && MaskingAllowed(engine) && !multi.imageCopy.empty() &&
      multi.imageCopy.size() == size_t(request.width) * request.height) {
    QvoMaskTriangle(multi.quad, multi.imageCopy.data(), request.width, request.height);
  }
  return multi.quadValid;
}

void QvoMultiImageEnd(QvoEngine& engine) {
  if (!QvoMultiEnabled(engine)) return;
  QvoMultiState& multi = Multi(engine);
  QvoSymbolResult& r = engine.result;
  const int filled = QvoMultiFilledSlots(engine);
  // A decoded result takes precedence over the progress report. Two parts held at the start and
  // three now make progress; two and two do not.
  if (r.kind == QvoResultKind::Decoded || filled <= multi.filledAtStart) return;
  r.kind = QvoResultKind::MultiCollected;
  if (!Byte(engine, at::kReportProgress)) return;
  // The count of held parts comes first, then the numbers of the slots filled during this image.
  // Three parts held, of which slots 0 and 2 are new, give the bytes 3, 0, 2.
  std::array<uint8_t, 1 + kQvoMultiSlots> value{};
  size_t n = 0;
  value[n++] = uint8_t(filled);
  for (int k = 0; k < kQvoMultiSlots; ++k) {
    if (multi.imageMask >> k & 1) value[n++] = uint8_t(k);
  }
  QvoEventTagTo(engine.protocol.events, kProgressEvent, std::span<const uint8_t>(value.data(), n));
}

// Tries the located linked region first, then the PDF417 bounds, then the ends of the decoded
// line, and gives false where the chosen source yields nothing. The two middle corners change
// places on the way, while corners 0 and 3 stay at the ends of the mask's diagonal.
bool QvoLinearQuad(QvoEngine& engine, QvoMaskQuad& quad, const QvoSymbolResult& r) {
  const auto corner = [&r](int i) { return QvoPoint{r.geometry.corners[i].x, r.geometry.corners[i].y}; };
  if (engine.linkedRegion.found) {
    const auto& c = engine.linkedRegion.corners;  // A, B, CA, CB
    quad = r.symbology == qvo_id::kPdf417 ? QvoMaskQuad{c[0], c[2], c[1], c[3]}
                                          : QvoMaskQuad{corner(0), corner(2), corner(1), corner(3)};
    return true;
  }
  if (r.symbology == qvo_id::kPdf417) {
    const auto bounds = QvoLinkedPdfBounds(engine);
    if (!bounds) return false;
    quad = {(*bounds)[0], (*bounds)[2], (*bounds)[1], (*bounds)[3]};
    return true;
  }
  const QvoPoint start = QvoToFullCoords(engine.image, engine.elements.decodedStart);
  const QvoPoint end = QvoToFullCoords(engine.image, engine.elements.decodedEnd);
  // Coinciding ends give no direction along which to look for the bars' corners.
  if (start == end) return false;
  const auto corners = QvoSegmentCornersGrey(engine.image, QvoSegment{start.x, start.y, end.x, end.y});
  if (!corners) return false;
  quad = {(*corners)[0], (*corners)[2], (*corners)[1], (*corners)[3]};
  return true;
}

bool QvoResultGeometry(QvoEngine& engine, QvoMaskQuad& quad, const QvoLumaView& image, const QvoSymbolResult& r) {
  const int w = image.width, h = image.height;
  const uint8_t id = r.symbology;
  // For these symbologies no quad is worked out: the caller gets the whole image and false, so
  // QvoMultiCollect masks nothing.
  const bool none = id == qvo_id::kDataBarOmni || id == qvo_id::kDataBarExpanded || qvo_id::IsComposite(id) ||
                    (id >= qvo_id::kPostalFirst && id <= qvo_id::kPostalLast) || id == qvo_id::kTlc39First ||
                    id == qvo_id::kTlc39 || id == qvo_id::kSwedenPost || id == qvo_id::kInfoMail ||
                    id == qvo_id::kIntelligentMail;
  bool found = false;
  if (!none) {
    if (id == qvo_id::kDataMatrix || id == qvo_id::kQrCode || id == qvo_id::kMaxiCode || id == qvo_id::kAztec ||
        id == qvo_id::kHanXin) {
      const auto corner = [&r](int i) { return QvoPoint{r.geometry.corners[i].x, r.geometry.corners[i].y}; };
      quad = {corner(0), corner(2), corner(1), corner(3)};
      found = true;
    } else {
      found = QvoLinearQuad(engine, quad, r);
    }
  }
  if (!found) quad = {QvoPoint{0, 0}, QvoPoint{0, h - 1}, QvoPoint{w - 1, 0}, QvoPoint{w - 1, h - 1}};
  for (QvoPoint& p : quad) {
    // The inner max keeps the upper bound at 0 or above for an empty image; std::clamp requires
    // its bounds to be in order.
    p.x = std::clamp(p.x, 0, std::max(w - 1, 0));
    p.y = std::clamp(p.y, 0, std::max(h - 1, 0));
  }
  return found;
}

namespace {
// Sorts the corners by row and fills row by row between the long edge from top to bottom and the
// two short edges that meet at the middle corner. Rows and columns outside the image are clipped,
// so the corners may lie beyond it.
void FillTriangle(QvoPoint a, QvoPoint b, QvoPoint c, uint8_t* pixels, int width, int height) {
  std::array<QvoPoint, 3> v{a, b, c};
  std::ranges::sort(v, {}, &QvoPoint::y);
  const auto xAt = [](QvoPoint s, QvoPoint e, int y) {
    // A horizontal edge has no height to divide by. Otherwise the column is interpolated: from
    // (10, 0) to (20, 4), row 2 gives 10 + 2 * 10 / 4 = 15. The product is formed in 64 bits so
    // that large coordinates do not overflow.
    if (e.y == s.y) return s.x;
    return int(s.x + int64_t(y - s.y) * (e.x - s.x) / (e.y - s.y));
  };
  const auto fillRow = [&](int y, int x0, int x1) {
    if (y < 0 || y >= height) return;
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    if (x0 <= x1) std::memset(pixels + size_t(width) * y + x0, kMaskGrey, size_t(x1 - x0 + 1));
  };
  const auto [top, middle, bottom] = v;
  for (int y = top.y; y < middle.y; ++y) fillRow(y, xAt(top, bottom, y), xAt(top, middle, y));
  // Starts at the middle row, which the first loop left out, and includes the bottom row, so no
  // row is missed. With a flat base, middle and bottom share a row and this loop draws just that
  // one.
  for (int y = middle.y; y < bottom.y; ++y) fillRow(y, xAt(top, bottom, y), xAt(middle, bottom, y));
}
}  // namespace

void QvoMaskTriangle(const QvoMaskQuad& q, uint8_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  // Both triangles include the shared diagonal; painting it twice with one constant value does no
  // harm.
  FillTriangle(q[0], q[1], q[3], pixels, width, height);
  FillTriangle(q[0], q[2], q[3], pixels, width, height);
}

}  // namespace kestro::qvo
