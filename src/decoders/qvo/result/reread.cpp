/*
 * Decides what becomes of each read: delivered, held until enough identical reads agree, or
 * suppressed as a repeat. QvoRereadCheck and QvoRereadAfterDecode filter a result in a fixed
 * order. Both reach QvoRereadDecide, which reduces the data to hashes, counts identical reads in a
 * row and compares the time since the reference time with a timeout. The counts, hashes, flags and
 * times share one snapshot, `engine.reread.live`, so a rejected read can be undone by putting an
 * earlier copy back. Geometry checks on the scan line and the aim point can discard a read as
 * well, and the short setters at the end adjust the same snapshot.
 */
#include "decoders/qvo/result/reread.h"

#include <algorithm>
#include <cmath>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/linear/core/module_frame.h"
#include "decoders/qvo/linear/core/scheduler.h"
#include "decoders/qvo/linear/search/aimed_scans.h"
#include "decoders/qvo/linear/symbologies/code39_store.h"
#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/result/linear_links.h"
#include "decoders/qvo/result/multi_code.h"
#include "decoders/qvo/result/result_context.h"
#include "decoders/qvo/result/symbology_ids.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/qvo/stacked/structured_append.h"

namespace kestro::qvo {

namespace {

constexpr uint16_t kNoLastHash = 0xFFFE;
constexpr uint16_t kNoCandidateHash = 0xFFFF;
constexpr uint32_t kAllElapsedMs = 60000;           // a reset puts the reference this far back
constexpr uint32_t kCommandSymbolWindowMs = 60000;  // command symbols keep passing this long after one passed
constexpr uint32_t kStatisticsWindowMs = 1000;
// From this data length on, QvoResultHash uses running sums instead of a CRC, except on an imager.
constexpr int kLongDataForRunningSums = 20;
constexpr uint16_t kCounterMask = reread_counter::kIdenticalMask;
constexpr uint16_t kFullCounterMask = uint16_t(reread_counter::kIdenticalMask << reread_counter::kFullShift);
// The plain count stops here; one more step would be masked back to 0 and lose the confirmation.
constexpr uint16_t kCounterLimit = 127;
constexpr uint16_t kCrc16Arc = 0xA001;  // reflected polynomial, initial value 0

// The command-symbol mode of group 't'.
enum class CommandSymbolMode : uint8_t { Always = 0, ForAMinute = 1, Never = 2 };

uint16_t StoreWord(const QvoEngine& engine, uint32_t at) { return QvoSettingWord(engine, reread_group::kGroup, at); }
uint8_t StoreByteOf(const QvoEngine& engine, uint32_t at) { return QvoSettingByte(engine, reread_group::kGroup, at); }
uint16_t SameTimeout(const QvoEngine& engine) { return StoreWord(engine, reread_group::kSameTimeout); }
uint16_t OtherTimeout(const QvoEngine& engine) { return StoreWord(engine, reread_group::kOtherTimeout); }
// A value C above 1 turns on the list of collected symbols, which then holds C - 1 entries.
uint8_t CollectCount(const QvoEngine& engine) { return StoreByteOf(engine, reread_group::kCollectCount); }
bool AimSelection(const QvoEngine& engine) { return StoreByteOf(engine, reread_group::kAimSelection) != 0; }

bool Imager(const QvoEngine& engine) { return engine.api.readerMode == QvoReaderMode::Imager; }

// One 16-bit word packs the two counts and the flags kSeen and kWaiting, so the setters below
// replace their own bits and leave the rest alone.
uint16_t Identical(uint16_t counter) { return counter & kCounterMask; }
uint16_t IdenticalFull(uint16_t counter) { return counter >> reread_counter::kFullShift & kCounterMask; }
void SetIdentical(uint16_t& counter, uint16_t n) { counter = uint16_t((counter & ~kCounterMask) | (n & kCounterMask)); }
void SetIdenticalFull(uint16_t& counter, uint16_t n) {
  counter = uint16_t((counter & ~kFullCounterMask) | (n & kCounterMask) << reread_counter::kFullShift);
}

void MakeKind(QvoSymbolResult& r, QvoResultKind kind) {
  r.kind = kind;
  if (kind == QvoResultKind::RepeatSuppressed) r.dataLength = 1;
}

// The symbol as the repeat test sees it: add-on symbols without their add-on.
struct ComparedSymbol {
  uint8_t id = 0;
  uint16_t length = 0;
  bool trimmed = false;
};
// Maps an add-on symbol to the number and length of its main symbol, so that reads with and
// without the add-on compare equal. The first two-digit add-on number becomes 1 and the next 2; 15
// characters with a two-character add-on count as 13.
ComparedSymbol Compared(const QvoSymbolResult& r) {
  constexpr uint16_t kAddOn2 = 2, kAddOn5 = 5;
  const uint8_t id = r.symbology;
  // The length test keeps the subtraction from wrapping round to a huge 16-bit length; data
  // shorter than the add-on stay untrimmed.
  if (id >= qvo_id::kAddOn2First && id < qvo_id::kAddOn5First && r.dataLength >= kAddOn2) {
    return {uint8_t(id - (qvo_id::kAddOn2First - 1)), uint16_t(r.dataLength - kAddOn2), true};
  }
  if (id >= qvo_id::kAddOn5First && id <= qvo_id::kEanUpcLast && r.dataLength >= kAddOn5) {
    return {uint8_t(id - (qvo_id::kAddOn5First - 1)), uint16_t(r.dataLength - kAddOn5), true};
  }
  return {id, r.dataLength, false};
}

// Symbologies that need two identical reads unless a setting says otherwise: UPC-E and the add-on symbols, the 2 of 5
// codes, Codabar, AMES, MSI, Code 11, Telepen and China Post.
bool NeedsTwoReads(uint8_t id) {
  constexpr auto kTwoReadSymbologies = std::to_array<uint8_t>(
      {qvo_id::kUpcE, qvo_id::kInterleaved2of5, qvo_id::kStraight2of5, qvo_id::kMatrix2of5, qvo_id::kCodabar,
       qvo_id::kAmes, qvo_id::kMsi, qvo_id::kCode11, qvo_id::kTelepen, qvo_id::kChinaPost});
  const bool addOn = id >= qvo_id::kAddOn2First && id <= qvo_id::kEanUpcLast;
  return addOn || std::ranges::find(kTwoReadSymbologies, id) != kTwoReadSymbologies.end();
}

// How many identical reads in a row a new symbol needs.
int RequiredConfirmations(const QvoEngine& engine, const QvoSymbolResult& r) {
  constexpr int kIsbtLeast = 3;
  const uint8_t id = r.symbology;
  if (QvoIsAreaSymbology(id)) return 1;
  if (id == qvo_id::kPdf417 || id == qvo_id::kMicroPdf417) return 1;
  // The larger of the decoder's own count and the setting wins. Zero means that neither asks for a
  // number, and the default of the symbology applies.
  int n = std::max<int>(r.confirmationCount, StoreByteOf(engine, reread_group::kConfirmations));
  if (n == 0) {
    switch (id) {
      case qvo_id::kCode39: {
        // Read without a check character, or with the CPI one, Code 39 needs two reads.
        constexpr uint32_t kNoCheck = 0, kCpiCheck = 3;
        const uint32_t checkMode = QvoStoreField(engine, code39_store::kGroup, code39_store::kCheckMode);
        n = checkMode == kNoCheck || checkMode == kCpiCheck ? 2 : 1;
        break;
      }
      default:
        n = NeedsTwoReads(id) ? 2 : 1;
    }
  }
  // This replaces even a larger configured count, so it has to follow the choice above.
  if (id == qvo_id::kCode39 && r.kindCode == kind_code::kCode39SingleConfirmation) n = 1;
  // A floor, not a fixed count: a setting of 5 stays 5, while 1 becomes 3.
  if (id == qvo_id::kIsbt128 && !(QvoCode128OptionByte(engine) & kQvoIsbtFewerConfirmations))
    n = std::max(n, kIsbtLeast);
  // Added last, on top of every rule above: MSI without a setting needs 2 reads, and 3 with this
  // status. A single-confirmation Code 39 needs 2.
  if (QvoLinearStatusWord(engine) == kQvoStatusOneMoreConfirmation) ++n;
  return n;
}

// Goes together with putting an old snapshot back: rows gathered from a read that is taken back
// must not complete a later symbol.
void ResetPartialRows(QvoEngine& engine) {
  QvoPdf417Reset(engine);
  QvoMicroPdfReset(engine);
}

// The 60-second rule and the modes of command symbols; false withholds the candidate.
bool CommandCandidatePasses(QvoEngine& engine) {
  QvoRereadSnapshot& s = engine.reread.live;
  switch (CommandSymbolMode(QvoCommandSymbolAcceptance(engine.protocol))) {
    case CommandSymbolMode::ForAMinute:
      // The flag stays cleared once the gap has been too long, because this mode does not set it
      // again. A gap of exactly 60000 ms still passes.
      if (QvoResultNow(engine) - s.commandBaseTime > kCommandSymbolWindowMs)
        s.flags &= ~reread_flag::kCommandCandidates;
      break;
    case CommandSymbolMode::Never:
      s.flags &= ~reread_flag::kCommandCandidates;
      break;
    // Any stored value other than 1 and 2 lands here and lets command symbols through.
    default:
      s.flags |= reread_flag::kCommandCandidates;
  }
  if (!(s.flags & reread_flag::kCommandCandidates)) return false;
  // Each symbol that passes restarts the minute: symbols at 0, 50 and 100 seconds all pass, as
  // each gap is 50 seconds.
  s.commandBaseTime = QvoResultNow(engine);
  return true;
}

// The scheduler module that reads each symbology number up to the last linear one, and for a composite also the
// row stage of its component: CC-A and CC-B the MicroPDF417 rows, CC-C the PDF417 rows.
constexpr std::array<uint32_t, qvo_id::kLastLinear + 1> FamilyTable() {
  using namespace linear_bit;
  // Numbers that no call below sets keep the mask 0, which matches no module.
  std::array<uint32_t, qvo_id::kLastLinear + 1> table{};
  const auto set = [&table](uint8_t first, uint8_t last, uint32_t family) {
    // The index is wider than the bounds, so a `last` of 255 would still end the loop.
    for (size_t id = first; id <= last; ++id) table[id] = family;
  };
  set(qvo_id::kEan13, qvo_id::kEanUpcLast, kEanUpc);
  set(qvo_id::kCode39, qvo_id::kCode39, kCode39);
  set(qvo_id::kInterleaved2of5, qvo_id::kInterleaved2of5, kInterleaved25);
  set(qvo_id::kStraight2of5, qvo_id::kStraight2of5, kStraight25);
  set(qvo_id::kMatrix2of5, qvo_id::kMatrix2of5, kMatrix25);
  set(qvo_id::kCodabar, qvo_id::kAmes, kCodabar);
  set(qvo_id::kMsi, qvo_id::kMsi, kMsi);
  set(qvo_id::kPlessey, qvo_id::kPlessey, kPlessey);
  set(qvo_id::kCode128, qvo_id::kCode128, kCode128);
  set(qvo_id::kCode93, qvo_id::kCode93, kCode93);
  set(qvo_id::kCode11, qvo_id::kCode11, kCode11);
  set(qvo_id::kTelepen, qvo_id::kTelepen, kTelepen);
  set(qvo_id::kCode39Cpi, qvo_id::kCode39Cpi, kCode39);
  set(qvo_id::kPdf417, qvo_id::kPdf417, kPdf417Rows);
  set(qvo_id::kGs1128, qvo_id::kIsbt128, kCode128);
  set(qvo_id::kMicroPdf417, qvo_id::kMicroPdf417, kMicroPdfRows);
  set(qvo_id::kDataBarOmni, qvo_id::kDataBarOmni, kDataBarOmni);
  set(qvo_id::kDataBarLimited, qvo_id::kDataBarLimited, kDataBarLimited);
  set(qvo_id::kDataBarExpanded, qvo_id::kDataBarExpanded, kDataBarExpanded);
  // CC-A and CC-B each number their linear parts alike: the three DataBar symbols, GS1-128, then four EAN/UPC ones.
  for (const uint8_t first : {qvo_id::kCompositeAFirst, qvo_id::kCompositeBFirst}) {
    const uint8_t ean13 = uint8_t(first + 4);
    set(first, first, kDataBarOmni | kMicroPdfRows);
    set(first + 1, first + 1, kDataBarLimited | kMicroPdfRows);
    set(first + 2, first + 2, kDataBarExpanded | kMicroPdfRows);
    set(first + 3, first + 3, kCode128 | kMicroPdfRows);
    set(ean13, ean13 + 3, kEanUpc | kMicroPdfRows);
  }
  set(qvo_id::kCompositeC, qvo_id::kCompositeC, kCode128 | kPdf417Rows);
  set(qvo_id::kIsbn, qvo_id::kIsbn, kEanUpc);
  set(qvo_id::kTlc39, qvo_id::kTlc39, kCode39 | kMicroPdfRows);
  set(qvo_id::kTrioptic, qvo_id::kTrioptic, kCode39);
  set(qvo_id::kIsmn, qvo_id::kIsmn, kEanUpc);
  return table;
}

}  // namespace

// Gives 0 for a number beyond the table or without an entry; the family block in QvoRereadCheck
// then lets the symbol through.
uint32_t QvoFamilyMask(uint32_t id) {
  // Built at compile time, so an entry set outside the array stops the build instead of writing
  // past its end.
  static constexpr auto kTable = FamilyTable();
  return id < kTable.size() ? kTable[id] : 0;
}

// Two 16-bit hashes of the first `n` characters, used for equality tests alone. `n` is cut to the
// text size, and no text gives the default hashes. A caller passes the trimmed length to leave an
// add-on out.
QvoResultHashes QvoResultHash(const QvoEngine& engine, uint16_t n, const QvoSymbolResult& result) {
  const QvoTextView text = QvoTextView::Of(result);
  n = std::min(n, text.size());
  if (n == 0) return {};
  uint16_t s = text[0];
  QvoResultHashes hashes{s, s};
  // The method follows the whole data length, not `n`. A 13-character symbol has length 18 with a
  // five-character add-on, still below 20, so its trimmed hash matches that of the plain symbol.
  if (result.dataLength >= kLongDataForRunningSums && !Imager(engine)) {
    for (uint16_t i = 1; i < n; ++i) {
      // Three nested sums modulo 65536 make the hashes depend on the order of the characters. For
      // the leading values 1, 2, 3 the pair h1, h2 goes 1, 1 then 4, 5 then 10, 15.
      s = uint16_t(s + text[i]);
      hashes.h1 = uint16_t(hashes.h1 + s);
      hashes.h2 = uint16_t(hashes.h2 + hashes.h1);
    }
    return hashes;
  }
  uint16_t crc = 0;
  for (uint16_t i = 0; i < n; ++i) {
    s = uint16_t(s + text[i]);
    hashes.h1 = uint16_t(hashes.h1 + s);
    crc ^= text[i];
    // Works from the lowest bit up, as the reflected polynomial requires: the bit shifted out
    // decides whether the polynomial is applied.
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? uint16_t(crc >> 1 ^ kCrc16Arc) : uint16_t(crc >> 1);
  }
  hashes.h2 = crc;
  return hashes;
}

// True when the symbol is already among the collected ones. The result is then emptied, and the
// callers turn its kind into RepeatSuppressed. A new symbol is entered and stays Decoded.
bool QvoRereadRepeatList(QvoEngine& engine, QvoSymbolResult& result) {
  if (result.kind != QvoResultKind::Decoded) return false;
  QvoRereadState& state = engine.reread;
  const QvoResultHashes h = QvoResultHash(engine, result.dataLength, result);
  const uint16_t count = std::min<uint16_t>(state.collectedCount, uint16_t(state.collected.size()));
  for (uint16_t i = 0; i < count; ++i) {
    const QvoRereadEntry& e = state.collected[i];
    if (e.hash1 == h.h1 && e.hash2 == h.h2 && e.symbology == result.symbology) {
      result.kind = QvoResultKind::None;
      result.dataLength = 0;
      return true;
    }
  }
  const uint16_t keep = uint16_t(std::max(1, CollectCount(engine) - 1));  // the last C - 1 entries
  const QvoRereadEntry entry{h.h1, h.h2, result.symbology};
  // With C = 3 two entries are kept. The first two different symbols are appended and ask for
  // reading to go on; a third leaves `continuation` as it is and pushes out the oldest, so A, B
  // becomes B, C.
  if (count < keep) {
    state.collected[count] = entry;
    state.collectedCount = uint16_t(count + 1);
    result.continuation = 1;  // keep reading
  } else {
    std::shift_left(state.collected.begin(), state.collected.begin() + keep, 1);
    state.collected[keep - 1] = entry;
    state.collectedCount = keep;
  }
  return false;
}

namespace {

// Counts the reads of the current candidate: one like it adds to its count, any other becomes the candidate. A read
// trimmed of its add-on also counts the reads that agree with the add-on (the full count).
void CountCandidate(QvoRereadSnapshot& s, const ComparedSymbol& symbol, const QvoResultHashes& h, uint16_t fullSum,
                    uint16_t fullLength) {
  const bool sameCandidate = h.h1 == s.candidateHash1 && h.h2 == s.candidateHash2 &&
                             symbol.id == s.candidateSymbology && symbol.length == s.candidateLength;
  // One differing read starts the count over, which is what makes the confirmations consecutive.
  if (!sameCandidate) {
    s.candidateHash1 = h.h1;
    s.candidateHash2 = h.h2;
    s.candidateSymbology = symbol.id;
    s.candidateLength = symbol.length;
    s.candidateFullLength = fullLength;
    s.candidateFullHash = fullSum;
    SetIdentical(s.counter, 1);
    SetIdenticalFull(s.counter, 1);
    return;
  }
  if (symbol.trimmed) {
    // The full count survives a read that missed the add-on. With add-on, without, with the same
    // add-on: the plain count stays at 1 because the length changes each time, but the full count
    // reaches 2 and can confirm.
    if (fullSum == s.candidateFullHash) {
      SetIdenticalFull(s.counter, uint16_t((IdenticalFull(s.counter) + 1) % 128));
    } else {
      s.candidateFullHash = fullSum;
      SetIdenticalFull(s.counter, 1);
      // Zero, because the length step below still runs for this read and brings the count to 1.
      SetIdentical(s.counter, 0);
    }
  }
  if (fullLength == s.candidateFullLength) {
    SetIdentical(s.counter, std::min<uint16_t>(uint16_t(Identical(s.counter) + 1), kCounterLimit));
  } else {
    s.candidateFullLength = fullLength;
    SetIdentical(s.counter, 1);
  }
}

// Whether a read is confirmed: read often enough, once the timeout since the last delivered read has passed (that of
// the same symbol for a repeat, the other one otherwise), unless reading is continuous or untimed. A confirmed read
// becomes the last one.
bool Confirmed(QvoEngine& engine, bool timingOn, const QvoSymbolResult& result, const ComparedSymbol& symbol) {
  QvoRereadSnapshot& s = engine.reread.live;
  // Hashes the main symbol alone, so a repeat is recognised whether or not its add-on was read.
  const QvoResultHashes h = QvoResultHash(engine, symbol.length, result);
  uint16_t fullSum = 0;
  if (symbol.trimmed) {
    const QvoResultHashes full = QvoResultHash(engine, result.dataLength, result);
    fullSum = uint16_t(full.h1 + full.h2);
  }
  // Has to come before the timeout test, which may clear the counts again, and before the
  // comparison with the required number.
  CountCandidate(s, symbol, h, fullSum, result.dataLength);

  const int required = RequiredConfirmations(engine, result);
  const bool repeat =
      h.h1 == s.lastHash1 && h.h2 == s.lastHash2 && symbol.id == s.lastSymbology && symbol.length == s.lastLength;
  // Taken once, before the reference time can move; the decision below relies on the old
  // reference.
  const uint32_t elapsed = QvoResultElapsedSince(engine, s.referenceTime);
  const uint16_t timeout = repeat ? SameTimeout(engine) : OtherTimeout(engine);
  if (repeat && timingOn && elapsed < timeout) {
    // A repeat keeps the window open.
    s.referenceTime = QvoResultNow(engine);
    // Clearing the counts also holds back a repeat in continuous reading, since at least one read
    // is required. With a timeout of 500 ms and a read every 100 ms, the symbol stays suppressed
    // until it has been away for 500 ms.
    SetIdentical(s.counter, 0);
    SetIdenticalFull(s.counter, 0);
  }
  s.currentTimeout = timeout;
  const bool considered = (s.flags & reread_flag::kContinuous) || !timingOn || elapsed >= timeout;
  const bool confirmed = Identical(s.counter) >= required || IdenticalFull(s.counter) >= required;
  if (!(considered && confirmed)) {
    // Tells QvoRereadCheck that the read merely lacks confirmations and should vanish as None.
    // Inside the timeout the flag stays clear and the read is reported as RepeatSuppressed.
    if (considered) s.counter |= reread_counter::kWaiting;
    return false;
  }
  s.lastHash1 = h.h1;
  s.lastHash2 = h.h2;
  s.lastSymbology = symbol.id;
  s.lastLength = symbol.length;
  // The next delivery has to collect its confirmations afresh.
  SetIdentical(s.counter, 0);
  SetIdenticalFull(s.counter, 0);
  if (timingOn) s.referenceTime = QvoResultNow(engine);
  return true;
}

}  // namespace

bool QvoRereadDecide(QvoEngine& engine, bool timingOn, QvoSymbolResult& result) {
  QvoRereadSnapshot& s = engine.reread.live;
  // Cleared before any return, so that the flag a caller sees afterwards belongs to this read.
  s.counter &= uint16_t(~reread_counter::kWaiting);
  if (result.symbology == 0) return false;
  const ComparedSymbol symbol = Compared(result);
  const bool imager = Imager(engine);

  const bool stacked = symbol.id == qvo_id::kCodablockA || symbol.id == qvo_id::kCodablockF ||
                       symbol.id == qvo_id::kCodablock256 || symbol.id == qvo_id::kPdf417 ||
                       symbol.id == qvo_id::kMicroPdf417;
  // Outside imager mode stacked symbols skip confirmation and timeout. They still become the last
  // symbology and move the reference time, so a linear read that follows is no repeat and waits
  // for the other timeout.
  if (stacked && !imager) {
    s.lastSymbology = symbol.id;
    s.referenceTime = QvoResultNow(engine);
  } else if (!Confirmed(engine, timingOn, result, symbol)) {
    return false;
  }
  if (CollectCount(engine) > 1 && !imager) return !QvoRereadRepeatList(engine, result);
  return true;
}

void QvoRereadAfterDecode(QvoEngine& engine, uint32_t passWord, const QvoRereadSnapshot& before, QvoPoint aim,
                          int tolerance) {
  QvoSymbolResult& r = engine.result;
  QvoRereadSnapshot& s = engine.reread.live;
  if (r.kind == QvoResultKind::None) return;
  // A read that misses the aim point must leave no trace: counts, last symbol and times go back to
  // `before`, and the partial rows are dropped.
  if (r.kind == QvoResultKind::Decoded && !QvoAimPointCheck(engine, aim, tolerance, r)) {
    s = before;
    ResetPartialRows(engine);
    r.kind = QvoResultKind::None;
    return;
  }
  if (QvoIsAreaSymbology(r.symbology)) {
    // While parts of a structured append are pending no timeout applies, so that its symbols can
    // follow each other directly.
    const bool timingOn = !QvoStructuredAppendPending(engine, r);
    if (r.kind == QvoResultKind::Decoded || r.kind == QvoResultKind::CaptureRegion) s.counter |= reread_counter::kSeen;
    if (r.kind == QvoResultKind::Decoded && !QvoRereadDecide(engine, timingOn, r)) {
      MakeKind(r, QvoResultKind::RepeatSuppressed);
    }
  } else if (passWord == 0 && qvo_id::IsComposite(r.symbology)) {
    // A composite skips the confirmation count; its timeout depends on whether the last two joined
    // reads were alike.
    s.currentTimeout = s.joined.SameTwice() ? SameTimeout(engine) : OtherTimeout(engine);
    if (QvoResultElapsedSince(engine, s.referenceTime) < s.currentTimeout) MakeKind(r, QvoResultKind::RepeatSuppressed);
    // Restarted even for a suppressed composite, so one that stays in view remains suppressed.
    s.referenceTime = QvoResultNow(engine);
  }
  if (r.kind == QvoResultKind::Decoded && CollectCount(engine) > 1 && QvoRereadRepeatList(engine, r)) {
    MakeKind(r, QvoResultKind::RepeatSuppressed);
  }
  // Without room in the output the read is taken back; otherwise the symbol would count as
  // delivered and its next read as a repeat.
  if (r.kind == QvoResultKind::Decoded && engine.output.Full()) {
    s = before;
    ResetPartialRows(engine);
    r.kind = QvoResultKind::Dropped;
  }
}

void QvoRereadCheck(QvoEngine& engine, bool timingOn, QvoSymbolResult& r) {
  QvoRereadState& state = engine.reread;
  QvoRereadSnapshot& s = state.live;
  // Comes first, so that a symbol off the line's centre neither sets kSeen nor enters the counts
  // and timers below.
  if (r.kind == QvoResultKind::Decoded && !QvoLineCentreCheck(engine, r)) r.kind = QvoResultKind::None;
  if (r.kind == QvoResultKind::Decoded || r.kind == QvoResultKind::CaptureRegion) s.counter |= reread_counter::kSeen;

  // In statistics mode decoded reads are counted in windows of one second and then suppressed.
  // Command symbols are exempt and can still pass.
  if (s.statisticsMode && r.dataForm != QvoDataForm::Command) {
    if (QvoResultElapsedSince(engine, state.statisticsWindowStart) >= kStatisticsWindowMs) {
      state.readsSeen = state.resultsCounted = 0;
      state.statisticsWindowStart = QvoResultNow(engine);
    }
    ++state.readsSeen;
    if (r.kind == QvoResultKind::Decoded) {
      ++state.resultsCounted;
      r.kind = QvoResultKind::RepeatSuppressed;
    }
  }

  if (s.familyMask != 0) {
    // Without timing the window is 0, no elapsed time is below it, and the block ends at once.
    const uint32_t window = timingOn ? SameTimeout(engine) : 0;
    if (QvoResultElapsedSince(engine, s.familyBlockTime) < window) {
      const uint32_t id = r.familyLookupId ? r.familyLookupId : r.symbology;
      if (r.kind == QvoResultKind::Decoded && (QvoFamilyMask(id) & s.familyMask)) {
        // Each blocked read restarts the window, so the family stays blocked until none of its
        // symbols has been decoded for the whole timeout.
        s.familyBlockTime = QvoResultNow(engine);
        MakeKind(r, QvoResultKind::RepeatSuppressed);
        QvoHoldPartialRead(engine, 0, 0, 0, nullptr, 0);
      }
    } else {
      s.familyMask = 0;
    }
  }

  if (r.kind == QvoResultKind::Decoded && r.symbology != 0) {
    QvoHoldPartialRead(engine, 0, 0, 0, nullptr, 0);
    if (!QvoRereadDecide(engine, timingOn, r)) {
      if (s.counter & reread_counter::kWaiting) {
        r.kind = QvoResultKind::None;
      } else {
        MakeKind(r, QvoResultKind::RepeatSuppressed);
      }
    }
  }

  // Last on purpose: the test restarts the minute for command symbols, and an unconfirmed or
  // repeated read must not extend it.
  if (r.kind == QvoResultKind::Decoded && r.dataForm == QvoDataForm::Command && !CommandCandidatePasses(engine)) {
    r.kind = QvoResultKind::None;
  }
}

bool QvoLineCentreCheck(const QvoEngine& engine, const QvoSymbolResult& r) {
  if (!AimSelection(engine) || Imager(engine)) return true;
  const QvoScanLine& line = engine.scanLine;
  int64_t width = 0;
  for (uint16_t i = 0; line.widths && i < line.count; ++i) width += line.widths[i];
  const int64_t p = StoreByteOf(engine, reread_group::kTolerancePercent);
  const int64_t a = r.geometry.corners[0].x, b = r.geometry.corners[1].x;
  // The symbol has to reach into a band round the middle of the line. For a width of 1000 and p =
  // 20 its far end must lie at 400 or beyond and its near end at 600 or before; p = 0 asks it to
  // cover 500 itself.
  return std::max(a, b) >= (100 - p) * width / 200 && std::min(a, b) <= (100 + p) * width / 200;
}

namespace {
// The corners of a result round its quadrilateral: the order in which the two diagonals cross.
std::array<QvoPoint, 4> RoundTheQuad(const std::array<QvoPoint, 4>& c) {
  const auto crosses = [](QvoPoint a, QvoPoint b, QvoPoint p, QvoPoint q) {
    const auto side = [](QvoPoint o, QvoPoint d, QvoPoint x) { return Cross(d - o, x - o); };
    const int64_t s1 = side(a, b, p), s2 = side(a, b, q), s3 = side(p, q, a), s4 = side(p, q, b);
    // Each segment's ends must lie on different sides of the other segment.
    return (s1 > 0) != (s2 > 0) && (s3 > 0) != (s4 > 0);
  };
  // Diagonals 0-3 and 1-2 (the order of the result corners), else 0-2 and 1-3.
  if (crosses(c[0], c[3], c[1], c[2])) return {c[0], c[1], c[3], c[2]};
  if (crosses(c[0], c[2], c[1], c[3])) return c;
  // With both other pairings ruled out, 0-1 and 2-3 are taken as the diagonals.
  return {c[0], c[2], c[1], c[3]};
}
}  // namespace

bool QvoAimPointCheck(QvoEngine& engine, QvoPoint aim, int margin, const QvoSymbolResult& r) {
  constexpr uint32_t kDecodeCoreWhere = 0;  // 0: only the aim line runs
  if (!AimSelection(engine)) return true;
  // This span test comes before the exemptions below, so the symbologies listed there have to pass
  // it too.
  if (QvoSettingByte(engine, qvo_id::kDecodeCoreGroup, kDecodeCoreWhere) == 0 &&
      !QvoPointWithinSpan(engine, engine.elements.decodedStart, engine.elements.decodedEnd, aim)) {
    return false;
  }
  const uint8_t id = r.symbology;
  if (id == qvo_id::kTlc39First || id == qvo_id::kTlc39 || id == qvo_id::kDataBarOmni ||
      id == qvo_id::kDataBarExpanded || qvo_id::IsComposite(id)) {
    return true;
  }
  std::array<QvoPoint, 4> corners{};
  if (QvoIsAreaSymbology(id)) {
    for (int i = 0; i < 4; ++i) corners[i] = {r.geometry.corners[i].x, r.geometry.corners[i].y};
  } else {
    QvoMaskQuad quad{};
    // Without a quadrilateral the aim point cannot be confirmed, and the read is refused.
    if (!QvoLinearQuad(engine, quad, r)) return false;
    // The mask order splits along 0-3; give the corners in the result's order.
    corners = {quad[0], quad[2], quad[1], quad[3]};
  }
  return QvoPointInGrownQuad(RoundTheQuad(corners), margin, aim);
}

// Expects the corners in order round the quadrilateral. Each corner moves outward by `margin`
// along both of its edges: with margin 10 the square from 0 to 100 becomes one from -10 to 110.
bool QvoPointInGrownQuad(const std::array<QvoPoint, 4>& c, int margin, QvoPoint point) {
  const auto outward = [margin](QvoPoint from, QvoPoint neighbour) {
    const QvoPoint d = from - neighbour;
    const int64_t squared = int64_t(d.x) * d.x + int64_t(d.y) * d.y;
    const int64_t length = int64_t(std::sqrt(double(squared)));
    if (length == 0) return QvoPoint{};  // coinciding corners move by nothing
    const auto part = [&](int64_t v) {
      const int64_t scaled = int64_t(margin) * v;
      // Rounds halves away from zero, alike for both signs: -250 / 100 gives -3, as 250 / 100
      // gives 3.
      return int(scaled >= 0 ? (scaled + length / 2) / length : -((-scaled + length / 2) / length));
    };
    return QvoPoint{part(d.x), part(d.y)};
  };
  std::array<QvoPoint, 4> grown{};
  for (int i = 0; i < 4; ++i) {
    grown[i] = c[i] + outward(c[i], c[(i + 3) % 4]) + outward(c[i], c[(i + 1) % 4]);
    if (grown[i] == point) return true;
  }
  const auto inTriangle = [point](QvoPoint a, QvoPoint b, QvoPoint t) {
    const int64_t d1 = Cross(b - a, point - a), d2 = Cross(t - b, point - b), d3 = Cross(a - t, point - t);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    // Inside means that no two sides disagree in sign. Either winding works, and a point on an
    // edge counts as inside.
    return !(negative && positive);
  };
  return inTriangle(grown[0], grown[1], grown[3]) || inTriangle(grown[2], grown[1], grown[3]);
}

void QvoRereadReset(QvoEngine& engine) {
  QvoRereadState& state = engine.reread;
  // The command window outlives a reset, so a reset neither reopens an expired window nor closes
  // an open one.
  const uint32_t base = state.live.commandBaseTime;
  const uint8_t commandFlag = state.live.flags & reread_flag::kCommandCandidates;
  state.live = {};
  state.live.commandBaseTime = base;
  state.live.flags = commandFlag;
  state.collectedCount = 0;
  state.collected = {};
  state.readsSeen = state.resultsCounted = 0;
  state.statisticsWindowStart = 0;
  QvoRereadSnapshot& s = state.live;
  s.lastHash1 = s.lastHash2 = kNoLastHash;
  s.candidateHash1 = s.candidateHash2 = kNoCandidateHash;
  const uint32_t now = QvoResultNow(engine);
  // Every timeout counts as elapsed.
  s.referenceTime = now > kAllElapsedMs ? now - kAllElapsedMs : uint32_t(0xFFFFFFFFu - kAllElapsedMs - now);
}

void QvoRereadInit(QvoEngine& engine) {
  QvoRereadReset(engine);
  // Unlike a plain reset, this opens the command window anew.
  engine.reread.live.commandBaseTime = QvoResultNow(engine);
  engine.reread.live.flags |= reread_flag::kCommandCandidates;
}

void QvoRereadRestoreRegion(QvoEngine& engine) { engine.reread.live = engine.reread.comparison; }

// Line kinds 4 and 5 let Confirmed pass over the timeout, kind 1 ends that, and other kinds leave
// the flag unchanged.
void QvoRereadSetMode(QvoEngine& engine, uint32_t lineKind) {
  constexpr uint32_t kContinuesElsewhere = 4, kComponentContinues = 5, kDecoded = 1;
  if (lineKind == kContinuesElsewhere || lineKind == kComponentContinues) {
    engine.reread.live.flags |= reread_flag::kContinuous;
  } else if (lineKind == kDecoded) {
    engine.reread.live.flags &= uint8_t(~reread_flag::kContinuous);
  }
}

void QvoRereadTouch(QvoEngine& engine) { engine.reread.live.referenceTime = QvoResultNow(engine); }

// Starts the family block that QvoRereadCheck applies; a mask of 0 leaves nothing blocked.
void QvoRereadStamp(QvoEngine& engine, uint32_t mask) {
  engine.reread.live.familyMask = mask;
  engine.reread.live.familyBlockTime = QvoResultNow(engine);
}

void QvoRereadStampResult(QvoEngine& engine, const QvoSymbolResult& result) {
  if (result.kind == QvoResultKind::Decoded) QvoRereadStamp(engine, result.familyMask);
}

void QvoRereadRecordJoin(QvoEngine& engine, const QvoSymbolResult& joined) {
  QvoJoinedReads& j = engine.reread.live.joined;
  // The newer pair has to move to the older one before it is overwritten. QvoRereadAfterDecode
  // picks the timeout of a composite from these two reads.
  j.olderLength = j.newerLength;
  j.olderSymbology = j.newerSymbology;
  j.newerLength = joined.dataLength;
  j.newerSymbology = joined.symbology;
}

bool QvoRereadSeen(const QvoEngine& engine) { return engine.reread.live.counter & reread_counter::kSeen; }

// The mode is part of the live snapshot, so a reset or a restored snapshot replaces it.
void QvoSetStatisticsMode(QvoEngine& engine, uint8_t value) { engine.reread.live.statisticsMode = value; }

}  // namespace kestro::qvo
