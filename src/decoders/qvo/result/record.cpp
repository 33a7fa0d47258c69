/*
 * Turns the engine's current result into the record the caller receives: data in reading order
 * with any identifier in front, a trailer behind, and a status. buildResultRecord drives this
 * through QvoFillResultRecord, which copies the data as bytes or as two-byte characters; byte data
 * may then be edited or replaced by element widths. Steps after the copy work on the block's own
 * data area, and the result is cleared once the record is built. The identifier rules also serve
 * multi-code parts, and QvoModulesInit sets up the modules and protocol hooks around all this.
 */
#include "decoders/qvo/result/record.h"

#include <algorithm>
#include <cstring>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/linear/core/scheduler.h"
#include "decoders/qvo/linear/line/segment.h"
#include "decoders/qvo/protocol/control.h"
#include "decoders/qvo/protocol/editing.h"
#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/protocol/persistence.h"
#include "decoders/qvo/protocol/symbol_command.h"
#include "decoders/qvo/result/append.h"
#include "decoders/qvo/result/multi_code.h"
#include "decoders/qvo/result/reread.h"
#include "decoders/qvo/result/result_context.h"
#include "decoders/qvo/result/symbology_ids.h"

namespace kestro::qvo {

namespace {

// Status codes of the caller's block.
namespace block_status {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kDecoded = 1;
inline constexpr uint32_t kCaptureRegion = 2;
inline constexpr uint32_t kSecondCaptureRegion = 3;
inline constexpr uint32_t kDropped = 7;
inline constexpr uint32_t kPartsCollected = 10;
inline constexpr uint32_t kHeld = 11;  // also: a symbol was seen but suppressed
inline constexpr uint32_t kMoreFollow = 12;
inline constexpr uint32_t kScriptHeld = 13;
}  // namespace block_status

// Record kinds, from the data form.
namespace record_kind {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kWide = 4;
inline constexpr uint32_t kWidths = 5;
}  // namespace record_kind

// The trailer's fixed part: "]", AIM code, AIM modifier, code identifier.
constexpr uint32_t kTrailerFixed = 4;
constexpr uint8_t kTrailerMark = ']';
// A result with this AIM code gets no AIM identifier in front of its data; the trailer still
// carries the character.
constexpr uint8_t kNoAim = '0';
// The script mode bits of the data-editing group's first byte.
constexpr uint8_t kScriptModeMask = 0x03;
// Each converted width is given in tenths of a module.
constexpr uint8_t kWidthScale = 10;
// Lengths in the result are 16 bits wide, so a larger block is used up to this size only.
constexpr uint32_t kLargestRoom = 0xFFFF;

// An empty store reads as zero, which leaves the widths bit clear.
uint8_t OutputControl(const QvoEngine& engine) {
  const auto store = SetupStore(engine.protocol, output_control::kGroup);
  return store.empty() ? 0 : store[0];
}

uint32_t RecordKindOf(QvoDataForm form) {
  switch (form) {
    case QvoDataForm::Text:
    case QvoDataForm::Special:
    case QvoDataForm::Command:
      // These forms are passed on by their enum value, so renumbering them in QvoDataForm would
      // change the record kind the caller sees.
      return uint32_t(form);
    case QvoDataForm::WidenBytes:
    case QvoDataForm::Words:
      return record_kind::kWide;
    case QvoDataForm::ElementWidths:
      return record_kind::kWidths;
    default:
      return record_kind::kNone;
  }
}

uint32_t StatusOf(const QvoSymbolResult& r) {
  switch (r.kind) {
    case QvoResultKind::Decoded:
      return r.continuation ? block_status::kMoreFollow : block_status::kDecoded;
    case QvoResultKind::CaptureRegion:
      return r.flags & result_flag::kSecondCaptureVariant ? block_status::kSecondCaptureRegion
                                                          : block_status::kCaptureRegion;
    case QvoResultKind::PartialHeld:
    case QvoResultKind::CaptureWithheld:
      return block_status::kHeld;
    case QvoResultKind::MultiCollected:
    case QvoResultKind::AppendCollected:
      return block_status::kPartsCollected;
    case QvoResultKind::Dropped:
      return block_status::kDropped;
    case QvoResultKind::ScriptHeld:
      return block_status::kScriptHeld;
    // Suppressed repeats end up here too; buildResultRecord can still raise this status to kHeld.
    default:
      return block_status::kNone;
  }
}

// Moves `count` elements of `size` bytes, read in `direction` from `from`, to `to` in reading order. The two may
// overlap: the bytes are moved as they lie and then turned round.
void MoveInReadingOrder(uint8_t* to, const uint8_t* from, size_t count, size_t size, int8_t direction) {
  // Besides saving work, this keeps count - 1 below from wrapping round.
  if (count == 0) return;
  if (direction == 1) {
    std::memmove(to, from, count * size);
    return;
  }
  // Read backwards, the first element lies at the highest address. For three bytes "CBA" with
  // `from` on the "A", the block starts two bytes lower; it is moved whole and then swapped end
  // for end into "ABC". Elements of two bytes are swapped as units, so their inner byte order
  // stays.
  std::memmove(to, from - (count - 1) * size, count * size);
  for (size_t i = 0, j = count - 1; i < j; ++i, --j)
    std::swap_ranges(to + i * size, to + (i + 1) * size, to + j * size);
}

// The trailer follows the data directly and is not counted in the data length. With 10 data bytes
// and two extra characters it takes bytes 10 to 15 and has length 6. If it does not fit, no
// trailer is written and its length is not set.
void WriteTrailer(QvoResultBlock& block, const QvoSymbolResult& r) {
  const auto area = block.DataArea();
  const size_t at = block.DataLength();
  const size_t extra = r.identifierExtra.Length();
  if (at + kTrailerFixed + extra > area.size()) return;
  uint8_t* trailer = area.data() + at;
  trailer[0] = kTrailerMark;
  trailer[1] = r.aimCode;
  trailer[2] = r.aimModifier;
  trailer[3] = r.codeIdentifier;
  for (size_t i = 0; i < extra; ++i) trailer[kTrailerFixed + i] = r.identifierExtra.At(i);
  block.SetTrailerLength(uint16_t(kTrailerFixed + extra));
}

// The built-in editing programs. None is stored in this firmware; when one runs, its length replaces the record's.
void QvoRunEditPrograms(QvoResultBlock& block, QvoSymbolResult& r) {
  uint16_t status = 0;
  if (!EditProgramRun(status)) return;
  // After an edit the data need no longer be what the symbol holds, so the module's re-encoder is
  // detached from them.
  r.reencoder = nullptr;
  if (block.DataLength() == 0) r.kind = QvoResultKind::None;
}

bool QvoCopyByteData(QvoEngine& engine, QvoResultBlock& block, uint32_t room, QvoSymbolResult& r,
                     const QvoIdentifierPrefix& prefix) {
  const size_t extra = r.identifierExtra.Length();
  const size_t length = size_t(r.dataLength) + prefix.inserted;
  // Room is reserved for the trailer as well, so that data which just fit do not crowd it out.
  // Nothing has been written to the data area yet when this fails.
  if (length + kTrailerFixed + extra > room) return false;
  uint8_t* area = block.DataArea().data();
  // The data are moved behind the gap for the identifier before the identifier is written. In the
  // other order, an identifier written into an overlapping source would destroy data not yet
  // moved.
  if (r.data) MoveInReadingOrder(area + prefix.inserted, r.data, r.dataLength, 1, r.direction);
  std::copy_n(prefix.bytes.begin(), prefix.inserted, area);
  std::copy_n(prefix.bytes.begin(), std::min<size_t>(prefix.overwritten, r.dataLength), area);
  block.SetDataLength(uint32_t(length));

  if (r.kind == QvoResultKind::Decoded && r.dataForm == QvoDataForm::Text) QvoRunEditPrograms(block, r);
  if (QvoSettingByte(engine, group_id::kScripts, 0) & kScriptModeMask) {
    // When the platform's editing returns true, the record is marked as held by the script;
    // otherwise an empty outcome counts as no result.
    if (PlatformRunMainEditing()) {
      r.kind = QvoResultKind::ScriptHeld;
    } else if (block.DataLength() == 0) {
      r.kind = QvoResultKind::None;
    }
  }
  // Later steps see the data as edited.
  r.data = area;
  r.dataLength = uint16_t(block.DataLength());
  r.direction = 1;

  // The widths go to a separate buffer because their source now lies in the data area itself; they
  // are copied over it afterwards.
  QvoWidthBuffer widths{Results(engine).widths.data(), uint16_t(kQvoWidthBufferSize), 0};
  if (QvoConvertToWidths(engine, r, widths)) {
    // A failed conversion also returns true but leaves the kind as Dropped, which gives an empty
    // record of the widths kind.
    const size_t count = r.kind == QvoResultKind::Decoded ? r.dataLength : 0;
    // Checked again because the widths can outnumber the characters they replace.
    if (count + kTrailerFixed + extra > room) return false;
    std::copy_n(widths.data, count, area);
    block.SetDataLength(uint32_t(count));
    block.SetRecordKind(record_kind::kWidths);
  }
  return true;
}

bool QvoCopyWideData(QvoResultBlock& block, uint32_t room, QvoSymbolResult& r, const QvoIdentifierPrefix& prefix) {
  const size_t extra = r.identifierExtra.Length();
  const size_t characters = size_t(r.dataLength) + prefix.inserted;
  // Each character takes two bytes, and the added 2 stands for the four fixed bytes of the
  // trailer: five characters and no extra need (5 + 2) * 2 = 14 bytes.
  if ((characters + 2) * 2 + extra > room) return false;
  uint8_t* area = block.DataArea().data();
  const size_t dataAt = 2 * size_t(prefix.inserted);
  if (r.dataForm == QvoDataForm::Words) {
    // Words land where they stay and are turned high byte first in place.
    if (r.data) MoveInReadingOrder(area + dataAt, r.data, r.dataLength, 2, r.direction);
    for (size_t i = 0; i < r.dataLength; ++i) {
      uint16_t word = 0;
      // The copy through memcpy reads the word in the machine's own order without needing an
      // aligned address; 0x1234 is then stored as 0x12, 0x34.
      std::memcpy(&word, area + dataAt + 2 * i, 2);
      area[dataAt + 2 * i] = uint8_t(word >> 8);
      area[dataAt + 2 * i + 1] = uint8_t(word);
    }
  } else {
    // Bytes are first moved to the end of the wide area, then widened front to back: no write overtakes a read.
    uint8_t* bytes = area + 2 * characters - r.dataLength;
    if (r.data) MoveInReadingOrder(bytes, r.data, r.dataLength, 1, r.direction);
    for (size_t i = 0; i < r.dataLength; ++i) {
      // The local copy matters for the last byte, whose widened form is written over the place it
      // was read from.
      const uint8_t byte = bytes[i];
      area[dataAt + 2 * i] = 0;
      area[dataAt + 2 * i + 1] = byte;
    }
  }
  for (size_t i = 0; i < prefix.inserted; ++i) {
    area[2 * i] = 0;
    area[2 * i + 1] = prefix.bytes[i];
  }
  // An overwriting identifier changes the low byte of each character and leaves the high byte
  // alone.
  for (size_t i = 0; i < std::min<size_t>(prefix.overwritten, r.dataLength); ++i) area[2 * i + 1] = prefix.bytes[i];
  block.SetDataLength(uint32_t(2 * characters));
  // The prefix length was set in characters before the copy and is turned into bytes here, so it
  // has to be set before this function runs.
  block.SetPrefixLength(uint16_t(2 * block.PrefixLength()));
  return true;
}

// Fills in everything but the status, the region and the present mark. It gives false if the data
// do not fit, although the header fields set at the start have been written by then.
bool QvoFillResultRecord(QvoEngine& engine, QvoResultBlock& block, uint32_t room, QvoSymbolResult& r) {
  block.SetRecordKind(RecordKindOf(r.dataForm));
  block.SetRecordFlag(r.recordFlag);
  block.SetSymbology(r.symbology);
  block.SetGeometry(r.geometry);

  // The identifier goes in front while the data are copied, so the module's own buffer is never grown.
  const QvoIdentifierPrefix prefix = QvoApplyIdentifierMode(engine, r);
  // As after an edit, data with an identifier are no longer the plain content of the symbol, so
  // the re-encoder is detached.
  if (prefix.Count() != 0) r.reencoder = nullptr;
  uint16_t prefixLength = prefix.Count();
  if (r.flags & result_flag::kAimPrefixed) prefixLength += 3;
  block.SetPrefixLength(prefixLength);

  const bool wide = r.dataForm == QvoDataForm::WidenBytes || r.dataForm == QvoDataForm::Words;
  const bool fitted = wide ? QvoCopyWideData(block, room, r, prefix) : QvoCopyByteData(engine, block, room, r, prefix);
  if (fitted) WriteTrailer(block, r);
  QvoSetDecodeStatus(engine, 0, 0);
  return fitted;
}

}  // namespace

// Builds the identifier without touching the result, leaving it to the caller to place it. At most
// one of the two counts is set: `inserted` for characters that go in front, `overwritten` for
// those that replace the start of the data. An unknown mode gives an empty prefix.
QvoIdentifierPrefix QvoInsertIdentifier(const QvoSymbolResult& r, QvoIdentifierMode mode) {
  QvoIdentifierPrefix prefix;
  switch (mode) {
    case QvoIdentifierMode::CodeIdentifier:
      prefix.bytes[0] = r.codeIdentifier;
      prefix.inserted = 1;
      break;
    case QvoIdentifierMode::Aim: {
      if (r.aimCode == kNoAim) break;
      const size_t extra = r.aimExtra.Length();
      // Data that already carry an AIM prefix do not get a second one; the extra characters
      // replace the data's first characters instead.
      if (r.flags & result_flag::kAimPrefixed) {
        for (size_t i = 0; i < extra; ++i) prefix.bytes[i] = r.aimExtra.At(i);
        prefix.overwritten = uint8_t(extra);
        break;
      }
      prefix.bytes[0] = kTrailerMark;
      prefix.bytes[1] = r.aimCode;
      prefix.bytes[2] = r.aimModifier;
      for (size_t i = 0; i < extra; ++i) prefix.bytes[3 + i] = r.aimExtra.At(i);
      // The mark, the code and the modifier make three, so one extra character gives four inserted
      // in all.
      prefix.inserted = uint8_t(3 + extra);
      break;
    }
    case QvoIdentifierMode::IdentifierExtra: {
      const size_t extra = r.identifierExtra.Length();
      for (size_t i = 0; i < extra; ++i) prefix.bytes[i] = r.identifierExtra.At(i);
      prefix.inserted = uint8_t(extra);
      break;
    }
    default:
      break;
  }
  return prefix;
}

// Takes the placement from the output control group, whereas the parts of a multi-code message
// take theirs from the collection's own group.
QvoIdentifierPrefix QvoApplyIdentifierMode(const QvoEngine& engine, const QvoSymbolResult& result) {
  return QvoInsertIdentifier(result, QvoIdentifierMode(OutputControl(engine) & output_control::kPlacementMask));
}

void QvoOutputReset(QvoEngine& engine) { engine.output.Reset(); }
uint32_t QvoOutputLength(const QvoEngine& engine) { return engine.output.length; }
uint32_t QvoOutputCapacity(const QvoEngine& engine) { return engine.output.capacity; }
bool QvoOutputFull(const QvoEngine& engine) { return engine.output.Full(); }
void QvoOutputAppendByte(QvoEngine& engine, uint8_t byte) { engine.output.AppendByte(byte); }
void QvoOutputAppendString(QvoEngine& engine, const char* text) { engine.output.AppendString(text); }
void QvoOutputCommit(QvoEngine& engine, QvoSymbolResult& result) { engine.output.Commit(result); }

namespace {
// A Code 128 symbol beginning Start B, FNC3, or any PDF417: it may carry a scanner-control command.
bool CarriesCommand(const QvoSymbolResult& r) {
  // Any PDF417 counts as a possible command without a look at its content, while Code 128 needs
  // its first two raw values to show it.
  if (r.symbology == qvo_id::kPdf417) return true;
  return r.symbology == qvo_id::kCode128 && r.rawData && r.rawDataLength >= 2 &&
         r.rawData[0] == code128_value::kStartB && r.rawData[1] == code128_value::kFnc3;
}

// Command data from a symbol that could control the scanner are converted only while command
// symbols are switched off. Even then the symbol that switches them on again is exempt, as it
// would otherwise be turned into widths too.
bool QualifiesForWidths(const QvoEngine& engine, const QvoSymbolResult& r) {
  switch (r.dataForm) {
    case QvoDataForm::Text:
      return true;
    case QvoDataForm::Command:
      if (!CarriesCommand(r)) return true;
      return QvoCommandSymbolsOff(engine.protocol) &&
             !QvoIsCommandEnableSymbol(ByteView(r.data, r.data ? r.dataLength : 0), r.symbology);
    default:
      return false;
  }
}
}  // namespace

// Replaces the result's data with element widths. False means the result was left as it was; true
// means it was dealt with, which includes failure, where it becomes Dropped with length zero.
// Callers must therefore look at the kind as well.
bool QvoConvertToWidths(QvoEngine& engine, QvoSymbolResult& r, QvoWidthBuffer& widths) {
  const uint8_t control = OutputControl(engine);
  const bool on = (control & output_control::kWidthsEnabled) || engine.api.widthOverride == 1;
  if (!on || r.kind != QvoResultKind::Decoded || r.dataLength == 0 || !QualifiesForWidths(engine, r)) return false;
  const uint32_t mode = control >> output_control::kWidthModeShift & output_control::kWidthModeMask;
  widths.count = 0;
  if (!QvoReencodeResult(engine, widths, mode, r) || widths.count == 0 || widths.count > widths.capacity) {
    r.dataLength = 0;
    r.kind = QvoResultKind::Dropped;
    return true;
  }
  // The closing width repeats the first, so that the widths read as a closed cycle.
  widths.data[widths.count - 1] = widths.data[0];
  // A width of 3 becomes 30. Scaled like this, a byte has room for widths up to 25.
  for (uint16_t i = 0; i < widths.count; ++i) widths.data[i] = uint8_t(widths.data[i] * kWidthScale);
  r.data = widths.data;
  r.dataLength = widths.count;
  r.dataForm = QvoDataForm::ElementWidths;
  r.direction = 1;
  return true;
}

// Returns 1 and keeps the old setting for a value other than 0 or 1. Setting 0 lifts the override
// but does not turn widths off where the output control asks for them.
int QvoSetWidthOverride(QvoEngine& engine, uint32_t value) {
  if (value > 1) return 1;
  engine.api.widthOverride = value;
  return 0;
}

// Builds the caller's record and consumes the result. Returns 0 on success and 2 if a decoded
// result does not fit; in that case neither the status nor the present mark is set here.
int buildResultRecord(QvoEngine& engine, QvoResultBlock& block, uint32_t capacity) {
  QvoSymbolResult& r = engine.result;
  capacity = std::min(capacity, block.Capacity());
  if (r.kind == QvoResultKind::Decoded) {
    // A stale result would be found again by a later frame that installs no line: it goes on every path.
    if (capacity < QvoResultBlock::kOverhead ||
        !QvoFillResultRecord(engine, block, std::min(capacity - QvoResultBlock::kOverhead, kLargestRoom), r)) {
      r.Clear();
      return 2;
    }
  } else if (r.kind == QvoResultKind::CaptureRegion) {
    block.SetSymbology(r.symbology);
    block.SetGeometry(r.geometry);
  }
  // Taken after the record is filled, since editing, scripts or the width conversion may have
  // changed the kind from Decoded to something else.
  uint32_t status = StatusOf(r);
  if (status == block_status::kNone && QvoRereadSeen(engine)) status = block_status::kHeld;
  block.SetStatus(status);
  block.SetRegion(r.kind == QvoResultKind::CaptureRegion ? r.regionWord : 0);
  r.Clear();
  // Uses the saved status, as the result is already cleared. The mark comes last, once the other
  // fields hold their values, and is set for records with decoded data alone.
  if (status == block_status::kDecoded || status == block_status::kMoreFollow) block.SetPresent(1);
  return 0;
}

void QvoModulesInit(QvoEngine& engine) {
  QvoDebugClear(engine.protocol);
  QvoPdReset(engine.protocol);
  QvoSelectPeakFinder(engine, engine.api.engineModel);
  QvoResultContext& results = Results(engine);
  // The append stage is handed buffers that belong to the result context, so that context has to
  // outlive its use of them.
  QvoAppendInit(engine, results.append.ownSegments, results.append.ownOutput);
  QvoLinearSetupAll(engine);
  QvoRereadInit(engine);
  PlatformScriptsStart();
  EditProgramReset();
  QvoActionFlagsClear(engine.protocol);
  engine.api.widthOverride = 0;
  QvoResetAimState(engine);
  // The hooks hold a reference to the engine, which must therefore stay at its address for as long
  // as the protocol can call them.
  engine.protocol.hooks.rereadStatistics = [&engine](uint8_t mode) { QvoSetStatisticsMode(engine, mode); };
  engine.protocol.hooks.multiSlotsReset = [&engine] { QvoMultiSlotsReset(engine); };
  engine.protocol.hooks.takeDecodeStatus = [&engine](std::span<uint8_t> out) {
    return QvoTakeDecodeStatus(engine, out);
  };
  engine.protocol.hooks.scanCentreBytes = [&engine](std::span<uint8_t> out) { return QvoScanCentreBytes(engine, out); };
}

void QvoModulesStop(QvoEngine&) { PlatformScriptsStop(); }

}  // namespace kestro::qvo
