// Stand-ins for result assembly, collection and reread suppression until they are built: a decoded symbol's bytes
// and identifier trailer are copied into the block as they stand, with no identifier placement, editing, width
// output, collection or suppression. The module that builds them replaces this file.
#include <algorithm>
#include <cstring>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/protocol/editing.h"

namespace kestro::qvo {

// A weak definition gives way at link time to an ordinary one of the same name, so the two can be
// linked together without a duplicate-symbol error.
#define KESTRO_STANDIN [[gnu::weak]]

namespace {

// The first three forms pass their enumerator value straight through, so renumbering them in
// QvoDataForm changes what the record holds. Byte and word data share kind 4.
uint32_t RecordKindOf(QvoDataForm form) {
  switch (form) {
    case QvoDataForm::Text:
    case QvoDataForm::Special:
    case QvoDataForm::Command:
      return uint32_t(form);
    case QvoDataForm::WidenBytes:
    case QvoDataForm::Words:
      return 4;
    case QvoDataForm::ElementWidths:
      return 5;
    default:
      return 0;
  }
}

// Kinds without a case give 0, which buildResultRecord may still turn into 11.
uint32_t StatusOf(const QvoSymbolResult& r) {
  switch (r.kind) {
    case QvoResultKind::Decoded:
      return r.continuation ? 12 : 1;
    case QvoResultKind::CaptureRegion:
      return r.flags & result_flag::kSecondCaptureVariant ? 3 : 2;
    case QvoResultKind::PartialHeld:
    case QvoResultKind::CaptureWithheld:
      return 11;
    case QvoResultKind::MultiCollected:
    case QvoResultKind::AppendCollected:
      return 10;
    case QvoResultKind::Dropped:
      return 7;
    case QvoResultKind::ScriptHeld:
      return 13;
    default:
      return 0;
  }
}

// Lays out the data, then a trailer of four fixed bytes and the extra identifier bytes. With 10
// data bytes and 2 extra ones it needs 16 bytes of room. The size is checked before the first
// write, so a false return leaves the block untouched by this function.
bool CopyDecoded(QvoResultBlock& block, uint32_t capacity, const QvoSymbolResult& r) {
  // The comparison comes first because the unsigned subtraction would wrap for a capacity below
  // the overhead. The cap of 0xFFFF keeps the trailer length within its 16-bit cast.
  const uint32_t room =
      capacity < QvoResultBlock::kOverhead ? 0 : std::min<uint32_t>(capacity - QvoResultBlock::kOverhead, 0xFFFF);
  const size_t extra = r.identifierExtra.Length();
  if (size_t(r.dataLength) + 4 + extra > room) return false;
  const auto area = block.DataArea();
  if (r.data && r.direction >= 0) {
    std::memmove(area.data(), r.data, r.dataLength);  // the data may already lie in the block
  } else if (r.data) {
    // With a negative direction r.data points at the first byte and the others lie at falling
    // addresses. They are gathered in a buffer first, since writing straight into the area could
    // overwrite bytes still to be read.
    std::vector<uint8_t> forwards(r.dataLength);
    for (size_t i = 0; i < forwards.size(); ++i) forwards[i] = *(r.data - i);
    std::copy(forwards.begin(), forwards.end(), area.begin());
  }
  uint8_t* trailer = area.data() + r.dataLength;
  trailer[0] = ']';
  trailer[1] = r.aimCode;
  trailer[2] = r.aimModifier;
  trailer[3] = r.codeIdentifier;
  for (size_t i = 0; i < extra; ++i) trailer[4 + i] = r.identifierExtra.At(i);
  block.SetDataLength(r.dataLength);
  block.SetTrailerLength(uint16_t(extra + 4));
  block.SetPrefixLength(r.flags & result_flag::kAimPrefixed ? 3 : 0);
  block.SetRecordKind(RecordKindOf(r.dataForm));
  block.SetRecordFlag(r.recordFlag);
  return true;
}

}  // namespace

// Returns 0, or 2 when decoded data does not fit. Both ways clear engine.result, so a second call
// does not deliver the same symbol again.
KESTRO_STANDIN int buildResultRecord(QvoEngine& engine, QvoResultBlock& block, uint32_t capacity) {
  QvoSymbolResult& r = engine.result;
  if (r.kind == QvoResultKind::Decoded || r.kind == QvoResultKind::CaptureRegion) {
    block.SetSymbology(r.symbology);
    block.SetGeometry(r.geometry);
  }
  if (r.kind == QvoResultKind::Decoded && !CopyDecoded(block, capacity, r)) {
    r.Clear();
    return 2;
  }
  // Taken before r.Clear(), as is the region word, because both depend on fields of the result.
  uint32_t status = StatusOf(r);
  if (status == 0 && (engine.reread.live.counter & reread_counter::kSeen)) status = 11;
  block.SetStatus(status);
  block.SetRegion(r.kind == QvoResultKind::CaptureRegion ? r.regionWord : 0);
  r.Clear();
  // Only the two decoded statuses mark the block as present; a capture region is reported by its
  // status and region word alone.
  if (status == 1 || status == 12) block.SetPresent(1);
  return 0;
}

KESTRO_STANDIN void QvoModulesInit(QvoEngine& engine) {
  QvoSelectPeakFinder(engine, engine.api.engineModel);
  QvoLinearSetupAll(engine);
  engine.reread = {};
  PlatformScriptsStart();
  EditProgramReset();
  engine.api.widthOverride = 0;
  QvoResetAimState(engine);
}
KESTRO_STANDIN void QvoModulesStop(QvoEngine&) { PlatformScriptsStop(); }
KESTRO_STANDIN void QvoMultiImageStart(QvoEngine&, const QvoDecodeRequest&) {}
KESTRO_STANDIN bool QvoMultiCollect(QvoEngine&, const QvoDecodeRequest&, const QvoRereadSnapshot&) { return false; }
KESTRO_STANDIN void QvoMultiImageEnd(QvoEngine&) {}
KESTRO_STANDIN bool QvoMultiEnabled(const QvoEngine&) { return false; }
KESTRO_STANDIN uint32_t QvoMultiPassLimit(const QvoEngine&) { return 2; }
KESTRO_STANDIN void QvoRereadAfterDecode(QvoEngine&, uint32_t, const QvoRereadSnapshot&, QvoPoint, int) {}
KESTRO_STANDIN void QvoSpecialModeSet(QvoEngine&, uint32_t) {}
KESTRO_STANDIN uint32_t QvoSpecialModeGet(const QvoEngine&) { return 0; }

}  // namespace kestro::qvo
