#include "decoders/qvo/result/append.h"

#include <algorithm>
#include <cstring>

#include "decoders/qvo/api/state.h"
#include "decoders/qvo/linear/symbologies/code128.h"
#include "decoders/qvo/result/result_context.h"
#include "decoders/qvo/result/symbology_ids.h"
#include "decoders/qvo/result/utilities.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro::qvo {

namespace {

// A command part: Start B, FNC3, FNC2, the part byte, its data values, its check value and Stop.
constexpr size_t kPartHeader = 4;
constexpr size_t kPartByteAt = 3;
constexpr size_t kPartTrailer = 2;
constexpr size_t kLeastPart = kPartHeader + kPartTrailer;
constexpr uint8_t kPartNumberMask = 0x1F;
constexpr uint8_t kLastPart = 0x20;
constexpr size_t kLongestSegment = 0xFF;  // the length byte counts itself

QvoAppendBuffer& Buffer(QvoEngine& engine) { return Results(engine).append; }

bool IsCode128(uint8_t id) { return id == qvo_id::kCode128 || id == qvo_id::kGs1128 || id == qvo_id::kIsbt128; }

// One stored segment: its content, without the length byte.
struct Segment {
  std::span<const uint8_t> content;
  bool IsAppend() const { return !content.empty() && content[0] == QvoAppendBuffer::kSegmentMarker; }
  std::span<const uint8_t> AppendData() const { return content.subspan(1); }
  uint8_t PartNumber() const { return content.size() > kPartByteAt ? content[kPartByteAt] & kPartNumberMask : 0xFF; }
};

// Calls visit for each stored segment in order; a length byte that runs past the area ends the walk.
template <typename Visit>
size_t ForEachSegment(const QvoAppendBuffer& buffer, Visit visit) {
  size_t at = 0;
  for (uint8_t i = 0; i < buffer.stored; ++i) {
    if (at >= buffer.segments.size()) break;
    const size_t length = buffer.segments[at];
    if (length == 0 || at + length > buffer.segments.size()) break;
    visit(Segment{buffer.segments.subspan(at + 1, length - 1)});
    at += length;
  }
  return at;
}

size_t UsedBytes(const QvoAppendBuffer& buffer) {
  return ForEachSegment(buffer, [](const Segment&) {});
}

void Empty(QvoAppendBuffer& buffer) {
  buffer.stored = 0;
  buffer.expectedParts = 0;
  buffer.firstOfImage = 0;
}

// Writes [length][prefix][the result's data in reading order] behind the stored segments.
bool Write(QvoAppendBuffer& buffer, const QvoSymbolResult& r, bool marked) {
  const QvoTextView text = QvoTextView::Of(r);
  const size_t length = 1 + (marked ? 1 : 0) + text.size();
  const size_t at = UsedBytes(buffer);
  if (length > kLongestSegment || at + length > buffer.segments.size()) return false;
  uint8_t* out = buffer.segments.data() + at;
  *out++ = uint8_t(length);
  if (marked) *out++ = QvoAppendBuffer::kSegmentMarker;
  for (uint16_t i = 0; i < text.size(); ++i) *out++ = text[i];
  ++buffer.stored;
  return true;
}

// True when the same segment was already stored while reading this image: every scan line that crosses a symbol
// reads it again.
bool StoredInThisImage(QvoEngine& engine, const QvoSymbolResult& r) {
  QvoAppendBuffer& buffer = Buffer(engine);
  const uint32_t image = Results(engine).image;
  if (buffer.image != image) {
    buffer.image = image;
    buffer.firstOfImage = buffer.stored;
    return false;
  }
  const QvoTextView text = QvoTextView::Of(r);
  bool found = false;
  uint8_t index = 0;
  ForEachSegment(buffer, [&](const Segment& segment) {
    if (index++ < buffer.firstOfImage || !segment.IsAppend() || found) return;
    const auto data = segment.AppendData();
    if (data.size() != text.size()) return;
    bool same = true;
    for (size_t i = 0; i < data.size() && same; ++i) same = data[i] == text[i];
    found = same;
  });
  return found;
}

bool HasAllParts(const QvoAppendBuffer& buffer) {
  uint32_t present = 0;
  ForEachSegment(buffer, [&](const Segment& segment) {
    if (!segment.IsAppend() && segment.PartNumber() < 32) present |= 1u << segment.PartNumber();
  });
  const uint32_t wanted = buffer.expectedParts >= 32 ? 0xFFFFFFFFu : (1u << buffer.expectedParts) - 1;
  return buffer.expectedParts > 0 && (present & wanted) == wanted;
}

// Start B, FNC3, the data values of every part in part order, Stop: the last part's last data value is the check
// value of the whole command.
size_t JoinParts(const QvoAppendBuffer& buffer) {
  std::span<uint8_t> out = buffer.output;
  size_t n = 0;
  const auto put = [&](uint8_t v) {
    if (n < out.size()) out[n] = v;
    ++n;
  };
  put(code128_value::kStartB);
  put(code128_value::kFnc3);
  for (uint8_t part = 0; part < buffer.expectedParts; ++part) {
    bool done = false;
    ForEachSegment(buffer, [&](const Segment& segment) {
      if (done || segment.IsAppend() || segment.PartNumber() != part) return;
      done = true;
      const auto values = segment.content.subspan(kPartHeader, segment.content.size() - kLeastPart);
      for (const uint8_t v : values) put(v);
    });
  }
  put(code128_value::kStop);
  return n;
}

void TakeCommandPart(QvoEngine& engine, QvoSymbolResult& r) {
  QvoAppendBuffer& buffer = Buffer(engine);
  r.kind = QvoResultKind::CaptureRegion;  // held
  if (r.dataLength < kLeastPart) return;  // Start B, FNC3, FNC2, part byte, check value, Stop at the least
  const QvoTextView text = QvoTextView::Of(r);
  const size_t length = size_t(r.dataLength) + 1;
  bool hasAppend = false;
  ForEachSegment(buffer, [&](const Segment& s) { hasAppend |= s.IsAppend(); });
  if (hasAppend || buffer.stored >= QvoAppendBuffer::kMostSegments ||
      UsedBytes(buffer) + length > buffer.segments.size()) {
    Empty(buffer);
  }
  const uint8_t partByte = text[kPartByteAt];
  const uint8_t number = partByte & kPartNumberMask;
  if (partByte & kLastPart) buffer.expectedParts = uint8_t(number + 1);
  bool present = false, clash = false;
  ForEachSegment(buffer, [&](const Segment& s) {
    if (s.IsAppend() || s.PartNumber() != number) return;
    (s.content.size() == r.dataLength ? present : clash) = true;
  });
  if (clash) {
    const uint8_t expected = buffer.expectedParts;
    Empty(buffer);
    buffer.expectedParts = (partByte & kLastPart) ? expected : 0;
  }
  if (!present) Write(buffer, r, false);
}

}  // namespace

void QvoAppendInit(QvoEngine& engine, std::span<uint8_t> segments, std::span<uint8_t> output) {
  QvoAppendBuffer& buffer = Buffer(engine);
  buffer.segments = segments;
  buffer.output = output;
  Empty(buffer);
  buffer.overflowed = false;
}

void QvoAppendReset(QvoEngine& engine) {
  QvoAppendBuffer& buffer = Buffer(engine);
  Empty(buffer);
  buffer.overflowed = false;
}

bool QvoAppendHasSegments(const QvoEngine& engine) {
  if (!engine.results) return false;
  bool found = false;
  ForEachSegment(engine.results->append, [&](const Segment& s) { found |= s.IsAppend(); });
  return found;
}

std::span<const uint8_t> QvoAppendUsed(const QvoEngine& engine) {
  if (!engine.results) return {};
  const QvoAppendBuffer& buffer = engine.results->append;
  return buffer.segments.first(UsedBytes(buffer));
}

void QvoAppendStore(QvoEngine& engine, const QvoSymbolResult& r) {
  QvoAppendBuffer& buffer = Buffer(engine);
  if (r.dataLength == 0 || !r.data || buffer.overflowed) return;
  bool hasPart = false;
  ForEachSegment(buffer, [&](const Segment& s) { hasPart |= !s.IsAppend(); });
  if (hasPart) Empty(buffer);
  if (StoredInThisImage(engine, r)) return;
  // A segment that cannot be held spoils the whole message: nothing of it is delivered.
  if (buffer.stored >= QvoAppendBuffer::kMostSegments || !Write(buffer, r, true)) {
    Empty(buffer);
    buffer.overflowed = true;
  }
}

bool QvoAppendVerify(QvoEngine& engine, const QvoSymbolResult& r) {
  if (r.data && QvoCode128ChecksumOk({r.data, r.dataLength})) return true;
  Empty(Buffer(engine));
  return false;
}

namespace {

// A part of a command message: once all parts are in, the joined command replaces the result.
void CollectCommandPart(QvoEngine& engine, QvoSymbolResult& r) {
  QvoAppendBuffer& buffer = Buffer(engine);
  TakeCommandPart(engine, r);
  if (!HasAllParts(buffer)) return;
  const size_t n = JoinParts(buffer);
  Empty(buffer);
  if (n > buffer.output.size()) return;
  r.data = r.rawData = buffer.output.data();
  r.dataLength = r.rawDataLength = uint16_t(n);
  r.direction = r.rawDirection = 1;
  r.kindCode = kind_code::kPlain;
  if (QvoAppendVerify(engine, r)) {
    r.kind = QvoResultKind::Decoded;
    r.dataForm = QvoDataForm::Command;
  }
}

void DropMessage(QvoEngine& engine, QvoSymbolResult& r) {
  QvoAppendReset(engine);
  r.kind = QvoResultKind::None;
  r.dataLength = 0;
}

// A plain Code 128 symbol closes the appended message before it: the result becomes the segments' data joined.
void CloseAppendedMessage(QvoEngine& engine, QvoSymbolResult& r) {
  QvoAppendBuffer& buffer = Buffer(engine);
  if (buffer.overflowed) {
    // The closing symbol of a message that lost a segment: nothing of it is delivered.
    DropMessage(engine, r);
    return;
  }
  if (!QvoAppendHasSegments(engine)) return;
  if (!r.data || !Write(buffer, r, true)) {
    DropMessage(engine, r);
    return;
  }
  size_t n = 0;
  ForEachSegment(buffer, [&](const Segment& s) {
    if (!s.IsAppend()) return;
    const auto data = s.AppendData();
    const size_t take = std::min(data.size(), buffer.output.size() - n);
    std::copy_n(data.begin(), take, buffer.output.begin() + n);
    n += take;
  });
  r.data = buffer.output.data();
  r.dataLength = uint16_t(n);
  r.direction = 1;
  r.kindCode = kind_code::kPlain;
  QvoAppendReset(engine);
}

}  // namespace

bool QvoAppendResult(QvoEngine& engine, QvoSymbolResult& r) {
  switch (r.kindCode) {
    case kind_code::kCode128AppendSegment:
      r.kind = QvoResultKind::CaptureRegion;
      if (r.dataLength & 1) r.flags |= result_flag::kSecondCaptureVariant;
      QvoAppendStore(engine, r);
      return true;
    case kind_code::kCode128CommandPart:
      CollectCommandPart(engine, r);
      return true;
    case kind_code::kPlain:
      if (IsCode128(r.symbology)) CloseAppendedMessage(engine, r);
      return false;
    default:
      return false;
  }
}

}  // namespace kestro::qvo
