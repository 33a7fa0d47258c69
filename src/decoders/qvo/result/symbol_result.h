// What a symbology module of engine M reports about one symbol, the text buffer it builds that report in, and the
// caller's result block the report is finally written into.
//
// Every module, linear or matrix, fills the one `QvoSymbolResult` of the engine; the assembly turns it into the
// caller's `QvoResultBlock` and then clears it, so each symbol starts from zeros.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace kestro::qvo {

struct QvoEngine;
struct QvoSymbolResult;

// What the result holds. The linear modules use the values 2 to 6 for their own stages before a line is finished;
// the assembly and the result filters give the later meanings. Both sets are listed under their own names.
enum class QvoResultKind : uint8_t {
  None = 0,
  Decoded = 1,
  // Line stages of the linear modules.
  StackedRows = 2,         // rows of a stacked symbol were taken
  CharactersOnly = 3,      // characters read without a complete symbol
  PartContinues = 4,       // a recognised part whose read continues elsewhere
  ComponentContinues = 5,  // the same, for a 2D component
  PartNotAllowed = 6,      // a part not allowed, or read while its symbology is disabled
  // Hand-out stages.
  CaptureRegion = 2,  // a capture region was found, or a part is held
  PartialHeld = 6,    // a partial read held for a later part
  RepeatSuppressed = 7,
  CaptureWithheld = 8,  // a partial read held: the capture rule could not place its area
  MultiCollected = 9,
  AppendCollected = 10,  // a structured-append part was collected
  Dropped = 11,          // a failed width conversion or assembly
  ScriptHeld = 12,       // the user's editing script asked to hold it
};

// The form of the data. The linear side calls it the decoded state.
enum class QvoDataForm : uint8_t {
  None = 0,
  Text = 1,
  Special = 2,     // bytes with a meaning of the module's own
  Command = 3,     // a scanner-control command candidate; the raw data are kept beside the text
  WidenBytes = 4,  // bytes to be widened to 16 bits (also raw symbol values or raw QR codewords)
  Words = 5,       // sixteen-bit words (also raw Data Matrix codewords)
  ElementWidths = 6,
};

namespace result_flag {
inline constexpr uint8_t kAimPrefixed = 1 << 0;           // the data already begins with the three-character AIM prefix
inline constexpr uint8_t kNotEnabledVariant = 1 << 1;     // GS1-128 or an EAN/UPC variant read while it is not enabled
inline constexpr uint8_t kStackedRowTaken = 1 << 2;       // linear side: a new row of a stacked symbol was taken
inline constexpr uint8_t kSecondCaptureVariant = 1 << 2;  // hand-out: a capture region of the second variant
inline constexpr uint8_t kStructuredAppendMark = 1 << 0;  // QR Code
}  // namespace result_flag

namespace result_option {
inline constexpr uint8_t kSuppress = 1 << 1;  // the kind becomes None after the line
}

namespace kind_code {
inline constexpr uint32_t kPlain = 0;  // a symbol read on its own
inline constexpr uint32_t kCode39SingleConfirmation = 1;
inline constexpr uint32_t kTlc39Component = 5;
inline constexpr uint32_t kCode128AppendSegment = 12;
inline constexpr uint32_t kCode128CommandPart = 13;
}  // namespace kind_code

// A short text packed two characters to a 16-bit word, the first character in the high byte.
template <size_t Chars>
struct QvoPackedText {
  uint16_t length = 0;
  std::array<uint16_t, (Chars + 1) / 2> words{};

  static constexpr size_t kCapacity = Chars;
  uint8_t At(size_t i) const { return i & 1 ? uint8_t(words[i / 2]) : uint8_t(words[i / 2] >> 8); }
  void Set(size_t i, uint8_t c) {
    uint16_t& word = words[i / 2];
    word = uint16_t(i & 1 ? (word & 0xFF00) | c : (word & 0x00FF) | c << 8);
  }
  size_t Length() const { return length < Chars ? length : Chars; }  // a stored length may say anything
};

// Element widths rebuilt from a result's data, for the width output.
struct QvoWidthBuffer {
  uint8_t* data = nullptr;
  uint16_t capacity = 0;
  uint16_t count = 0;
};

using QvoResultCheck = uint32_t (*)(QvoEngine&, QvoSymbolResult&);  // 0 drops the result
using QvoResultReencoder = bool (*)(QvoEngine&, const QvoSymbolResult&, QvoWidthBuffer&, uint32_t mode);
using QvoResultFormatter = void (*)(QvoEngine&, QvoSymbolResult&);

// A corner or end point as the result geometry keeps it.
struct QvoResultPoint {
  uint16_t x = 0;
  uint16_t y = 0;
};

// The geometry words. For 2D results: the symbol size, then the four corners in full-image coordinates. For
// linear results the first two corners are the scan segment's ends (the module writes positions on the line into
// their x words; the decode loop overwrites them with image coordinates).
struct QvoResultGeometry {
  uint16_t lead = 0;  // the symbol size; cleared at the start of every decode call
  std::array<QvoResultPoint, 4> corners{};
  std::array<uint16_t, 2> further{};
};

// The direction of the rows of a stacked symbol, as its row stage saw it.
struct QvoRowDirection {
  uint16_t x = 0;
  int16_t y = 0;
  int16_t valid = 0;
};

// The engine's current result. Plain data: clearing it is assigning {}.
struct QvoSymbolResult {
  // Data. A direction of -1 means the bytes are stored backwards from the pointer.
  uint8_t* data = nullptr;  // data form Words: an array of u16
  uint16_t dataLength = 0;
  int8_t direction = 1;
  uint8_t* rawData = nullptr;  // the symbol's data before formatting; the linear part's own text behind Code 128
  uint16_t rawDataLength = 0;
  int8_t rawDirection = 1;
  uint8_t* symbolValues = nullptr;  // symbol values (Code 128, Code 93)
  uint16_t symbolValueCount = 0;
  int8_t symbolValueDirection = 1;
  uint16_t partialCount = 0;  // characters read so far without a complete symbol
  std::array<uint16_t, 2> decoderWords{};

  // Callbacks; all are cleared whenever the data change after decoding.
  QvoResultCheck postCheck = nullptr;  // called once after the line
  QvoResultCheck secondPostCheck = nullptr;
  QvoResultReencoder reencoder = nullptr;  // rebuilds element widths from the data
  uint32_t reencoderWord = 0;
  QvoResultFormatter formatter = nullptr;

  // Identification.
  uint8_t symbology = 0;       // the program-wide symbology number
  uint8_t firstSymbology = 0;  // the linear scheduler's copy
  uint8_t rawSymbology = 0;
  uint16_t familyLookupId = 0;  // the symbology number used with the reread family table
  uint8_t codeIdentifier = 0;
  uint8_t aimCode = 0;  // '0': the symbol has no AIM identifier
  uint8_t aimModifier = 0;
  QvoPackedText<6> aimExtra;         // written behind the AIM prefix (Code 93 uses up to six characters)
  QvoPackedText<6> identifierExtra;  // the symbology code string, behind the code identifier
  uint8_t fnc1Mode = 0;              // 0 none, 1 first position, 2 second position
  uint32_t eciFlags = 0;
  uint32_t structuredAppendFlags = 0;
  uint32_t macroFlag = 0;  // PDF417: the structured-append header was written; tested by the decode loop

  // State.
  QvoResultKind kind = QvoResultKind::None;
  QvoDataForm dataForm = QvoDataForm::None;
  uint32_t kindCode = 0;          // see kind_code; the linkage kind of linear symbols, a component's column count
  uint32_t familyMask = 0;        // families that reread suppression blocks after this result (the modules' stamp)
  uint32_t continuation = 0;      // non-zero when further results of the same read follow
  uint8_t flags = 0;              // result_flag
  uint8_t optionFlags = 0;        // result_option
  uint32_t secondFlags = 0;       // bit 0: kept with a held part
  uint8_t confirmationCount = 0;  // the module's own minimum of identical reads; 0 sets none (reread hold)
  uint8_t recordFlag = 0;         // copied to the record unchanged (engine flag)
  uint8_t firstPartFlag = 0;      // the first part of a two-part symbol was read
  uint8_t leftPartFlag = 0;       // GS1 DataBar
  uint16_t regionWord = 0;        // for capture regions

  // Geometry.
  QvoResultGeometry geometry;
  uint16_t moduleWidth = 0;  // width in modules (linear)
  uint16_t firstElementPosition = 0;
  uint16_t lastElementPosition = 0;
  QvoRowDirection rowDirection;

  void Clear() { *this = {}; }
};

// The text a module builds character by character; always NUL-terminated, so it holds at most capacity - 1 bytes.
// The decode loop points it at the record data area of the caller's block.
struct QvoOutputBuffer {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  uint32_t capacity = 0;

  void Reset() {
    length = 0;
    if (data && capacity) data[0] = 0;
  }
  bool Full() const { return capacity == 0 || length >= capacity - 1; }
  void AppendByte(uint8_t byte) {  // dropped without report when full
    if (Full() || !data) return;
    data[length++] = byte;
    data[length] = 0;
  }
  void AppendString(const char* text) {
    for (; text && *text; ++text) AppendByte(uint8_t(*text));
  }
  std::span<const uint8_t> Text() const { return {data, data ? length : 0}; }
  // Makes the buffer the result's text; an empty buffer leaves the result as it is.
  void Commit(QvoSymbolResult& result) const {
    if (length == 0) return;
    result.data = data;
    result.dataLength = uint16_t(length);
    result.dataForm = QvoDataForm::Text;
    result.kind = QvoResultKind::Decoded;
    result.direction = 1;
  }
};

// The caller's result block: a packed little-endian byte area whose capacity comes beside it. Every access is
// checked against the capacity; a write that does not fit is dropped.
//
//   block:  present (u32), status (u32), region word (u16), 2 reserved, then the record
//   record: symbology (u16), four corners (8 x u16), two further geometry words, the leading geometry word, a zero
//           word, 2 reserved, record kind (u32), data length (u32), trailer length (u16), prefix length (u16),
//           record flag (u8), then the data and immediately the identifier trailer
class QvoResultBlock {
 public:
  static constexpr uint32_t kPresentAt = 0;
  static constexpr uint32_t kStatusAt = 4;
  static constexpr uint32_t kRegionAt = 8;
  static constexpr uint32_t kRecordAt = 12;
  static constexpr uint32_t kSymbologyAt = kRecordAt + 0;
  static constexpr uint32_t kCornersAt = kRecordAt + 2;
  static constexpr uint32_t kFurtherAt = kRecordAt + 18;
  static constexpr uint32_t kLeadAt = kRecordAt + 22;
  static constexpr uint32_t kZeroAt = kRecordAt + 24;
  static constexpr uint32_t kRecordKindAt = kRecordAt + 28;
  static constexpr uint32_t kDataLengthAt = kRecordAt + 32;
  static constexpr uint32_t kTrailerLengthAt = kRecordAt + 36;
  static constexpr uint32_t kPrefixLengthAt = kRecordAt + 38;
  static constexpr uint32_t kRecordFlagAt = kRecordAt + 40;
  static constexpr uint32_t kDataAt = kRecordAt + 41;
  // Room the assembly keeps free of data: the block and record headers and the trailer's fixed part.
  static constexpr uint32_t kOverhead = 56;

  QvoResultBlock() = default;
  explicit QvoResultBlock(std::span<uint8_t> bytes) : bytes_(bytes) {}

  std::span<uint8_t> Bytes() const { return bytes_; }
  uint32_t Capacity() const { return uint32_t(bytes_.size()); }
  bool Valid() const { return bytes_.size() >= kDataAt; }

  uint32_t Present() const { return Get32(kPresentAt); }
  void SetPresent(uint32_t v) { Put32(kPresentAt, v); }
  uint32_t Status() const { return Get32(kStatusAt); }
  void SetStatus(uint32_t v) { Put32(kStatusAt, v); }
  uint16_t Region() const { return Get16(kRegionAt); }
  void SetRegion(uint16_t v) { Put16(kRegionAt, v); }
  // A result is in the block: the present word, or a status of 1 or 12.
  bool HasResult() const { return Present() != 0 || Status() == 1 || Status() == 12; }

  uint16_t Symbology() const { return Get16(kSymbologyAt); }
  void SetSymbology(uint16_t v) { Put16(kSymbologyAt, v); }
  QvoResultPoint Corner(int i) const { return {Get16(kCornersAt + 4 * i), Get16(kCornersAt + 4 * i + 2)}; }
  void SetCorner(int i, QvoResultPoint p) {
    Put16(kCornersAt + 4 * i, p.x);
    Put16(kCornersAt + 4 * i + 2, p.y);
  }
  uint16_t Further(int i) const { return Get16(kFurtherAt + 2 * i); }
  void SetFurther(int i, uint16_t v) { Put16(kFurtherAt + 2 * i, v); }
  uint16_t Lead() const { return Get16(kLeadAt); }
  void SetLead(uint16_t v) { Put16(kLeadAt, v); }
  void SetGeometry(const QvoResultGeometry& g) {
    for (int i = 0; i < 4; ++i) SetCorner(i, g.corners[i]);
    SetFurther(0, g.further[0]);
    SetFurther(1, g.further[1]);
    SetLead(g.lead);
    Put16(kZeroAt, 0);
  }
  uint32_t RecordKind() const { return Get32(kRecordKindAt); }
  void SetRecordKind(uint32_t v) { Put32(kRecordKindAt, v); }
  uint32_t DataLength() const { return Get32(kDataLengthAt); }
  void SetDataLength(uint32_t v) { Put32(kDataLengthAt, v); }
  uint16_t TrailerLength() const { return Get16(kTrailerLengthAt); }
  void SetTrailerLength(uint16_t v) { Put16(kTrailerLengthAt, v); }
  uint16_t PrefixLength() const { return Get16(kPrefixLengthAt); }
  void SetPrefixLength(uint16_t v) { Put16(kPrefixLengthAt, v); }
  uint8_t RecordFlag() const { return bytes_.size() > kRecordFlagAt ? bytes_[kRecordFlagAt] : 0; }
  void SetRecordFlag(uint8_t v) {
    if (bytes_.size() > kRecordFlagAt) bytes_[kRecordFlagAt] = v;
  }
  // Everything from the data on: the data, then the trailer.
  std::span<uint8_t> DataArea() const {
    return bytes_.size() > kDataAt ? bytes_.subspan(kDataAt) : std::span<uint8_t>{};
  }
  // The data as the record states it, cut to what the block holds.
  std::span<const uint8_t> Data() const {
    const auto area = DataArea();
    return area.first(DataLength() < area.size() ? DataLength() : area.size());
  }
  std::span<const uint8_t> Trailer() const {
    const auto area = DataArea();
    const size_t at = DataLength() < area.size() ? DataLength() : area.size();
    const size_t n = TrailerLength() < area.size() - at ? TrailerLength() : area.size() - at;
    return area.subspan(at, n);
  }

 private:
  uint32_t Get32(uint32_t at) const {
    if (bytes_.size() < at + 4) return 0;
    return uint32_t(bytes_[at]) | uint32_t(bytes_[at + 1]) << 8 | uint32_t(bytes_[at + 2]) << 16 |
           uint32_t(bytes_[at + 3]) << 24;
  }
  uint16_t Get16(uint32_t at) const {
    if (bytes_.size() < at + 2) return 0;
    return uint16_t(bytes_[at] | bytes_[at + 1] << 8);
  }
  void Put32(uint32_t at, uint32_t v) {
    if (bytes_.size() < at + 4) return;
    for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(v >> (8 * i));
  }
  void Put16(uint32_t at, uint16_t v) {
    if (bytes_.size() < at + 2) return;
    bytes_[at] = uint8_t(v);
    bytes_[at + 1] = uint8_t(v >> 8);
  }

  std::span<uint8_t> bytes_;
};

}  // namespace kestro::qvo
