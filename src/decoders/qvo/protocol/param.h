// The vocabulary every setting group of engine M shares: parameter codes, validation rules, the request a group's
// handler receives, the packed strings of the stores, and the generic checking that each handler begins with.
#pragma once

#include <cstdint>
#include <span>

namespace kestro::qvo {

struct QvoProtocol;
struct QvoSettingGroupRow;

// The three registry tables. Their numbers are part of the store file's keys.
enum class ParamTable : uint32_t { Setup = 0, Command = 1, Status = 2 };
inline constexpr uint32_t kTableCount = 3;

// The top two bits of a parameter code say how long its value is.
enum class ValueClass : uint8_t { None = 0x00, Byte = 0x40, Word = 0x80, String = 0xC0 };
constexpr ValueClass ClassOf(uint8_t code) { return ValueClass(code & 0xC0); }
// Bytes of a value in a request entry, in front of a string's own bytes.
constexpr uint16_t FixedValueSize(uint8_t code) {
  switch (ClassOf(code)) {
    case ValueClass::None:
      return 0;
    case ValueClass::Byte:
      return 1;
    default:
      return 2;
  }
}

// Per-parameter answers.
namespace param_status {
inline constexpr uint8_t kOk = 0x00;
inline constexpr uint8_t kNoGroup = 0x81;  // also a group the engine model does not permit
inline constexpr uint8_t kUnknownCode = 0x82;
inline constexpr uint8_t kOutOfRange = 0x83;
inline constexpr uint8_t kTooMany = 0x84;
inline constexpr uint8_t kHandlerFirst = 0xC0;  // handler-specific, with detail bytes, up to 0xFE
inline constexpr uint8_t kHandlerLast = 0xFE;
inline constexpr uint8_t kReplyFull = 0xFF;
}  // namespace param_status

namespace request_flag {
inline constexpr uint8_t kProtection = 0x04;
inline constexpr uint8_t kValidate = 0x08;
inline constexpr uint8_t kLimits = 0x10;
inline constexpr uint8_t kWrite = 0x20;
inline constexpr uint8_t kExecute = 0x40;
// flags2
inline constexpr uint8_t kSizeCheck = 0x02;
inline constexpr uint8_t kNoApplyHook = 0x04;
}  // namespace request_flag

enum class RuleKind : uint8_t {
  ByteRange = 0,  // value byte within [low byte, high byte] of the limits
  WordMin = 1,
  WordMax = 2,
  LengthRange = 3,  // string length within [low byte, high byte]
  Any = 4,
  SignedMin = 5,
  SignedMax = 6,
  LengthMin = 7,
  LengthMax = 8,
  AnyValue = 9,
};

struct QvoParamRule {
  uint8_t code;
  RuleKind kind;
  uint16_t limits;
};

constexpr QvoParamRule Range(uint8_t code, uint8_t low, uint8_t high) {
  return {code, RuleKind::ByteRange, uint16_t(high << 8 | low)};
}
constexpr QvoParamRule Length(uint8_t code, uint8_t low, uint8_t high) {
  return {code, RuleKind::LengthRange, uint16_t(high << 8 | low)};
}

// One request for one parameter code of one group. It points into the caller's request and reply bytes and lives for
// one handler call.
struct QvoParamRequest {
  ParamTable table = ParamTable::Setup;
  uint8_t group = 0;
  uint8_t code = 0;
  uint8_t status = param_status::kOk;
  bool listCodes = false;    // with code 0: the group's code list, into the data area
  uint8_t* value = nullptr;  // 1 or 2 bytes, or a string's 2-byte length
  uint16_t valueSize = 0;
  uint8_t* data = nullptr;  // a string's bytes: in for writes, out for reads
  uint16_t dataLength = 0;
  uint16_t dataCapacity = 0;
  uint8_t* detail = nullptr;  // error detail a handler may give with a status of 0xC0..0xFE
  uint8_t detailLength = 0;
  uint8_t detailCapacity = 0;
  uint8_t flags = 0;
  uint8_t flags2 = 0;
  const QvoSettingGroupRow* row = nullptr;

  bool Writes() const { return flags & request_flag::kWrite; }
  bool Executes() const { return flags & request_flag::kExecute; }
  // The value byte, or nullopt-like -1 when the request holds none.
  int ValueByte() const { return valueSize >= 1 && value ? value[0] : -1; }
  int ValueWord() const { return valueSize >= 2 && value ? value[0] << 8 | value[1] : -1; }
  bool PutByte(uint8_t byte);
  bool PutWord(uint16_t word);
  // Copies a read answer into the data area: too little room answers 0xFF and copies nothing.
  bool PutData(std::span<const uint8_t> bytes);
};

// A group's protection words (one bit per code) as they lie in its store: little-endian u16 words.
struct ProtectionWords {
  std::span<uint8_t> bytes;
  uint32_t Count() const { return uint32_t(bytes.size() / 2); }
  uint16_t Get(uint32_t word) const { return uint16_t(bytes[2 * word] | bytes[2 * word + 1] << 8); }
  void Set(uint32_t word, uint16_t value) {
    bytes[2 * word] = uint8_t(value);
    bytes[2 * word + 1] = uint8_t(value >> 8);
  }
};

struct QvoParamGroupDesc {
  ProtectionWords protection;
  std::span<const QvoParamRule> rules;
};

// The generic part of every handler: code lists, permissions, size checks, protection bits, limits and validation.
// True when the request is answered (or failed); false when the handler must get or set the value itself.
bool QvoParamCheck(const QvoProtocol& protocol, const QvoParamGroupDesc& desc, QvoParamRequest& request);

// The distinct rule codes of a group in ascending order; returns how many.
uint32_t DistinctCodes(std::span<const QvoParamRule> rules, std::span<uint8_t, 256> codes);
bool HasRule(std::span<const QvoParamRule> rules, uint8_t code);

// Stores keep their numbers as little-endian bytes, so a saved store reads the same on every target.
inline uint16_t LoadLe16(std::span<const uint8_t> bytes, uint32_t at) {
  return uint16_t(bytes[at] | bytes[at + 1] << 8);
}
inline void StoreLe16(std::span<uint8_t> bytes, uint32_t at, uint16_t value) {
  bytes[at] = uint8_t(value);
  bytes[at + 1] = uint8_t(value >> 8);
}
inline void QvoPutU32Be(uint32_t value, uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (24 - 8 * i));
}

// A string in a store: u16 length, then its bytes two to a u16 word, the first byte in the high half.
class QvoPackedString {
 public:
  // `field` covers the length word and the packed words; its capacity in bytes follows from its size.
  explicit QvoPackedString(std::span<uint8_t> field) : field_(field) {}
  uint16_t Capacity() const { return uint16_t((field_.size() - 2) & ~size_t{1}); }
  // The stored length, never more than the field holds: a store loaded from a file may say anything.
  uint16_t Length() const;
  uint8_t At(uint16_t index) const;
  void Assign(std::span<const uint8_t> bytes);  // cut to the capacity
  uint16_t CopyTo(std::span<uint8_t> out) const;

 private:
  std::span<uint8_t> field_;
};

// Reads or writes a u16 store field for a request (big-endian on the wire).
void QvoParamWord(QvoParamRequest& request, std::span<uint8_t> store, uint32_t at);
// Reads or writes a packed string field for a request.
void QvoParamByteString(QvoParamRequest& request, std::span<uint8_t> field);
// Packs `count` bytes two to a word (first byte high) into little-endian words, and back.
void QvoPackWords(std::span<const uint8_t> bytes, std::span<uint8_t> words);
void QvoUnpackWords(std::span<const uint8_t> words, std::span<uint8_t> bytes);

}  // namespace kestro::qvo
