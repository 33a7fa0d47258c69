// The extended decode and the retrieval of captured images.
#include <algorithm>
#include <array>
#include <optional>

#include "decoders/qvo/api/decode_call.h"
#include "decoders/qvo/api/extended.h"
#include "decoders/qvo/capture/dumps.h"
#include "decoders/qvo/protocol/protocol.h"

namespace kestro::qvo {
namespace {

// The request must name the exact pointer type the variant holds. An item holding another kind and
// an item holding a null pointer both come back as null, so callers need only one test.
template <typename T>
const T* ItemValue(const QvoDecodeParamItem& item) {
  const T* const* held = std::get_if<const T*>(&item.value);
  return held ? *held : nullptr;
}
// A value of another kind reads as 0, and the parser stores that 0 over whatever an earlier item
// with the same tag had set.
uint32_t ItemNumber(const QvoDecodeParamItem& item) {
  const uint32_t* held = std::get_if<uint32_t>(&item.value);
  return held ? *held : 0;
}

// A list is never longer than this; a longer (or circular) one is cut.
constexpr int kMostItems = 256;

// Packs one capture record into its share of the summary word. State and rule index are cut to two
// bits so that they cannot spill into neighbouring fields: a rule index of 5 is stored as 1. The
// flags are reduced to 0 or 1 before the shift for the same reason.
uint16_t SummaryBits(const QvoCaptureStatus& capture, int stateAt, int ruleAt, int control0At, int control1At,
                     int pendingAt) {
  constexpr uint32_t kTwoBits = 3;
  return uint16_t((uint32_t(capture.state) & kTwoBits) << stateAt | (capture.ruleIndex & kTwoBits) << ruleAt |
                  (capture.controlBit0 != 0) << control0At | (capture.controlBit1 != 0) << control1At |
                  (capture.statusPending != 0) << pendingAt);
}

// The capture summary, refreshed from the two capture records after a decode.
void RefreshCaptureSummary(QvoEngine& engine, QvoResultBlock& block) {
  using namespace capture_summary;
  // This is the very object the list item handed to the caller points at, so what is written here
  // shows up through that pointer.
  QvoCaptureSummary& summary = engine.api.capture;
  const QvoCaptureStatus& signature = engine.signatureCapture;
  const QvoCaptureStatus& image = engine.imageCapture;
  // The whole word is replaced, not merged, so both records must contribute in this one
  // assignment.
  summary.bits = uint16_t(SummaryBits(signature, kSignatureState, kSignatureRule, kSignatureControl0,
                                      kSignatureControl1, kSignaturePending) |
                          SummaryBits(image, kImageState, kImageRule, kImageControl0, kImageControl1, kImagePending));
  summary.signatureClass = signature.statusClass;
  summary.signatureDetail = signature.statusDetail;
  summary.imageClass = image.statusClass;
  summary.imageDetail = image.statusDetail;
  // The sizes of the capture descriptors: in the frame as the caller gave it.
  if (signature.state == QvoCaptureStatus::State::Ready) {
    const QvoCaptureInfo descriptor = QvoCaptureInfoOf(engine, QvoCaptureKind::Signature);
    summary.width = descriptor.width;
    summary.height = descriptor.height;
  }
  // Width and height are shared by both kinds. With both captures ready, the image's size replaces
  // the signature's; with neither ready, the sizes from an earlier decode stay, so they mean
  // something only together with the state bits.
  if (image.state == QvoCaptureStatus::State::Ready) {
    const QvoCaptureInfo descriptor = QvoCaptureInfoOf(engine, QvoCaptureKind::Image);
    summary.width = descriptor.width;
    summary.height = descriptor.height;
    // A region was found: the block says so even without a symbol.
    if (block.Status() != 1 && block.Status() != 12) {
      block.SetPresent(0);
      block.SetStatus(1);
    }
  }
}

// The list of one item that the caller may keep: it carries the last caller's capture summary.
QvoDecodeParamItem& SummaryItem() {
  // Static storage keeps the item alive after the call returns, and each thread has its own. The
  // next extended decode on the same thread that asks for a summary rewrites it, and its value
  // points into the engine, so it must not be used after the engine is gone.
  static thread_local QvoDecodeParamItem item{.tag = item_tag::kCaptureSummary};
  return item;
}

// Narrower than the range check against kLastKnownFormat: formats 1 and 2 pass that check but are
// not decoded, and the call then finishes with the invalid status.
constexpr bool IsImageFormat(uint8_t format) {
  return format == uint8_t(QvoInputFormat::Grey) || format == uint8_t(QvoInputFormat::Yuyv) ||
         format == uint8_t(QvoInputFormat::Yvyu);
}
constexpr uint8_t kLastKnownFormat = 4;

// The session of a call: a frame taken while the lens moves is not decoded, and its new session waits for the next.
uint8_t BeginSession(QvoApiState& api, uint8_t session, bool lensMoving) {
  // Example: session 5 arrives while the lens moves and is stored; the next still frame comes with
  // session 0 and runs as session 5. A stored session also takes precedence over one that the
  // still frame brings itself. The store is emptied on use, so it starts only one session.
  if (lensMoving) {
    if (session != 0) api.pendingNewSession = session;
  } else if (api.pendingNewSession != 0) {
    session = api.pendingNewSession;
    api.pendingNewSession = 0;
  }
  // Runs for a moving frame with a new session too, so the session clock starts there and starts
  // again when the stored session is taken up.
  if (session != 0) {
    api.decodesInSession = 0;
    api.decodeSessionStart = QvoElapsedMs();
    api.sessionDecodeTime = 0;
  }
  // Moving frames are counted as well. The first call of a session leaves the counter at 1, since
  // it was set to 0 just above.
  api.decodesInSession = uint16_t(api.decodesInSession + 1);
  return session;
}

// The item's image decoded with the item's aim, focus, option and class mask.
uint32_t DecodeItemImage(QvoEngine& engine, const QvoDecodeParams& params, QvoDecodeInput& input, QvoResultBlock& block,
                         uint8_t& session) {
  QvoApiState& api = engine.api;
  // Cleared first so that the flag, when read after the decode, speaks of this call alone;
  // DecodeBufferEx reads it again to choose its way out.
  api.workBufferRefused = false;
  // Coordinates are unsigned in the item but int in the engine. The clamp keeps large values from
  // turning negative: 4294967295 becomes 2147483647. Without an aim item the earlier sticky aim is
  // left as it is.
  if (params.aim) {
    api.stickyAim = {int(std::min<uint32_t>(params.aim->x, INT32_MAX)),
                     int(std::min<uint32_t>(params.aim->y, INT32_MAX))};
    api.stickyAimSet = true;
    api.aimSet = false;
  }
  if (params.focus) QvoLog("IA2_FOCUS: Focused = %d, Lens Moving = %d", params.focus->focused, 0);
  // Missing items fall back to neutral values: a default focus, option 0 and all decode classes.
  const QvoImageCall call{
      .focus = params.focus ? QvoFocus{params.focus->focused, params.focus->lensMoving} : QvoFocus{},
      .option = params.option ? *params.option : 0u,
      .classMask = params.classMask ? *params.classMask : decode_class::kAll,
      .lineAsProfile = false,
  };
  uint32_t status = qvo_status::kOk;
  try {
    status = QvoDecodeImageInput(engine, input, block, &session, call);
  } catch (const QvoDecodeStopped&) {
    // A stopped decode never assigned its status, so it stays kOk. The partial result is dropped
    // and the block reports nothing present, but the summary refresh below still runs and can set
    // status 1 for a ready image capture.
    engine.result.Clear();
    block.SetPresent(0);
    block.SetStatus(0);
  }
  // Leaves before the reader mode and the summary are touched; the capture states then stay at the
  // 0 that DecodeBufferEx gave them.
  if (api.workBufferRefused) return status;
  api.readerMode = QvoReaderMode::Imager;
  RefreshCaptureSummary(engine, block);
  return status;
}

}  // namespace

// Folds the list into one record, with later items replacing earlier ones of the same tag. A null
// list yields the defaults, where kind 0 means no image. The pointers are kept, not what they
// point at, so the caller's items must live until the decode ends.
QvoDecodeParams QvoDecodeParamsParse(const QvoDecodeParamItem* items) {
  QvoDecodeParams params;
  int walked = 0;
  for (const QvoDecodeParamItem* item = items; item != nullptr && walked < kMostItems; item = item->next, ++walked) {
    switch (item->tag) {
      case item_tag::kValueA:
        params.valueA = ItemNumber(*item);
        break;
      case item_tag::kValueB:
        params.valueB = ItemNumber(*item);
        break;
      case item_tag::kSpecial:
        // Kind follows the last image or special item. An image item followed by a special one
        // leaves the image pointer set but the kind at kSpecial, and DecodeBufferEx then sees no
        // image.
        params.special = ItemNumber(*item);
        params.kind = item_tag::kSpecial;
        break;
      case item_tag::kImageRecord:
      case item_tag::kImageDescriptor:
        // The kind is set even if the value is not an image, which is why DecodeBufferEx tests
        // both the kind and the pointer.
        params.image = ItemValue<QvoItemImage>(*item);
        params.kind = item->tag;
        break;
      case item_tag::kAim:
        params.aim = ItemValue<QvoItemAim>(*item);
        break;
      case item_tag::kActivity:
        params.activity = ItemValue<void>(*item);
        break;
      case item_tag::kFocus:
        params.focus = ItemValue<QvoItemFocus>(*item);
        break;
      case item_tag::kOption:
        params.option = ItemValue<uint8_t>(*item);
        break;
      case item_tag::kClassMask:
        params.classMask = ItemValue<uint8_t>(*item);
        break;
      default:
        break;
    }
  }
  return params;
}

// Parses the items, resets the per-call state, settles the session, then decodes and lets the call
// object finish the block. Refused events, a format above 4 and a refused work buffer return
// early, without Finish.
uint16_t DecodeBufferEx(QvoEngine& engine, uint8_t* newSession, std::span<uint8_t> output, QvoDecodeEvents* events,
                        const QvoDecodeParamItem* items, const QvoDecodeParamItem** summaryOut) {
  QvoApiState& api = engine.api;
  QvoDecodeCall call(engine, output, events);
  QvoResultBlock& block = call.Block();
  if (call.EventsRefused()) return call.Refuse();

  const QvoDecodeParams params = QvoDecodeParamsParse(items);
  // Clears just the two state fields, each two bits wide, so that a call which decodes nothing
  // does not report the previous call's captures as ready.
  constexpr uint16_t kCaptureStates = 3 << capture_summary::kSignatureState | 3 << capture_summary::kImageState;
  api.capture.bits &= uint16_t(~kCaptureStates);
  if (summaryOut) {
    // The pointer is handed out before the decode; the summary behind it is filled in later by the
    // refresh.
    SummaryItem().value = static_cast<const QvoCaptureSummary*>(&api.capture);
    *summaryOut = &SummaryItem();
  }
  api.readerMode = QvoReaderMode::Classifying;

  const bool lensMoving = params.focus && params.focus->lensMoving != 0;
  uint8_t session = BeginSession(api, newSession ? *newSession : uint8_t{0}, lensMoving);

  // Stays in force when there is no usable image or the output is empty.
  uint32_t status = qvo_status::kInvalid;
  QvoDecodeInput input;
  const bool hasImage =
      (params.kind == item_tag::kImageRecord || params.kind == item_tag::kImageDescriptor) && params.image != nullptr;
  if (hasImage) {
    // An image record is always read as format 0, whatever its own format field says.
    const uint8_t format = params.kind == item_tag::kImageRecord ? uint8_t(QvoInputFormat::Grey) : params.image->format;
    if (format > kLastKnownFormat) return uint16_t(qvo_status::kInvalid);
    input = {.pixels = params.image->pixels,
             .width = params.image->width,
             .height = params.image->height,
             .format = QvoInputFormat(format)};
  }
  // A moving lens is a success without a decode, even when no image was given.
  if (lensMoving) {
    status = qvo_status::kOk;
  } else if (hasImage && IsImageFormat(uint8_t(input.format)) && !output.empty()) {
    status = DecodeItemImage(engine, params, input, block, session);
    if (api.workBufferRefused) return uint16_t(status);
  }
  const uint16_t result = call.Finish("DecodeBufferEx", status, hasImage ? &input : nullptr);
  if (result != 0) QvoLog("DecodeBufferEx return error: %d", int(result));
  return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Capture retrieval

namespace {

// A null pointer becomes an empty span even if the caller claims a capacity, so the size alone
// tells how much may be written.
std::span<uint8_t> BufferOf(uint8_t* data, size_t size) {
  return data ? std::span<uint8_t>(data, size) : std::span<uint8_t>{};
}

// The capture of a kind into the buffer.
uint32_t Capture(QvoEngine& engine, QvoCaptureKind kind, std::span<uint8_t> buffer, bool& produced) {
  produced = false;
  return kind == QvoCaptureKind::Signature ? QvoGetSignatureImage(engine, buffer, produced)
                                           : QvoCaptureLocatedRegion(engine, buffer, produced);
}

// Compares against the known values instead of casting, so an unknown number never becomes a kind.
std::optional<QvoCaptureKind> KindOf(uint32_t kind) {
  if (kind == uint32_t(QvoCaptureKind::Signature)) return QvoCaptureKind::Signature;
  if (kind == uint32_t(QvoCaptureKind::Image)) return QvoCaptureKind::Image;
  return std::nullopt;
}

// The descriptor's bytes 8 to 11 as they lie there: the spare bytes around the format, which is byte 10.
std::array<uint8_t, 4> FormatBytes(const QvoCaptureInfo& capture) {
  return {capture.spare[0], capture.spare[1], capture.format, capture.spare[2]};
}
// The same four bytes as one little-endian word.
uint32_t FormatWord(const QvoCaptureInfo& capture) {
  // Example: spare bytes 1, 2, 3 and format 9 lie as 1, 2, 9, 3 and give 0x03090201.
  const auto bytes = FormatBytes(capture);
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// A delivered capture in the good-read dump, in the files of its kind, with the header it went out with.
void DumpCapture(QvoEngine& engine, QvoCaptureKind kind, std::span<const uint8_t> header,
                 std::span<const uint8_t> image, const QvoCaptureInfo& capture) {
  if (engine.protocol.actions.bytes[ActionFlags::kDumpWithResult] == 0) return;
  QvoDumpCapture(engine, "GR", kind, header, capture, image, -1);
}

}  // namespace

uint32_t GetImageCapture(QvoEngine& engine, uint32_t kind, QvoImageBuffer* out) {
  if (out == nullptr) return qvo_status::kInvalid;
  const auto captureKind = KindOf(kind);
  if (!captureKind) return qvo_status::kInvalid;
  QvoLog("GetImageCapture start");
  bool produced = false;
  const uint32_t status = Capture(engine, *captureKind, BufferOf(out->data, out->capacity), produced);
  const QvoCaptureInfo capture = QvoCaptureInfoOf(engine, *captureKind);
  // A status of 0 does not by itself mean an image: nothing may have been produced, or it may
  // exceed the capacity. Size, width, height and format are then 0, so callers must look at the
  // size too.
  if (status == 0 && produced && capture.size <= out->capacity) {
    out->width = capture.width;
    out->height = capture.height;
    out->size = capture.size;
    out->format = capture.format;
  } else {
    out->width = out->height = 0;
    out->size = 0;
    out->format = 0;
  }
  if (status != 0) QvoLog("qvoResult error in GetImageCapture (%d)", int(status));
  return status;
}

uint32_t GetSignatureCapture(QvoEngine& engine, QvoSignatureRecord* record, std::span<uint8_t> buffer,
                             uint32_t* written) {
  // Zeroed before any check, so each early return reports no bytes.
  if (written) *written = 0;
  if (buffer.data() == nullptr || record == nullptr || record->recordSize != kQvoSignatureRecordSize) {
    QvoLog("qvoResult error in GetSignatureCapture (%d)", int(qvo_status::kInvalid));
    return qvo_status::kInvalid;
  }
  QvoLog("GetSignatureCapture start");
  bool produced = false;
  const uint32_t status = QvoGetSignatureImage(engine, buffer, produced);
  const QvoCaptureInfo capture = QvoCaptureInfoOf(engine, QvoCaptureKind::Signature);
  // Resetting the record also clears its recordSize, so the caller must set it to 16 again before
  // the next call.
  if (status != 0 || !produced || capture.size > buffer.size()) {
    *record = {};
    if (status != 0) QvoLog("qvoResult error in GetSignatureCapture (%d)", int(status));
    return status;
  }
  // A capture of 640 by 480 gives 0x01E00280.
  record->dimensions = uint32_t(capture.width) | uint32_t(capture.height) << 16;
  record->format = FormatWord(capture);
  record->size = capture.size;
  if (written) *written = capture.size;
  DumpCapture(engine, QvoCaptureKind::Signature, {}, buffer.first(capture.size), capture);
  QvoLog("GetSignatureCapture: %ld bytes written, %d ms");
  return 0;
}

// Where the fields of the capture header lie; multi-byte fields are big-endian, and the bytes between them are 0.
namespace capture_header {
inline constexpr size_t kHeaderLength = 1;
inline constexpr size_t kImageSize = 4;        // u32, bytes
inline constexpr size_t kKind = 8;             // a QvoCaptureKind
inline constexpr size_t kFixedOne = 9;         // always 1
inline constexpr size_t kWidth = 12;           // u16
inline constexpr size_t kHeight = 14;          // u16
inline constexpr size_t kFormatBytes = 16;     // FormatBytes, in the descriptor's own order
inline constexpr size_t kImageSizeAgain = 20;  // u32
// Ties the last field to the header's end, so moving it without changing the size fails to
// compile.
static_assert(kImageSizeAgain + 4 == kQvoCaptureHeaderSize);
}  // namespace capture_header

void QvoWriteCaptureHeader(std::span<uint8_t, kQvoCaptureHeaderSize> out, const QvoCaptureInfo& capture,
                           QvoCaptureKind kind) {
  namespace at = capture_header;
  const auto put16 = [&](size_t where, uint32_t v) {
    out[where] = uint8_t(v >> 8);
    out[where + 1] = uint8_t(v);
  };
  // High half first: 307200 is 0x0004B000 and is written as 00 04 B0 00.
  const auto put32 = [&](size_t where, uint32_t v) {
    put16(where, v >> 16);
    put16(where + 2, v & 0xFFFF);
  };
  // Bytes 0, 2, 3, 10 and 11 are not written below; without the fill they would carry whatever the
  // caller's buffer held.
  std::fill(out.begin(), out.end(), 0);
  out[at::kHeaderLength] = uint8_t(kQvoCaptureHeaderSize);
  put32(at::kImageSize, capture.size);
  out[at::kKind] = uint8_t(kind);
  out[at::kFixedOne] = 1;
  put16(at::kWidth, capture.width);
  put16(at::kHeight, capture.height);
  const auto format = FormatBytes(capture);
  std::copy(format.begin(), format.end(), out.begin() + at::kFormatBytes);
  put32(at::kImageSizeAgain, capture.size);
}

uint32_t ImageDataRead(QvoEngine& engine, std::span<const uint8_t> request, std::span<uint8_t> out, uint32_t* written) {
  if (written) *written = 0;
  if (request.size() != 1 || out.data() == nullptr) return qvo_status::kInvalid;
  QvoLog("ImageDataRead start: InputBuffer 0x%X, nBytes %d, OutputBuffer 0x%X, nBytes %d");
  const auto kind = KindOf(request[0]);
  if (!kind) return qvo_status::kInvalid;
  // Exactly 24 bytes pass this check and leave an empty span for the image.
  if (out.size() < kQvoCaptureHeaderSize) return qvo_status::kTooSmall;
  bool produced = false;
  // The image goes straight to its final place behind the gap for the header, which is written
  // afterwards, once the size is known.
  const std::span<uint8_t> image = out.subspan(kQvoCaptureHeaderSize);
  const uint32_t status = Capture(engine, *kind, image, produced);
  if (status == qvo_status::kTooSmall) {
    QvoLog("qvoResult output buffer too small (%d)", int(status));
    return status;
  }
  if (status != 0) {
    QvoLog("qvoResult error in ImageDataRead  (%d)", int(status));
    return status;
  }
  const QvoCaptureInfo capture = QvoCaptureInfoOf(engine, *kind);
  // If nothing was produced the call still returns 0, with a written count of 0 and no header, so
  // the count is what tells the caller.
  if (produced && capture.size <= image.size()) {
    QvoWriteCaptureHeader(out.first<kQvoCaptureHeaderSize>(), capture, *kind);
    // Counts header and image: 307200 image bytes give 307224.
    if (written) *written = capture.size + kQvoCaptureHeaderSize;
    // The descriptor was copied before this, and the dump below works from that copy and the
    // caller's buffer, so neither depends on the forgotten capture.
    QvoForgetCapture(engine, *kind);  // an image is delivered once
    DumpCapture(engine, *kind, out.first(kQvoCaptureHeaderSize), image.first(capture.size), capture);
  }
  QvoLog("ImageDataRead(%02X): %ld bytes written, %d ms");
  return 0;
}

}  // namespace kestro::qvo
