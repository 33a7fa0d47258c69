#include <algorithm>

#include "decoders/qvo/protocol/protocol.h"

namespace kestro::qvo {

namespace {

using namespace param_status;
namespace flag = request_flag;

// A setup group's whole read reply must fit the value scratch buffer that keeps protected values aside.
constexpr uint32_t kReplyLimit = 1778;
constexpr uint32_t kBitsPerWord = 16;

bool ListCodes(const QvoParamGroupDesc& desc, QvoParamRequest& request) {
  std::array<uint8_t, 256> codes{};
  const uint32_t count = DistinctCodes(desc.rules, codes);
  request.dataLength = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (request.data && request.dataLength < request.dataCapacity) {
      request.data[request.dataLength++] = codes[i];
    } else {
      request.status = kReplyFull;
    }
  }
  return true;
}

bool Denied(const QvoProtocol& protocol, QvoParamRequest& request) {
  if (protocol.permissions.empty() || protocol.bypass) return false;
  for (const PermissionEntry& entry : protocol.permissions) {
    if (entry.table != request.table || entry.group != request.group) continue;
    if (entry.code == 0) {
      request.status = kNoGroup;
      return true;
    }
    if (entry.code == request.code) {
      request.status = kUnknownCode;
      return true;
    }
  }
  return false;
}

uint32_t UpperLength(std::span<const QvoParamRule> rules, uint8_t code) {
  for (const QvoParamRule& rule : rules)
    if (rule.code == code && rule.kind == RuleKind::LengthRange) return rule.limits >> 8;
  return 0;
}

void CheckSize(const QvoParamGroupDesc& desc, QvoParamRequest& request) {
  std::array<uint8_t, 256> codes{};
  const uint32_t count = DistinctCodes(desc.rules, codes);
  if (count > 255 || count > kBitsPerWord * desc.protection.Count()) {
    request.status = kTooMany;
    return;
  }
  if (request.table != ParamTable::Setup) return;
  uint32_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    switch (ClassOf(codes[i])) {
      case ValueClass::None:
        break;
      case ValueClass::Byte:
        total += 3;
        break;
      case ValueClass::Word:
        total += 4;
        break;
      case ValueClass::String:
        total += 4 + UpperLength(desc.rules, codes[i]);
        break;
    }
  }
  if (total >= kReplyLimit) request.status = kTooMany;
}

void AccessProtection(const QvoParamGroupDesc& desc, QvoParamRequest& request) {
  ProtectionWords words = desc.protection;
  const int value = request.ValueByte();
  if (request.code == 0) {
    if (!request.Writes() || value < 0) {
      request.status = kUnknownCode;
      return;
    }
    // Two's complement of the value: 0 clears every bit, 1 sets every bit.
    for (uint32_t w = 0; w < words.Count(); ++w) words.Set(w, uint16_t(-value));
    return;
  }
  std::array<uint8_t, 256> codes{};
  const uint32_t count = DistinctCodes(desc.rules, codes);
  const uint32_t ordinal = uint32_t(std::find(codes.begin(), codes.begin() + count, request.code) - codes.begin());
  const uint32_t word = ordinal / kBitsPerWord;
  const uint16_t bit = uint16_t(1u << (ordinal % kBitsPerWord));
  if (word >= words.Count()) {
    request.status = kTooMany;
    return;
  }
  if (!request.Writes()) {
    if (!request.PutByte((words.Get(word) & bit) ? 1 : 0)) request.status = kReplyFull;
    return;
  }
  if (value < 0 || value > 1) {
    request.status = kOutOfRange;
    return;
  }
  words.Set(word, value ? uint16_t(words.Get(word) | bit) : uint16_t(words.Get(word) & ~bit));
}

void AnswerLimits(const QvoParamGroupDesc& desc, QvoParamRequest& request) {
  if (ClassOf(request.code) == ValueClass::None) return;  // a command has no limits: its entry is the answer
  const bool byteCode = ClassOf(request.code) == ValueClass::Byte;
  uint32_t low = 0;
  uint32_t high = byteCode ? 0xFF : 0xFFFF;
  for (const QvoParamRule& rule : desc.rules) {
    if (rule.code != request.code) continue;
    switch (rule.kind) {
      case RuleKind::ByteRange:
      case RuleKind::LengthRange:
        low = rule.limits & 0xFF;
        high = rule.limits >> 8;
        break;
      case RuleKind::WordMin:
      case RuleKind::SignedMin:
      case RuleKind::LengthMin:
        low = rule.limits;
        break;
      case RuleKind::WordMax:
      case RuleKind::SignedMax:
      case RuleKind::LengthMax:
        high = rule.limits;
        break;
      default:
        break;
    }
  }
  if (byteCode) {
    if (request.valueSize < 2 || !request.value) {
      request.status = kReplyFull;
      return;
    }
    request.value[0] = uint8_t(low);
    request.value[1] = uint8_t(high);
    return;
  }
  if (request.valueSize < 4 || !request.value) {
    request.status = kReplyFull;
    return;
  }
  request.value[0] = uint8_t(low >> 8);
  request.value[1] = uint8_t(low);
  request.value[2] = uint8_t(high >> 8);
  request.value[3] = uint8_t(high);
}

bool RulePasses(const QvoParamRule& rule, const QvoParamRequest& request) {
  const int byte = request.ValueByte();
  const int word = request.ValueWord();
  const uint32_t length = request.dataLength;
  const uint32_t low = rule.limits & 0xFF;
  const uint32_t high = rule.limits >> 8;
  switch (rule.kind) {
    case RuleKind::ByteRange:
      return byte >= 0 && uint32_t(byte) >= low && uint32_t(byte) <= high;
    case RuleKind::WordMin:
      return word >= 0 && uint32_t(word) >= rule.limits;
    case RuleKind::WordMax:
      return word >= 0 && uint32_t(word) <= rule.limits;
    case RuleKind::SignedMin:
      return word >= 0 && int16_t(word) >= int16_t(rule.limits);
    case RuleKind::SignedMax:
      return word >= 0 && int16_t(word) <= int16_t(rule.limits);
    case RuleKind::LengthRange:
      return length >= low && length <= high;
    case RuleKind::LengthMin:
      return length >= rule.limits;
    case RuleKind::LengthMax:
      return length <= rule.limits;
    case RuleKind::Any:
    case RuleKind::AnyValue:
      return true;
  }
  return false;
}

bool Validate(const QvoParamGroupDesc& desc, QvoParamRequest& request) {
  for (const QvoParamRule& rule : desc.rules) {
    if (rule.code != request.code || RulePasses(rule, request)) continue;
    request.status = kOutOfRange;
    return true;
  }
  return !request.Writes();
}

}  // namespace

uint32_t DistinctCodes(std::span<const QvoParamRule> rules, std::span<uint8_t, 256> codes) {
  uint32_t count = 0;
  for (const QvoParamRule& rule : rules) {
    uint32_t at = 0;
    while (at < count && codes[at] < rule.code) ++at;
    if (at < count && codes[at] == rule.code) continue;
    if (count == codes.size()) break;
    std::copy_backward(codes.begin() + at, codes.begin() + count, codes.begin() + count + 1);
    codes[at] = rule.code;
    ++count;
  }
  return count;
}

bool HasRule(std::span<const QvoParamRule> rules, uint8_t code) {
  return std::any_of(rules.begin(), rules.end(), [code](const QvoParamRule& rule) { return rule.code == code; });
}

bool QvoParamCheck(const QvoProtocol& protocol, const QvoParamGroupDesc& desc, QvoParamRequest& request) {
  if (request.code == 0 && request.listCodes) return ListCodes(desc, request);
  if (Denied(protocol, request)) return true;
  if (request.flags2 & flag::kSizeCheck) {
    CheckSize(desc, request);
    return true;
  }
  const bool protection = request.flags & flag::kProtection;
  if (!(protection && request.code == 0) && !HasRule(desc.rules, request.code)) {
    request.status = kUnknownCode;
    return true;
  }
  if (protection) {
    AccessProtection(desc, request);
    return true;
  }
  if (request.flags & flag::kLimits) {
    AnswerLimits(desc, request);
    return true;
  }
  if (request.flags & flag::kValidate) return Validate(desc, request);
  return false;
}

bool QvoParamRequest::PutByte(uint8_t byte) {
  if (valueSize < 1 || !value) return false;
  value[0] = byte;
  return true;
}

bool QvoParamRequest::PutWord(uint16_t word) {
  if (valueSize < 2 || !value) return false;
  value[0] = uint8_t(word >> 8);
  value[1] = uint8_t(word);
  return true;
}

bool QvoParamRequest::PutData(std::span<const uint8_t> bytes) {
  if (!data || bytes.size() > dataCapacity) {
    status = param_status::kReplyFull;
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), data);
  dataLength = uint16_t(bytes.size());
  return true;
}

uint16_t QvoPackedString::Length() const { return std::min<uint16_t>(LoadLe16(field_, 0), Capacity()); }

uint8_t QvoPackedString::At(uint16_t index) const {
  const uint16_t word = LoadLe16(field_, 2 + 2 * (index / 2));
  return index % 2 == 0 ? uint8_t(word >> 8) : uint8_t(word);
}

void QvoPackedString::Assign(std::span<const uint8_t> bytes) {
  const uint16_t length = uint16_t(std::min<size_t>(bytes.size(), Capacity()));
  std::fill(field_.begin(), field_.end(), 0);
  StoreLe16(field_, 0, length);
  QvoPackWords(bytes.first(length), field_.subspan(2));
}

uint16_t QvoPackedString::CopyTo(std::span<uint8_t> out) const {
  const uint16_t length = std::min<uint16_t>(Length(), uint16_t(std::min<size_t>(out.size(), 0xFFFF)));
  for (uint16_t i = 0; i < length; ++i) out[i] = At(i);
  return length;
}

void QvoPackWords(std::span<const uint8_t> bytes, std::span<uint8_t> words) {
  for (size_t i = 0; i < bytes.size() && i < words.size(); ++i) words[i ^ 1] = bytes[i];  // high half first, stored LE
}

void QvoUnpackWords(std::span<const uint8_t> words, std::span<uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size() && (i ^ 1) < words.size(); ++i) bytes[i] = words[i ^ 1];
}

void QvoParamWord(QvoParamRequest& request, std::span<uint8_t> store, uint32_t at) {
  if (request.Writes()) {
    const int word = request.ValueWord();
    if (word < 0) {
      request.status = param_status::kOutOfRange;
      return;
    }
    StoreLe16(store, at, uint16_t(word));
  } else if (!request.PutWord(LoadLe16(store, at))) {
    request.status = param_status::kReplyFull;
  }
}

void QvoParamByteString(QvoParamRequest& request, std::span<uint8_t> field) {
  QvoPackedString text(field);
  if (request.Writes()) {
    if (request.dataLength > text.Capacity() || (request.dataLength > 0 && !request.data)) {
      request.status = param_status::kOutOfRange;
      return;
    }
    text.Assign(std::span<const uint8_t>(request.data, request.dataLength));
    return;
  }
  const uint16_t length = text.Length();
  if (!request.data || length > request.dataCapacity) {
    request.status = param_status::kReplyFull;
    return;
  }
  request.dataLength = text.CopyTo(std::span(request.data, length));
}

}  // namespace kestro::qvo
