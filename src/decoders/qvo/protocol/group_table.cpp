// The registry's three tables. Their order fixes the store file's keys and the settings checksum: never reorder.
// Groups whose readers are not part of the library carry their store size and protection words here; their field
// tables belong beside those readers, and until then every code of theirs is unknown.
#include <array>

#include "decoders/qvo/linear/search/locator_store.h"
#include "decoders/qvo/linear/symbologies/codabar_store.h"
#include "decoders/qvo/linear/symbologies/codablock_store.h"
#include "decoders/qvo/linear/symbologies/code11_store.h"
#include "decoders/qvo/linear/symbologies/code128_store.h"
#include "decoders/qvo/linear/symbologies/code39_store.h"
#include "decoders/qvo/linear/symbologies/code93_store.h"
#include "decoders/qvo/linear/symbologies/composite_store.h"
#include "decoders/qvo/linear/symbologies/databar_store.h"
#include "decoders/qvo/linear/symbologies/ean_upc_store.h"
#include "decoders/qvo/linear/symbologies/interleaved25_store.h"
#include "decoders/qvo/linear/symbologies/matrix25_store.h"
#include "decoders/qvo/linear/symbologies/msi_store.h"
#include "decoders/qvo/linear/symbologies/pdf417_store.h"
#include "decoders/qvo/linear/symbologies/plessey_store.h"
#include "decoders/qvo/linear/symbologies/straight25_store.h"
#include "decoders/qvo/linear/symbologies/telepen_store.h"
#include "decoders/qvo/linear/symbologies/tlc39_store.h"
#include "decoders/qvo/protocol/groups.h"

namespace kestro::qvo {

namespace {

// Marks a row whose protection words fill the last bytes of its store. Lay replaces it with a real
// offset, so it does not reach the finished rows unless a size is too small for its words.
constexpr uint16_t kAtEnd = 0xFFFF;

// One registry row as written by hand: everything except the store offset, which Lay works out
// from the rows before it. The member defaults let a table-driven group stop after its layout. A
// group with its own handler must spell out the members before the one it changes, since the
// tables fill them by position.
struct RowShape {
  uint8_t groupId;
  // Count of 16-bit protection words, so they take twice this many bytes.
  uint16_t words;
  // Store bytes of the whole row, protection words and unused bytes included. A change here moves
  // the store of the rows that follow, in this table and in the later ones.
  uint32_t size;
  // Must be set in each row: WellFormed reads through this pointer, so a row left at null stops
  // the build. A group without fields points to kNoFields.
  const GroupSpec* layout = nullptr;
  GroupHandler handler = TableGroupHandler;
  GroupDefaults defaults = TableGroupDefaults;
  uint16_t protectionAt = kAtEnd;
};

// Turns the hand-written shapes into registry rows and packs their stores one behind the other
// with no gap, beginning at start. It runs at compile time, so offsets follow from the order and
// sizes of the shapes and are not kept by hand.
template <size_t N>
constexpr std::array<QvoSettingGroupRow, N> Lay(const std::array<RowShape, N>& shapes, uint32_t start) {
  std::array<QvoSettingGroupRow, N> rows{};
  uint32_t at = start;
  for (size_t i = 0; i < N; ++i) {
    const RowShape& shape = shapes[i];
    // For kAtEnd the words go to the end of the store: group 'j' has 4 bytes and one word, giving
    // 4 - 2 * 1 = 2. A size smaller than its words wraps around to a large offset, which
    // WellFormed then refuses. The explicit cast is needed because braces do not allow the 32-bit
    // result to narrow on its own.
    rows[i] = QvoSettingGroupRow{
        .groupId = shape.groupId,
        .handler = shape.handler,
        .protectionAt = uint16_t(shape.protectionAt == kAtEnd ? shape.size - 2 * shape.words : shape.protectionAt),
        .protectionWords = shape.words,
        .storeAt = at,
        .storeSize = shape.size,
        .defaults = shape.defaults,
        .layout = shape.layout,
    };
    at += shape.size;
  }
  return rows;
}

// Adds up the same sizes that Lay steps through, so the result is the first offset behind a table
// laid from 0. The next table starts there.
template <size_t N>
constexpr uint32_t TotalSize(const std::array<RowShape, N>& shapes) {
  uint32_t total = 0;
  for (const RowShape& shape : shapes) total += shape.size;
  return total;
}

// A plain linear module keeps its protection word behind its code string.
constexpr uint16_t kLinearProtection = 12;

// Group 'U', QR Code and Micro QR.
namespace qr {
// Rules bound the value a code accepts, while kFields says where it is kept; the two lists name
// the same codes. 0x90 to 0x92 and 'S' have an upper bound of 0, so zero is the one value they
// take.
constexpr auto kRules = std::to_array<QvoParamRule>({
    Range('@', 0, 1),
    Range('E', 0, 1),
    Range('F', 0, 1),
    Range('A', 0, 1),
    Range('D', 0, 1),
    {0x90, RuleKind::WordMax, 0},
    {0x91, RuleKind::WordMax, 0},
    {0x92, RuleKind::WordMax, 0},
    Range('S', 0, 0),
    Length(0xC0, 0, 4),
    Range('a', 0, 2),
    Range('B', 0, 2),
    Range('H', 0, 255),
});
// Bit fields give code, byte offset, first bit and width, so '@', 'E' and 'F' share byte 0 as bits
// 0, 1 and 2. The code string takes a length word and four characters, bytes 2 to 7. Zero fields
// occupy no store. The last field ends at byte 12, well before the protection word at 24 - 2 = 22.
constexpr auto kFields = std::to_array<GroupField>({
    BitField('@', 0, 0, 1),
    BitField('E', 0, 1, 1),
    BitField('F', 0, 2, 1),
    ByteField('A', 10),
    ByteField('D', 11),
    ZeroField(0x90),
    ZeroField(0x91),
    ZeroField(0x92),
    ZeroField('S'),
    StringField(0xC0, 2, 6),
    BitField('a', 8, 0, 16),  // a u16 set by a byte code
    ByteField('B', 12),
    ByteField('H', 1),
});
// code-identifier '*', code string "D1"
constexpr auto kDefaults = std::to_array<uint8_t>({0x00, '*', 0x02, 0x00, '1', 'D'});
// The default image is laid over the store from byte 0 and covers bytes 0 to 5: byte 1 is 'H',
// bytes 2 and 3 hold the string length 2, and "D1" follows as '1', 'D' because the first character
// sits in the high half of a little-endian word. Moving a field means moving its default byte too.
constexpr GroupSpec kSpec{kRules, kFields, kDefaults};
}  // namespace qr

// Group 'T', Data Matrix: flags (0x40, 'E', 'F', 'C', 'B'), eight reserved bytes, the code identifier, the
// identifier string, the enable-bit word, the raw-codeword mode.
namespace data_matrix {
constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('B', 0, 2),
    Range('E', 0, 1),
    Range('F', 0, 1),
    {0x90, RuleKind::WordMax, 0},
    {0x91, RuleKind::WordMax, 0},
    {0x92, RuleKind::WordMax, 0},
    Range('S', 0, 0),
    Length(0xC0, 0, 4),
    Range('a', 0, 3),
    Range('C', 0, 1),
    Range('H', 0, 255),
});
// Byte 0 packs five flags: 0x40, 'E', 'F' and 'C' in bits 0 to 3 and 'B' in bits 4 and 5, which is
// why the default 'B' = 2 is stored as 2 << 4 = 0x20. Bytes 16 and 17 are left out on purpose, as
// they belong to the protection word.
constexpr auto kFields = std::to_array<GroupField>({
    BitField(0x40, 0, 0, 1),
    BitField('B', 0, 4, 2),
    BitField('E', 0, 1, 1),
    BitField('F', 0, 2, 1),
    ZeroField(0x90),
    ZeroField(0x91),
    ZeroField(0x92),
    ZeroField('S'),
    StringField(0xC0, 10, 6),
    ByteField('a', 18),
    BitField('C', 0, 3, 1),
    ByteField('H', 9),
});
// 'B' = 2 (measured), code identifier '*', identifier "D0"
constexpr auto kDefaults = std::to_array<uint8_t>({0x20, 0, 0, 0, 0, 0, 0, 0, 0, '*', 0x02, 0x00, '0', 'D'});
constexpr GroupSpec kSpec{kRules, kFields, kDefaults};
// The word lies between the identifier string, which ends at byte 15, and 'a' at byte 18. With
// kAtEnd it would land on 20 - 2 = 18, on top of 'a', and WellFormed would stop the build.
constexpr uint16_t kEnableWordAt = 16;
}  // namespace data_matrix

// Groups that Data Matrix, MaxiCode, Aztec and Han Xin readers own: their enable bit.
namespace matrix_enable {
constexpr auto kRules = std::to_array<QvoParamRule>({Range(0x40, 0, 1)});
constexpr auto kFields = std::to_array<GroupField>({BitField(0x40, 0, 0, 1)});
constexpr GroupSpec kSpec{kRules, kFields, {}};
}  // namespace matrix_enable

// MaxiCode ('R') and Han Xin ('Z') keep one more bit beside it, as the setting translation sends them.
namespace maxicode_group {
constexpr auto kRules = std::to_array<QvoParamRule>({Range(0x40, 0, 1), Range(0x5E, 0, 1)});
constexpr auto kFields = std::to_array<GroupField>({BitField(0x40, 0, 0, 1), BitField(0x5E, 0, 1, 1)});
constexpr GroupSpec kSpec{kRules, kFields, {}};
}  // namespace maxicode_group
namespace hanxin_group {
constexpr auto kRules = std::to_array<QvoParamRule>({Range(0x40, 0, 1), Range(0x42, 0, 1)});
constexpr auto kFields = std::to_array<GroupField>({BitField(0x40, 0, 0, 1), BitField(0x42, 0, 1, 1)});
constexpr GroupSpec kSpec{kRules, kFields, {}};
}  // namespace hanxin_group

// The postal groups: the enable bit, and for Postnet and Planet whether the check digit is sent.
namespace postal_group {
constexpr auto kRules = std::to_array<QvoParamRule>({Range(0x40, 0, 1)});
constexpr auto kFields = std::to_array<GroupField>({BitField(0x40, 0, 0, 1)});
constexpr GroupSpec kSpec{kRules, kFields, {}};
// Used only for the ids '0' and '1', which Postal picks out. The extra bit goes beside the enable
// bit, so all postal rows can keep the same 12-byte store.
constexpr auto kCheckRules = std::to_array<QvoParamRule>({Range(0x40, 0, 1), Range(0x54, 0, 1)});
constexpr auto kCheckFields = std::to_array<GroupField>({BitField(0x40, 0, 0, 1), BitField(0x54, 0, 1, 1)});
constexpr GroupSpec kCheckSpec{kCheckRules, kCheckFields, {}};
}  // namespace postal_group

// Group '{', the decode core: where the linear scans lie and how far the search goes. The two words are set by byte
// codes and read back by their low byte.
namespace decode_core_group {
// Small-matrix search has a second rule, which widens nothing: its range stays 0..2.
constexpr uint16_t kSmallMatrixLimit = 3;
constexpr auto kRules = std::to_array<QvoParamRule>({
    Range('@', 0, 1),
    Range('G', 0, 4),
    Range('R', 0, 2),
    {'R', RuleKind::AnyValue, kSmallMatrixLimit},
    Range('S', 0, 1),
    Range('T', 0, 1),
    Range('W', 0, 1),
});
// '@' and 'G' start on even offsets and cover only the low byte of their words. Bytes 1 and 3
// belong to no field here.
constexpr auto kFields = std::to_array<GroupField>({
    BitField('@', 0, 0, 8),
    BitField('G', 2, 0, 8),
    ByteField('R', 4),
    ByteField('S', 5),
    ByteField('T', 6),
    ByteField('W', 7),
});
constexpr auto kDefaults = std::to_array<uint8_t>({1});  // full search
constexpr GroupSpec kSpec{kRules, kFields, kDefaults};
}  // namespace decode_core_group

// Group 'j', capture control: six bits, all on by default.
namespace capture_control {
constexpr auto kRules = std::to_array<QvoParamRule>(
    {Range('m', 0, 1), Range('h', 0, 1), Range('i', 0, 1), Range('l', 0, 1), Range('j', 0, 1), Range('k', 0, 1)});
constexpr auto kFields =
    std::to_array<GroupField>({BitField('m', 0, 0, 1), BitField('h', 0, 1, 1), BitField('i', 0, 2, 1),
                               BitField('l', 0, 3, 1), BitField('j', 0, 4, 1), BitField('k', 0, 5, 1)});
// 0x3F sets bits 0 to 5, one for each field above. Switching off 'l', bit 3, would leave 0x37. A
// seventh flag that should start on needs its bit added here as well.
constexpr auto kDefaults = std::to_array<uint8_t>({0x3F});
constexpr GroupSpec kSpec{kRules, kFields, kDefaults};
}  // namespace capture_control

// Group 'v', four capture rules: each code plus the rule index 0..3 selects a field of that rule.
namespace capture_rules {
namespace store = capture_rule_store;
// One setting that exists once per capture rule. Rules and Fields each expand it into four
// entries, so code and offset are those of rule 0.
struct RuleField {
  uint8_t code;
  FieldShape shape;
  uint16_t offset;
  QvoParamRule rule;  // for code + 0
};
constexpr QvoParamRule kAnyWord{0, RuleKind::WordMax, 0xFFFF};
// The limit is a 16-bit pattern read as signed: 0x8001 is -32767. The one value left out is
// 0x8000, -32768, which has no positive counterpart.
constexpr QvoParamRule kSignedWord{0, RuleKind::SignedMin, 0x8001};  // -32767..32767
// Each base code is a multiple of four, which leaves code + 0 to code + 3 for the four rules
// without touching the next setting. A new entry must keep that spacing and use bytes inside the
// kRuleBytes of one rule.
constexpr auto kRuleFields = std::to_array<RuleField>({
    {0x40, FieldShape::Bits, store::kMode, Range(0, 0, 4)},
    {0x44, FieldShape::Bits, store::kSymbology, Range(0, 0, 80)},
    {0x80, FieldShape::Word, store::kLength, kAnyWord},
    {0xC0, FieldShape::PackedString, store::kPattern, Length(0, 0, 26)},
    {0x48, FieldShape::Bits, store::kPreCheck, Range(0, 0, 2)},
    {0x50, FieldShape::Bits, store::kMinimumSize, Range(0, 0, 100)},
    {0x84, FieldShape::Word, store::kOffsetX, kSignedWord},
    {0x88, FieldShape::Word, store::kOffsetY, kSignedWord},
    {0x8C, FieldShape::Word, store::kWidth, kAnyWord},
    {0x90, FieldShape::Word, store::kHeight, kAnyWord},
    {0x94, FieldShape::Word, store::kUnit, kAnyWord},
    {0x98, FieldShape::Word, store::kSymbolHeight, kAnyWord},
    {0x60, FieldShape::Bits, store::kScaleMode, Range(0, 0, 5)},
    {0x64, FieldShape::Bits, store::kBinarize, Range(0, 0, 1)},
    {0x68, FieldShape::Bits, store::kFileFormat, Range(0, 0, 2)},
    {0x5C, FieldShape::Bits, store::kQuality, Range(0, 0, 100)},
    {0x6C, FieldShape::Bits, store::kStretch, Range(0, 0, 1)},
    {0x70, FieldShape::Bits, store::kSharpen, Range(0, 0, 1)},
    {0x74, FieldShape::Bits, store::kSmoothing, Range(0, 0, 255)},
    {0x54, FieldShape::Bits, store::kSnapping, Range(0, 0, 3)},
    {store::kParametersCode, FieldShape::PackedString, store::kParameters, Length(0, 0, 50)},
});
constexpr size_t kCodes = kRuleFields.size() * store::kRuleCount;
// Walks setting by setting and, within a setting, rule by rule. For i = 5 the division gives entry
// 1 (code 0x44) and the remainder gives rule 1, so the result is code 0x45 with the limits of
// 0x44. The code is overwritten after the copy because the template rules carry 0.
constexpr std::array<QvoParamRule, kCodes> Rules() {
  std::array<QvoParamRule, kCodes> rules{};
  for (size_t i = 0; i < kCodes; ++i) {
    const RuleField& f = kRuleFields[i / store::kRuleCount];
    rules[i] = f.rule;
    rules[i].code = uint8_t(f.code + i % store::kRuleCount);
  }
  return rules;
}
// Expands in the same order as Rules. For i = 14 it takes entry 3, the pattern, and rule 2: code
// 0xC2 at offset 2 * 106 + 4 = 216. The last field ends at 4 * 106 = 424, so the mark byte there
// is reached by no code of this table.
constexpr std::array<GroupField, kCodes> Fields() {
  std::array<GroupField, kCodes> fields{};
  for (size_t i = 0; i < kCodes; ++i) {
    const RuleField& f = kRuleFields[i / store::kRuleCount];
    const uint32_t rule = uint32_t(i % store::kRuleCount);
    const uint16_t offset = uint16_t(rule * store::kRuleBytes + f.offset);
    // Width counts bits for bit fields and words, but bytes for packed strings. The two strings
    // have the same shape, so the pattern is told apart by its offset and tested first; without
    // that it would get the 52 bytes of the parameter string and run into the settings behind it.
    const uint8_t width = f.offset == store::kPattern           ? store::kPatternBytes
                          : f.shape == FieldShape::PackedString ? store::kParameterBytes
                          : f.shape == FieldShape::Word         ? 16
                                                                : 8;
    fields[i] = {uint8_t(f.code + rule), f.shape, offset, 0, width};
  }
  return fields;
}
constexpr auto kRules = Rules();
constexpr auto kFields = Fields();
constexpr GroupSpec kSpec{kRules, kFields, {}};
}  // namespace capture_rules

// Group 's', event options.
namespace event_options {
constexpr auto kRules = std::to_array<QvoParamRule>(
    {Range(0x41, 0, 1), Range(0x42, 0, 1), Range(0x43, 0, 1), Range(0x44, 0, 1), Range(0x50, 0, 1)});
// The bits must agree with the event_option masks in groups.h: 0x41 to 0x44 are bits 0 to 3 and
// 0x50 is bit 4, the value of kAppendNotices. Moving a bit in one place alone would make a setting
// switch a different option.
constexpr auto kFields =
    std::to_array<GroupField>({BitField(0x41, 0, 0, 1), BitField(0x42, 0, 1, 1), BitField(0x43, 0, 2, 1),
                               BitField(0x44, 0, 3, 1), BitField(0x50, 0, 4, 1)});
constexpr GroupSpec kSpec{kRules, kFields, {}};
}  // namespace event_options

// Group '7', postal options: a word of a flag and a character, then a short string.
namespace postal_options {
constexpr auto kRules = std::to_array<QvoParamRule>({Range(0x40, 0, 1), Range(0x48, 0, 255), Length(0xC0, 0, 4)});
// The character starts at bit 1 and so runs over into the next byte: flag 1 with 'A' (0x41) gives
// 0x41 << 1 | 1 = 0x83, and a character of 0x80 or above sets bit 8. Code that reads it must take
// the whole 16-bit word, not the first byte.
constexpr auto kFields =
    std::to_array<GroupField>({BitField(0x40, 0, 0, 1), BitField(0x48, 0, 1, 8), StringField(0xC0, 2, 6)});
constexpr GroupSpec kSpec{kRules, kFields, {}};
}  // namespace postal_options

// Group 'q', reread timing.
namespace reread_timing {
constexpr uint16_t kLongestTimeoutMs = 2550;
constexpr auto kRules = std::to_array<QvoParamRule>({
    {0x80, RuleKind::WordMax, kLongestTimeoutMs},
    {0x81, RuleKind::WordMax, kLongestTimeoutMs},
    Range(0x40, 0, 10),
    Range(0x43, 1, 10),
    Range(0x41, 0, 1),
    Range(0x42, 0, 100),
});
// Byte 5 belongs to no field. The default list therefore has to count through it to put its 1 into
// byte 6, code 0x43, whose range starts at 1 and would not admit a zero. Its first two bytes, 0xE8
// and 0x03, are 0x03E8 = 1000.
constexpr auto kFields = std::to_array<GroupField>({WordField(0x80, 0), WordField(0x81, 2), ByteField(0x40, 4),
                                                    ByteField(0x43, 6), ByteField(0x41, 7), ByteField(0x42, 8)});
// T1 1000 ms, one symbol collected per read
constexpr auto kDefaults = std::to_array<uint8_t>({0xE8, 0x03, 0, 0, 0, 0, 1});
constexpr GroupSpec kSpec{kRules, kFields, kDefaults};
}  // namespace reread_timing

// Group 0x60, output control: identifier placement and width output, in the first byte.
namespace output_control {
constexpr auto kRules = std::to_array<QvoParamRule>({Range(0x40, 0, 3), Range(0x42, 0, 1), Range(0x43, 0, 2)});
// The three values sit side by side in bits 0 to 1, bit 2 and bits 3 to 4. With all of them at
// their maximum the byte is 3 + (1 << 2) + (2 << 3) = 23.
constexpr auto kFields =
    std::to_array<GroupField>({BitField(0x40, 0, 0, 2), BitField(0x42, 0, 2, 1), BitField(0x43, 0, 3, 2)});
constexpr GroupSpec kSpec{kRules, kFields, {}};
}  // namespace output_control

// Group 'Y', result collection and the code filter.
namespace multi_code {
namespace at = multi_code_store;
// The slot count is also built into the store offsets of multi_code_store, the upper limit of code
// 0x41 and the code ranges tested in QvoMultiCodeHandler. Changing it here alone would make them
// disagree.
constexpr uint8_t kSlots = 8;
constexpr uint8_t kLargestSymbology = 80;
// Characters, not bytes: the field takes kShortStringSize, 6 bytes, because a length word comes
// first.
constexpr uint8_t kShortString = 4;

// Eight single codes before the slots and three short strings after them make 11, and each slot
// adds a symbology, a length and a pattern: 11 + 3 * 8 = 35. One entry too many fails to compile,
// but one too few leaves a default entry at the end of the array, so keep this in step with both
// functions below.
constexpr size_t kCodeCount = 11 + 3 * kSlots;

// Lists the codes in the same order as MakeFields. Slot k uses 0x50 + k, 0x80 + k and 0xC0 + k, so
// slot 7 ends at 0x57, 0x87 and 0xC7, clear of the single codes 0x90 and 0xD0.
constexpr std::array<QvoParamRule, kCodeCount> MakeRules() {
  std::array<QvoParamRule, kCodeCount> rules{};
  size_t n = 0;
  rules[n++] = Range(0x40, 0, 2);
  // The slot count starts at 2, so a store filled with zeros would be out of range. MakeDefaults
  // sets it to 2 for that reason.
  rules[n++] = Range(0x41, 2, 8);
  rules[n++] = Range(0x42, 0, 1);
  rules[n++] = Range(0x43, 0, 1);
  rules[n++] = Range(0x44, 0, 3);
  rules[n++] = Range(0x48, 0, 255);
  rules[n++] = Range(0x49, 0, 255);
  rules[n++] = {0x90, RuleKind::Any, 0};
  for (uint8_t k = 0; k < kSlots; ++k) {
    rules[n++] = Range(uint8_t(0x50 + k), 0, kLargestSymbology);
    rules[n++] = {uint8_t(0x80 + k), RuleKind::Any, 0};
    rules[n++] = Length(uint8_t(0xC0 + k), 0, at::kPatternCapacity);
  }
  rules[n++] = Length(0xD0, 0, kShortString);
  rules[n++] = Length(0xD1, 0, kShortString);
  rules[n++] = Length(0xD2, 0, kShortString);
  return rules;
}
constexpr auto kRules = MakeRules();

// Slot fields are spaced by their size: symbologies and lengths by 2 bytes, patterns by 28. For k
// = 7 the pattern starts at 42 + 28 * 7 = 238 and ends just before kCompleteExtra at 266.
constexpr std::array<GroupField, kCodeCount> MakeFields() {
  std::array<GroupField, kCodeCount> fields{};
  size_t n = 0;
  fields[n++] = ByteField(0x40, at::kMode);
  fields[n++] = ByteField(0x41, at::kSlotCount);
  fields[n++] = ByteField(0x42, at::kDeliverIncomplete);
  fields[n++] = ByteField(0x43, at::kReportProgress);
  fields[n++] = ByteField(0x44, at::kPlacement);
  fields[n++] = ByteField(0x48, at::kCompleteIdentifier);
  fields[n++] = ByteField(0x49, at::kIncompleteIdentifier);
  fields[n++] = WordField(0x90, at::kTimeout);
  for (uint8_t k = 0; k < kSlots; ++k) {
    fields[n++] = BitField(uint8_t(0x50 + k), uint16_t(at::kSlotSymbologies + 2 * k), 0, 16);  // a u16 set by a byte
    fields[n++] = WordField(uint8_t(0x80 + k), uint16_t(at::kSlotLengths + 2 * k));
    fields[n++] = StringField(uint8_t(0xC0 + k), uint16_t(at::kPatterns + at::kPatternSize * k), at::kPatternSize);
  }
  fields[n++] = StringField(0xD0, at::kCompleteExtra, at::kShortStringSize);
  fields[n++] = StringField(0xD1, at::kIncompleteExtra, at::kShortStringSize);
  fields[n++] = StringField(0xD2, at::kSeparator, at::kShortStringSize);
  return fields;
}
constexpr auto kFields = MakeFields();

// Two slots, every pattern "*", both code identifiers '*', the texts "UDM0" and "UDM1", the separator CR LF. Packed
// strings hold their length and then their bytes two to a word, the first in the high half, little-endian words.
constexpr std::array<uint8_t, at::kProtection> MakeDefaults() {
  // The image stops at kProtection, so these defaults do not cover the protection words. Bytes not
  // named below stay zero, which gives mode 0, off.
  std::array<uint8_t, at::kProtection> bytes{};
  bytes[at::kSlotCount] = 2;
  bytes[at::kCompleteIdentifier] = '*';
  bytes[at::kIncompleteIdentifier] = '*';
  const auto put = [&bytes](uint32_t field, const char* text, uint16_t length) {
    bytes[field] = uint8_t(length);
    // i ^ 1 swaps the two bytes of each word, so that the first character lands in the high half.
    // "UDM0" becomes 4, 0, 'D', 'U', '0', 'M'. A text of odd length also works: "*" goes to field
    // + 3 and leaves a zero at field + 2.
    for (uint16_t i = 0; i < length; ++i) bytes[field + 2 + (i ^ 1)] = uint8_t(text[i]);
  };
  for (uint32_t k = 0; k < kSlots; ++k) put(at::kPatterns + at::kPatternSize * k, "*", 1);
  put(at::kCompleteExtra, "UDM0", 4);
  put(at::kIncompleteExtra, "UDM1", 4);
  put(at::kSeparator, "\r\n", 2);
  return bytes;
}
constexpr auto kDefaults = MakeDefaults();
constexpr GroupSpec kSpec{kRules, kFields, kDefaults};
}  // namespace multi_code

// Group 't', command symbols and automatic saving.
namespace command_options {
constexpr auto kRules = std::to_array<QvoParamRule>({Range(0x40, 0, 2), Range(0x41, 0, 1), Range(0x42, 0, 1)});
constexpr auto kFields = std::to_array<GroupField>({ByteField(0x40, 0), ByteField(0x41, 1), ByteField(0x42, 2)});
constexpr GroupSpec kSpec{kRules, kFields, {}};
}  // namespace command_options

// Command-table groups: their rules only, the handlers act.
namespace system_commands {
constexpr auto kRules =
    std::to_array<QvoParamRule>({{0x01, RuleKind::Any, 0}, {0x03, RuleKind::Any, 0}, {0x05, RuleKind::Any, 0}});
constexpr GroupSpec kSpec{kRules, {}, {}};
}  // namespace system_commands
namespace capture_action {
constexpr auto kRules = std::to_array<QvoParamRule>({Range('B', 0, 3)});
constexpr GroupSpec kSpec{kRules, {}, {}};
}  // namespace capture_action
namespace bypass {
constexpr auto kRules = std::to_array<QvoParamRule>({Range(0x46, 0, 1)});
constexpr GroupSpec kSpec{kRules, {}, {}};
}  // namespace bypass
namespace actions {
constexpr auto kRules = std::to_array<QvoParamRule>(
    {Range(0x41, 0, 1), Range(0x42, 0, 1), Range(0x43, 0, 2), Range(0x45, 0, 2), Range(0x7F, 0, 1)});
constexpr GroupSpec kSpec{kRules, {}, {}};
}  // namespace actions
namespace profile_commands {
constexpr uint16_t kLongestName = 100;
constexpr uint16_t kLongestItem = 2150;
constexpr auto kRules = std::to_array<QvoParamRule>({{0xC4, RuleKind::LengthMax, kLongestName},
                                                     {0xC2, RuleKind::LengthMax, kLongestName},
                                                     {0xC1, RuleKind::LengthMax, kLongestItem}});
constexpr GroupSpec kSpec{kRules, {}, {}};
}  // namespace profile_commands
namespace decoder_control {
constexpr auto kRules = std::to_array<QvoParamRule>(
    {{0x02, RuleKind::Any, 0}, {0x06, RuleKind::Any, 0}, Range(0x40, 0, 1), {0x41, RuleKind::Any, 0}});
constexpr GroupSpec kSpec{kRules, {}, {}};
}  // namespace decoder_control

// Status-table groups.
namespace counters {
constexpr auto kRules = std::to_array<QvoParamRule>(
    {{0x80, RuleKind::Any, 0}, {0xC0, RuleKind::Any, 0}, {0xC1, RuleKind::Any, 0}, {0xC2, RuleKind::Any, 0}});
constexpr GroupSpec kSpec{kRules, {}, {}};
}  // namespace counters
namespace version {
constexpr auto kRules = std::to_array<QvoParamRule>({{0xC0, RuleKind::Any, 0},
                                                     {0xC1, RuleKind::Any, 0},
                                                     {0xC2, RuleKind::Any, 0},
                                                     {0xC4, RuleKind::Any, 0},
                                                     {0xCA, RuleKind::Any, 0}});
constexpr GroupSpec kSpec{kRules, {}, {}};
}  // namespace version
namespace library_status {
constexpr auto kRules =
    std::to_array<QvoParamRule>({{0x40, RuleKind::Any, 0}, {0x43, RuleKind::Any, 0}, {0xC0, RuleKind::Any, 0}});
constexpr GroupSpec kSpec{kRules, {}, {}};
}  // namespace library_status
namespace profile_status {
constexpr auto kRules = std::to_array<QvoParamRule>({{0xC2, RuleKind::AnyValue, 0}, {0xC3, RuleKind::AnyValue, 0}});
constexpr GroupSpec kSpec{kRules, {}, {}};
}  // namespace profile_status

// An empty layout for rows that have a store but no codes here. It stands in for null, which
// WellFormed could not read through.
constexpr GroupSpec kNoFields{};

// A row with the table handler, the table defaults and its protection words at the end. A row that
// differs in one of these is written out in full.
constexpr RowShape Plain(uint8_t id, uint16_t words, uint32_t size, const GroupSpec* layout = &kNoFields) {
  return {id, words, size, layout};
}
// The ids are characters, not numbers: '0' and '1' get the layout with the extra bit, the others
// the enable bit alone. The protection word falls at 12 - 2 = 10.
constexpr RowShape Postal(uint8_t id) {
  return Plain(id, 1, 12, id == '0' || id == '1' ? &postal_group::kCheckSpec : &postal_group::kSpec);
}

// The order decides each row's store offset, so a new row shifts those behind it. The 16-byte
// linear rows name their protection offset because the word sits at 12 with two bytes behind it,
// where kAtEnd would give 14. The capture rules take 424 bytes of rules, a mark byte and a filler
// byte, then six words from 426 to 438.
constexpr auto kSetupShapes = std::to_array<RowShape>({
    {code39_store::kGroup, 1, code39_store::kSize, &code39_store::kSpec, code39_store::Handler, TableGroupDefaults,
     kLinearProtection},  // Code 39, Code 39 CPI
    {codabar_store::kGroup, 1, 16, &codabar_store::kSpec, TableGroupHandler, TableGroupDefaults, kLinearProtection},
    {code93_store::kGroup, 1, 16, &code93_store::kSpec, TableGroupHandler, TableGroupDefaults, kLinearProtection},
    {code128_store::kGroup, 2, code128_store::kSize, &code128_store::kSpec, code128_store::Handler, TableGroupDefaults,
     code128_store::kProtectionAt},  // Code 128, GS1-128, ISBT 128
    {interleaved25_store::kGroup, 1, 16, &interleaved25_store::kSpec, interleaved25_store::Handler, TableGroupDefaults,
     kLinearProtection},
    {straight25_store::kGroup, 1, 16, &straight25_store::kSpec, TableGroupHandler, TableGroupDefaults,
     kLinearProtection},
    {matrix25_store::kGroup, 1, 16, &matrix25_store::kSpec, TableGroupHandler, TableGroupDefaults, kLinearProtection},
    {ean_upc_store::kGroup, 2, 36, &ean_upc_store::kSpec, ean_upc_store::Handler, TableGroupDefaults,
     kAtEnd},  // EAN/UPC
    {code11_store::kGroup, 1, 16, &code11_store::kSpec, TableGroupHandler, TableGroupDefaults, kLinearProtection},
    {msi_store::kGroup, 1, 16, &msi_store::kSpec, TableGroupHandler, TableGroupDefaults, kLinearProtection},
    {plessey_store::kGroup, 1, 16, &plessey_store::kSpec, TableGroupHandler, TableGroupDefaults, kLinearProtection},
    {telepen_store::kGroup, 1, 16, &telepen_store::kSpec, TableGroupHandler, TableGroupDefaults, kLinearProtection},
    {pdf417_store::kGroup, 2, pdf417_store::kSize, &pdf417_store::kSpec, TableGroupHandler, TableGroupDefaults, kAtEnd},
    {databar_store::kGroup, 1, databar_store::kSize, &databar_store::kSpec},  // GS1 DataBar
    {composite_store::kGroup, 2, composite_store::kSize, &composite_store::kSpec, TableGroupHandler, TableGroupDefaults,
     composite_store::kProtectionAt},  // composite linkage
    {tlc39_store::kGroup, 1, tlc39_store::kSize, &tlc39_store::kSpec, TableGroupHandler, TableGroupDefaults,
     tlc39_store::kProtectionAt},                  // TLC39
    Plain('{', 1, 12, &decode_core_group::kSpec),  // decode core
    {capture_rule_store::kGroup, 6, 438, &capture_rules::kSpec, QvoCaptureRulesHandler, QvoCaptureRulesDefaults,
     426},  // four capture rules and a mark byte
    {locator_settings::kGroup, 1, 68, &locator_settings::kSpec, locator_settings::Handler},  // image-based locator
    Plain('j', 1, 4, &capture_control::kSpec),
    {'Y', 3, multi_code_store::kSize, &multi_code::kSpec, QvoMultiCodeHandler},  // result collection and code filter
    Plain(group_id::kScripts, 1, 206),  // no interpreter: nothing can switch scripts on
    Postal(':'),                        // Intelligent Mail
    Postal('0'),
    Postal('1'),
    Postal('2'),
    Postal('4'),
    Postal('3'),
    Postal('6'),
    {group_id::kPostalOptions, 1, 12, &postal_options::kSpec, TableGroupHandler, QvoPostalOptionsDefaults, 8},
    Postal('5'),
    Postal('9'),
    Plain('Z', 1, 20, &hanxin_group::kSpec),    // Han Xin
    Plain('R', 1, 20, &maxicode_group::kSpec),  // MaxiCode
    Plain('S', 1, 20, &matrix_enable::kSpec),   // Aztec
    {'T', 1, 20, &data_matrix::kSpec, TableGroupHandler, TableGroupDefaults,
     data_matrix::kEnableWordAt},  // Data Matrix
    Plain(group_id::kQrCode, 1, 24, &qr::kSpec),
    {codablock_store::kGroup, 1, codablock_store::kSize, &codablock_store::kSpec, TableGroupHandler, TableGroupDefaults,
     codablock_store::kProtectionAt},  // Codablock A and F
    {group_id::kEventOptions, 1, 4, &event_options::kSpec, TableGroupHandler, QvoEventOptionsDefaults},
    Plain(0x60, 1, 4, &output_control::kSpec),  // result output control
    Plain(group_id::kRereadTiming, 1, 12, &reread_timing::kSpec),
    {group_id::kCommandOptions, 1, 6, &command_options::kSpec, QvoCommandOptionsHandler},
    Plain(group_id::kEditing, 3, 988),  // no editing programs: nothing can switch them on
});

// A command or status row has no settings to keep, so its 2-byte store is nothing but the
// protection word at offset 0. A field that takes store bytes would overlap that word or run past
// the end, and WellFormed would refuse it.
constexpr RowShape Action(uint8_t id, const GroupSpec* layout, GroupHandler handler) {
  return {id, 1, 2, layout, handler, TableGroupDefaults, 0};
}

// Three rows share the id kLibrary, so the id alone does not single out a row. Their rules name
// separate codes: 0x01, 0x03 and 0x05 in the first, 'B' in the second, 0x02, 0x06, 0x40 and 0x41
// in the third. A new code must not repeat one of another row with the same id.
constexpr auto kCommandShapes = std::to_array<RowShape>({
    Action(group_id::kLibrary, &system_commands::kSpec, QvoSystemCommandHandler),
    Action(group_id::kLibrary, &capture_action::kSpec, QvoCaptureActionHandler),
    Action(group_id::kBypass, &bypass::kSpec, QvoBypassCommandHandler),
    Action(group_id::kActions, &actions::kSpec, QvoActionCommandHandler),
    Action(group_id::kProfiles, &profile_commands::kSpec, QvoProfileCommandHandler),
    Action(group_id::kLibrary, &decoder_control::kSpec, QvoDecoderControlHandler),
});

// Ids need to be distinct only within their own table and role: kVersion and kBypass are both '0',
// a postal id in the setup table.
constexpr auto kStatusShapes = std::to_array<RowShape>({
    Action(group_id::kCounters, &counters::kSpec, QvoCounterStatusHandler),
    Action(group_id::kVersion, &version::kSpec, QvoVersionStatusHandler),
    Action(group_id::kLibrary, &library_status::kSpec, QvoLibraryStatusHandler),
    Action(group_id::kProfiles, &profile_status::kSpec, QvoProfileStatusHandler),
});

// The shape arrays take their length from their contents, so adding or dropping a row stops the
// build until the declared count is changed with it.
static_assert(kSetupShapes.size() == kSetupRowCount);
static_assert(kCommandShapes.size() == kCommandRowCount);
static_assert(kStatusShapes.size() == kStatusRowCount);

constexpr auto kSetupRows = Lay(kSetupShapes, 0);
// Continues where the setup rows end, so the three tables share one arena without overlap. The six
// command rows take 12 bytes, and the status rows follow directly.
constexpr auto kCommandRows = Lay(kCommandShapes, TotalSize(kSetupShapes));
constexpr auto kStatusRows = Lay(kStatusShapes, TotalSize(kSetupShapes) + TotalSize(kCommandShapes));

// Checks the hand-written offsets against each row's store: protection words, fields and defaults
// must fit, and no field may lie on the protection words. Fields are not compared with one
// another, since flags share a byte by design.
constexpr bool WellFormed(std::span<const QvoSettingGroupRow> rows) {
  for (const QvoSettingGroupRow& row : rows) {
    if (uint32_t(row.protectionAt) + 2u * row.protectionWords > row.storeSize) return false;
    for (const GroupField& field : row.layout->fields) {
      // Bytes a field touches from its offset on. Bit fields round up from their last bit, so the
      // postal character with first bit 1 and width 8 gives (1 + 8 + 7) / 8 = 2. A packed string
      // already states its width in bytes.
      const uint32_t bytes = field.shape == FieldShape::Bits   ? (field.firstBit + field.width + 7u) / 8
                             : field.shape == FieldShape::Word ? 2u
                             : field.shape == FieldShape::Zero ? 0u
                                                               : uint32_t(field.width);
      // Both ranges leave out their end, so a field may finish exactly where the words begin: the
      // postal option string covers 2 to 7 and its word starts at 8. Both halves of the test are
      // needed, because fields may also lie behind the words.
      if (field.offset + bytes > row.protectionAt && field.offset < row.protectionAt + 2u * row.protectionWords)
        return false;
      if (field.offset + bytes > row.storeSize) return false;
    }
    if (row.layout->defaults.size() > row.storeSize) return false;
  }
  return true;
}
// Runs at compile time, so a row with a bad offset stops the build and costs nothing at run time.
static_assert(WellFormed(kSetupRows) && WellFormed(kCommandRows) && WellFormed(kStatusRows));

}  // namespace

// Lets the table handler judge and store the value first, then reports the change, so the hook
// runs after the new setting is in place. Reads and refused writes leave the slots alone. A write
// of the value already stored still resets them, as nothing is compared.
void QvoMultiCodeHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  TableGroupHandler(protocol, request);
  const uint8_t code = request.code;
  // Mode, slot count and the symbology, length and pattern of each slot decide what a slot takes
  // in. The timeout, identifiers, texts and placement are left out, so changing them keeps what
  // has been collected.
  const bool shapesSlots = code == 0x40 || code == 0x41 || (code >= 0x50 && code <= 0x57) ||
                           (code >= 0x80 && code <= 0x87) || (code >= 0xC0 && code <= 0xC7);
  if (request.Writes() && request.status == param_status::kOk && shapesSlots && protocol.hooks.multiSlotsReset) {
    protocol.hooks.multiSlotsReset();
  }
}

// The spans refer to constant tables that last as long as the program, so callers may keep them.
std::span<const QvoSettingGroupRow> SetupRows() { return kSetupRows; }
std::span<const QvoSettingGroupRow> CommandRows() { return kCommandRows; }
std::span<const QvoSettingGroupRow> StatusRows() { return kStatusRows; }
// The number of bytes a store must have to hold the rows of all three tables, equal to the offset
// just behind the last status row. It grows by itself when a shape grows.
uint32_t StoreArenaSize() { return TotalSize(kSetupShapes) + TotalSize(kCommandShapes) + TotalSize(kStatusShapes); }

}  // namespace kestro::qvo
