/*
 * Reads capture rules out of the packed setup store and fills them with defaults, resets and
 * parameter requests. Rules lie one after another at a fixed size, and a rule is decoded afresh on
 * each read, so a store change takes effect at the next read. Reads tolerate a short or missing
 * store by returning an empty rule or zero. Writes through the request handler go to the generic
 * field access, with image strings parsed first so that a string the pipeline rejects is not
 * stored.
 */
#include "decoders/qvo/capture/capture_rules.h"

#include <algorithm>
#include <cstring>

#include "decoders/qvo/capture/pipeline.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/protocol/events.h"
#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo {
namespace {

namespace store = capture_rule_store;

constexpr uint8_t kCaptureControlGroup = 'j';
// The default rule: JPEG quality 50, both side pairs snapped, and the image string "JPEG at quality 60".
constexpr uint8_t kDefaultQuality = 50;
constexpr uint8_t kDefaultSnapping = 3;
constexpr std::array<uint8_t, 4> kDefaultParameters{0x00, conditioning_item::kEncode, 0x01, 0x3C};

// Reads a packed string of a store: the length is bounded by the field, whatever the store says.
template <size_t N>
uint16_t ReadPacked(std::span<const uint8_t> field, std::array<uint8_t, N>& out) {
  // The length is held to both the output array and the field without its two length bytes, so a
  // damaged length cannot read or write past either. The field must be at least two bytes long.
  const uint16_t length = std::min<uint16_t>(LoadLe16(field, 0), uint16_t(std::min(N, field.size() - 2)));
  for (uint16_t i = 0; i < length; ++i) {
    // Two characters share a little-endian word, the first in its high byte, so "AB" lies in the
    // store as B, A. Character 3 comes from the word at offset 4, low byte.
    const uint16_t word = LoadLe16(field, 2u + 2u * (i / 2u));
    out[i] = i % 2 == 0 ? uint8_t(word >> 8) : uint8_t(word);
  }
  return length;
}

void WriteDefaultRule(std::span<uint8_t> rule) {
  // Clearing comes first because the lines below set just three of the fields.
  std::fill(rule.begin(), rule.end(), 0);
  rule[store::kQuality] = kDefaultQuality;
  rule[store::kSnapping] = kDefaultSnapping;
  QvoPackedString(rule.subspan(store::kParameters, store::kParameterBytes)).Assign(kDefaultParameters);
}

}  // namespace

QvoCaptureRule QvoReadCaptureRule(const QvoProtocol& protocol, uint32_t index) {
  QvoCaptureRule rule;
  const auto all = SetupStore(protocol, store::kGroup);
  // A bad index or a store too short for the whole rule gives a default-constructed rule, not an
  // error.
  if (index >= store::kRuleCount || all.size() < (index + 1) * store::kRuleBytes) return rule;
  const auto r = all.subspan(index * store::kRuleBytes, store::kRuleBytes);
  const auto word = [&](uint16_t at) { return LoadLe16(r, at); };
  // A stored mode above 4 has no enumerator to stand for it and becomes Off, which RuleMatches
  // rejects.
  rule.mode = r[store::kMode] <= 4 ? QvoCaptureRule::Mode(r[store::kMode]) : QvoCaptureRule::Mode::Off;
  rule.symbology = r[store::kSymbology];
  rule.length = word(store::kLength);
  rule.patternLength = ReadPacked(r.subspan(store::kPattern, store::kPatternBytes), rule.pattern);
  rule.preCheck = r[store::kPreCheck];
  rule.minimumSize = r[store::kMinimumSize];
  // Offsets are signed, unlike the sizes: a stored 0xFFF6 reads as -10.
  rule.offsetX = int16_t(word(store::kOffsetX));
  rule.offsetY = int16_t(word(store::kOffsetY));
  rule.width = word(store::kWidth);
  rule.height = word(store::kHeight);
  rule.unit = word(store::kUnit);
  rule.symbolHeight = word(store::kSymbolHeight);
  rule.scaleMode = r[store::kScaleMode];
  rule.binarize = r[store::kBinarize];
  rule.fileFormat = r[store::kFileFormat];
  rule.quality = r[store::kQuality];
  rule.stretch = r[store::kStretch];
  rule.sharpen = r[store::kSharpen];
  rule.smoothing = r[store::kSmoothing];
  rule.snapping = r[store::kSnapping];
  rule.parametersLength = ReadPacked(r.subspan(store::kParameters, store::kParameterBytes), rule.parameters);
  return rule;
}

bool QvoCaptureMarkEnabled(const QvoProtocol& protocol) {
  const auto all = SetupStore(protocol, store::kGroup);
  return all.size() > store::kMarkByte && all[store::kMarkByte] != 0;
}

uint8_t QvoCaptureControl(const QvoProtocol& protocol) {
  const auto bits = SetupStore(protocol, kCaptureControlGroup);
  // An empty store reads as no bits set, which leaves status reporting off.
  return bits.empty() ? 0 : bits[0];
}

void QvoCaptureRulesDefaults(QvoProtocol& protocol, const QvoSettingGroupRow& row) {
  const std::span<uint8_t> bytes = StoreOf(protocol, row);
  // Clears the whole store, including bytes outside the rules such as the mark byte, before the
  // rules get their defaults.
  std::fill(bytes.begin(), bytes.end(), 0);
  for (uint32_t i = 0; i < store::kRuleCount; ++i)
    WriteDefaultRule(bytes.subspan(i * store::kRuleBytes, store::kRuleBytes));
}

void QvoCaptureRuleReset(QvoProtocol& protocol, uint32_t index) {
  const auto all = SetupStore(protocol, store::kGroup);
  // The same bounds as in QvoReadCaptureRule; a bad index changes nothing and gives no sign of it.
  if (index >= store::kRuleCount || all.size() < (index + 1) * store::kRuleBytes) return;
  WriteDefaultRule(all.subspan(index * store::kRuleBytes, store::kRuleBytes));
}

void QvoCaptureRulesHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  if (CheckRequest(protocol, request)) return;
  // Image strings have consecutive codes, one for each rule.
  const bool parameters =
      request.code >= store::kParametersCode && request.code < store::kParametersCode + store::kRuleCount;
  if (parameters && request.Writes()) {
    // A new image string must be one the pipeline accepts; its report goes back as the detail.
    QvoEventBuffer report;
    // Without a detail buffer the report opens with capacity 0 and the parser gets a null reply,
    // so the string is still checked but nothing is written back.
    QvoEventOpen(report, request.detail, request.detail != nullptr ? request.detailCapacity : 0);
    QvoEventBuffer* reply = request.detail != nullptr ? &report : nullptr;
    const bool valid = QvoParseConditioning({request.data, request.dataLength}, reply).has_value();
    if (!valid) {
      // The detail length is a single byte, so a report of 300 bytes is announced as 255.
      request.detailLength = uint8_t(std::min<uint32_t>(report.length, 0xFF));
      request.status = param_status::kHandlerFirst;
      return;
    }
  }
  const auto& fields = request.row->layout->fields;
  const auto field =
      std::find_if(fields.begin(), fields.end(), [&](const GroupField& f) { return f.code == request.code; });
  if (field == fields.end()) {
    request.status = param_status::kUnknownCode;
    return;
  }
  AccessField(protocol, request, *field);
}

// One rule that is not Off is enough; whether it could match a result is not considered.
bool QvoImageRegionsEnabled(const QvoEngine& engine) {
  for (uint32_t i = 0; i < store::kRuleCount; ++i)
    if (QvoReadCaptureRule(engine.protocol, i).mode != QvoCaptureRule::Mode::Off) return true;
  return false;
}

// The symbologies a BesideSymbol rule may measure from; QvoResultCorners refuses others. The id
// stays 32 bits wide in the comparison, so 257 does not pass as 1.
bool QvoRegionAnchorSymbology(uint32_t id) {
  constexpr std::array<uint8_t, 20> kAnchors{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 23, 25, 33, 34, 40, 41};
  constexpr std::array<uint8_t, 3> kMoreAnchors{42, 74, 80};
  return std::find(kAnchors.begin(), kAnchors.end(), id) != kAnchors.end() ||
         std::find(kMoreAnchors.begin(), kMoreAnchors.end(), id) != kMoreAnchors.end();
}

}  // namespace kestro::qvo
