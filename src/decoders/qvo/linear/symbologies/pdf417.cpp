/*
 * Runs the PDF417 and MicroPDF417 row stages one line at a time and, once a row completes a
 * symbol, fills the result from the codewords the stage holds. Each line decoder calls its row
 * stage first, picks raw codewords or interpreted text by the output setting, and sets
 * QvoPdf417Accept as the post-check that adds the identifiers. Text and words are not copied: the
 * result points into the stage buffers, which must stay unchanged while it is in use. Both
 * symbologies share the stacked context, including the escape mode and the composite state.
 */
#include "decoders/qvo/linear/symbologies/pdf417.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/symbologies/pdf417_store.h"
#include "decoders/qvo/stacked/compaction.h"
#include "decoders/qvo/stacked/composite_component.h"
#include "decoders/qvo/stacked/micropdf_rows.h"
#include "decoders/qvo/stacked/pdf417_rows.h"

namespace kestro::qvo {

namespace {

using pdf417_store::OutputMode;

constexpr uint32_t kNotReportedStamp = 0x8000;
constexpr size_t kHeaderArea = 256;

struct Pdf417Settings {
  bool enabled, microEnabled, composite;
  uint8_t options;
  OutputMode output;
  uint8_t codeIdentifier, microCodeIdentifier;
};

// Some fields cross a byte border: `output` has its low bit in bit 7 of byte 0 and its high bit in
// bit 0 of byte 1, and each identifier starts at bit 1 of its byte. With the default bytes 0x54,
// 0x54 the first identifier is 0x54 >> 1 = 0x2A, '*'; the following byte gives only its lowest
// bit, as bit 7, and the cast drops the rest.
Pdf417Settings SettingsOf(const QvoEngine& engine) {
  const auto store = QvoModuleStore(engine, pdf417_store::kGroup);
  return {.enabled = store.Bit(0, 0),
          .microEnabled = store.Bit(0, 1),
          .composite = store.Bit(0, 3),
          .options = uint8_t(store.Bits(0, 4, 2)),
          .output = OutputMode(store.Bits(0, 7, 1) | store.Bits(1, 0, 1) << 1),
          .codeIdentifier = uint8_t(store.Byte(1) >> 1 | store.Byte(2) << 7),
          .microCodeIdentifier = uint8_t(store.Byte(2) >> 1 | store.Byte(3) << 7)};
}

// Leaves `kind` and `kindCode` to the caller, which sets `kindCode` afterwards.
void Complete(QvoSymbolResult& result, uint8_t symbology) {
  result.postCheck = QvoPdf417Accept;
  result.reencoder = nullptr;
  result.reencoderWord = 0;
  result.direction = 1;
  result.symbology = symbology;
}

// The length counts codewords, not bytes.
void RawCodewords(QvoSymbolResult& result, std::span<uint16_t> words) {
  result.dataForm = QvoDataForm::Words;
  result.data = reinterpret_cast<uint8_t*>(words.data());  // read back as u16 by the Words form
  result.dataLength = uint16_t(words.size());
}

}  // namespace

void QvoPdf417ModuleSetup(QvoEngine& engine) {
  QvoPdf417Reset(engine);
  QvoMicroPdfReset(engine);
}

// Skips the first codeword, the length descriptor, so `codewordCount` must be at least 1. A return
// of 0 means no text; QvoPdf417LineDecode then falls back to raw codewords if `compositeFlag` is
// set.
uint32_t QvoPdf417Interpret(QvoEngine& engine, bool& prefixed) {
  QvoStackedContext& stacked = QvoStacked(engine);
  QvoPdf417Stage& stage = stacked.pdf417;
  const Pdf417Settings s = SettingsOf(engine);
  const auto data = std::span<const uint16_t>(stage.codewords).subspan(1, stage.codewordCount - 1u);
  prefixed = false;
  if (!data.empty() && data[0] == kQvoLinkageCodeword) {
    // The 2D component CC-C of a GS1-128 composite.
    stage.compositeFlag = 1;
    stage.seen = pdf417_seen::kLinkage;
    stage.escapeMode = 0;
    stacked.composite.component = true;
    return QvoCcBytesText(data.subspan(1), stage.text).value_or(0);
  }
  const QvoInterpretation seen =
      QvoInterpretCodewords(data, stage.text, {.suppressPrefix = (s.options & pdf417_store::kNoEscapePrefix) != 0});
  prefixed = seen.prefixed;
  stage.escapeMode = seen.escapeMode ? 1 : 0;
  stage.seen = uint8_t((seen.linkage ? pdf417_seen::kLinkage : 0) | (seen.macro ? pdf417_seen::kMacro : 0) |
                       (seen.readerInitialise ? pdf417_seen::kReaderInitialise : 0));
  // A linkage codeword further on marks the symbol as part of a composite too, but its text is
  // still returned.
  if (seen.linkage) stage.compositeFlag = 1;
  return seen.length;
}

// The check codewords lie behind the data and are cut off first; data start at codeword 0. The
// escape mode goes into the PDF417 stage because QvoPdf417Accept reads it there for both
// symbologies.
uint32_t QvoMicroPdfInterpret(QvoEngine& engine, bool& prefixed) {
  QvoStackedContext& stacked = QvoStacked(engine);
  QvoMicroPdfStage& stage = *stacked.micro;
  const Pdf417Settings s = SettingsOf(engine);
  const int dataWords = stage.codewordCount - stage.checkCount;
  if (dataWords <= 0) return 0;
  auto data = std::span<const uint16_t>(stage.codewords).first(size_t(dataWords));
  QvoPdf417CompositeState& composite = stacked.composite;
  // Cleared before the symbol is examined, so that no component mark of an earlier symbol reaches
  // this one.
  composite = {};
  prefixed = false;
  stacked.pdf417.escapeMode = 0;
  // The 2D component of a composite: CC-A by its size, CC-B by its linkage codeword.
  if (stage.descriptor & micropdf_descriptor::kCcA) {
    composite = {.component = true, .componentType = stage.columns};
    return QvoCcAText(data, stage.text);
  }
  if (data[0] == kQvoLinkageCodeword) {
    composite = {.component = true, .componentType = stage.columns};
    return QvoCcBytesText(data.subspan(1), stage.text).value_or(0);
  }
  // The 2D part of TLC39 goes on without its marking codeword.
  const bool tlc39 = data[0] == kQvoTlc39Codeword;
  // Only `componentType` is set for this kind, after the interpretation; `component` stays false,
  // so QvoPdf417Accept keeps the AIM code 'L' for it.
  if (tlc39) data = data.subspan(1);
  const QvoInterpretation seen =
      QvoInterpretCodewords(data, stage.text, {.suppressPrefix = (s.options & pdf417_store::kNoEscapePrefix) != 0});
  prefixed = seen.prefixed;
  stacked.pdf417.escapeMode = seen.escapeMode ? 1 : 0;
  if (tlc39) composite.componentType = uint8_t(kind_code::kTlc39Component);
  return seen.length;
}

// Needs only the symbol's dimensions, not its data, so it can run while rows are still being
// collected. Marking the stage done makes QvoPdf417LineDecode drop the pending rows.
uint32_t QvoPdf417Details(QvoEngine& engine, QvoSymbolResult& result) {
  QvoPdf417Stage& stage = QvoStacked(engine).pdf417;
  stage.status |= pdf417_status::kDone;
  // The number of check codewords is 2^(s+1), so half of it is 2^s and the bit width less one is
  // s: with `checkWordsLess2` 30 there are 32 words, half is 16, its width is 5 and s is 4.
  const int checkHalf = (stage.checkWordsLess2 + 2) / 2;
  const int s = checkHalf > 0 ? std::bit_width(unsigned(checkHalf)) - 1 : 0;
  // The column count includes the two row indicator columns, which hold no data: 6 columns and 10
  // rows print as 6 cols and nCwd 40.
  const int dataColumns = std::max(int(stage.columns) - 2, 0);
  const int n = std::snprintf(reinterpret_cast<char*>(stage.text.data()), stage.text.size(),
                              "Pdf417 details: %2d cols, %2d rows, s %d, nCwd %3d, maxErr %3d", int(stage.columns),
                              int(stage.rows), s, int(stage.rows) * dataColumns, int(stage.maxErrors));
  result.kind = QvoResultKind::Decoded;
  result.dataForm = QvoDataForm::Text;
  result.data = stage.text.data();
  // snprintf returns the length the full text would have had, or a negative number on failure; the
  // clamp keeps the length within what was written, without the terminator.
  result.dataLength = uint16_t(std::clamp(n, 0, int(stage.text.size()) - 1));
  Complete(result, 33);
  result.kindCode = 0;
  result.familyMask = engine.api.readerMode == QvoReaderMode::Imager ? 0 : kNotReportedStamp;
  return result.dataLength;
}

// Returns 1 when the line belonged to a symbol, even if that symbol then gives no result, and 0
// otherwise.
uint8_t QvoPdf417LineDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoPdf417Stage& stage = QvoStacked(engine).pdf417;
  const Pdf417Settings s = SettingsOf(engine);
  const QvoRowOutcome outcome = QvoPdf417RowDecode(engine, result);
  uint8_t claim = 0;
  if (outcome == QvoRowOutcome::Collecting) {
    result.symbology = 33;
    if (s.output == OutputMode::Details && (stage.status & pdf417_status::kCollecting) && stage.rows != 0)
      QvoPdf417Details(engine, result);
    claim = 1;
  } else if (outcome == QvoRowOutcome::Complete) {
    const int dataColumns = std::max(int(stage.columns) - 2, 0);
    if (s.output == OutputMode::RawCodewords) {
      // Takes the full rows by data columns, check codewords included, but no more than the buffer
      // holds.
      RawCodewords(result, std::span(stage.codewords)
                               .first(size_t(std::min<int>(stage.rows * dataColumns, int(stage.codewords.size())))));
      result.kind = QvoResultKind::Decoded;
    } else {
      bool prefixed = false;
      uint16_t length = uint16_t(std::min<uint32_t>(QvoPdf417Interpret(engine, prefixed), 0xFFFF));
      if (length != 0) {
        result.flags =
            uint8_t((result.flags & ~result_flag::kAimPrefixed) | (prefixed ? result_flag::kAimPrefixed : 0));
        // A reader-initialisation symbol is a command candidate for the scanner itself.
        result.dataForm = (stage.seen & pdf417_seen::kReaderInitialise) ? QvoDataForm::Command : QvoDataForm::Text;
        result.kind = QvoResultKind::Decoded;
        // The rewrite changes `length`, so it must come before the length is stored in the result.
        // A control block that cannot be rewritten discards the symbol.
        if (stage.seen & pdf417_seen::kMacro) {
          stage.seen &= uint8_t(~pdf417_seen::kMacro);
          if (QvoPdf417MacroHeader(stage.text, length, prefixed))
            result.macroFlag = 1;
          else
            result.kind = QvoResultKind::None;
        }
        result.data = stage.text.data();
        result.dataLength = length;
      } else if (stage.compositeFlag) {
        // A composite component that yields no text is passed on as codewords, length descriptor
        // included.
        RawCodewords(result, std::span(stage.codewords).first(stage.codewordCount));
        result.kind = QvoResultKind::Decoded;
      } else {
        result.kind = QvoResultKind::None;
      }
    }
    if (result.kind != QvoResultKind::None) {
      Complete(result, 33);
      result.kindCode = stage.compositeFlag;
      // The enable switch is tested only now because what the symbol is comes out of its data:
      // composite parts and reader-initialisation symbols pass even with PDF417 switched off.
      if (!stage.compositeFlag && !(stage.seen & pdf417_seen::kReaderInitialise) && !s.enabled)
        result.kind = QvoResultKind::PartNotAllowed;
    }
    claim = 1;
  }
  if (stage.status & pdf417_status::kDone) stage.pendingRows = 0;
  return claim;
}

// Returns 1 for a complete symbol even when its interpretation fails. A failed symbol also clears
// the pending rows, which are kept in the PDF417 stage.
uint8_t QvoMicroPdfLineDecode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoStackedContext& stacked = QvoStacked(engine);
  QvoMicroPdfStage& stage = *stacked.micro;
  const Pdf417Settings s = SettingsOf(engine);
  const QvoRowOutcome outcome = QvoMicroPdfRowDecode(engine, result);
  if (outcome == QvoRowOutcome::Collecting) {
    result.symbology = 36;
    return 1;
  }
  if (outcome != QvoRowOutcome::Complete) return 0;
  const auto raw = [&] {
    RawCodewords(result, std::span(stage.codewords).first(size_t(std::max(stage.codewordCount - stage.checkCount, 0))));
    result.kind = QvoResultKind::Decoded;
  };
  // Read here for the raw path and again after QvoMicroPdfInterpret, which replaces the composite
  // state.
  uint8_t componentType = stacked.composite.componentType;
  // Any mode but Interpreted gives the data codewords, so Details has no description of its own
  // here.
  if (s.output != OutputMode::Interpreted) {
    raw();
  } else {
    bool prefixed = false;
    const uint32_t length = QvoMicroPdfInterpret(engine, prefixed);
    componentType = stacked.composite.componentType;
    if (length != 0) {
      result.kind = QvoResultKind::Decoded;
      result.dataForm = QvoDataForm::Text;
      result.data = stage.text.data();
      result.dataLength = uint16_t(std::min<uint32_t>(length, 0xFFFF));
      result.flags = uint8_t((result.flags & ~result_flag::kAimPrefixed) | (prefixed ? result_flag::kAimPrefixed : 0));
    } else if (componentType != 0) {
      raw();
    } else {
      result.kind = QvoResultKind::None;
      stage.flags |= micropdf_flag::kFailed;
    }
  }
  if (result.kind != QvoResultKind::None) {
    Complete(result, 36);
    result.secondFlags = stage.descriptor;
    result.kindCode = componentType;
    // Only a plain symbol needs the MicroPDF417 switch; a non-zero component type passes without
    // it.
    if (componentType == 0 && !s.microEnabled) result.kind = QvoResultKind::PartNotAllowed;
  }
  if (stage.flags & micropdf_flag::kFailed) stacked.pdf417.pendingRows = 0;
  return 1;
}

// Reads the escape mode and composite state from the stacked context, not from the result, so it
// must run before another symbol overwrites them.
uint32_t QvoPdf417Accept(QvoEngine& engine, QvoSymbolResult& result) {
  const Pdf417Settings s = SettingsOf(engine);
  QvoStackedContext& stacked = QvoStacked(engine);
  result.aimCode = 'L';
  result.aimModifier = '0';
  if (result.symbology == 33) {
    if (result.macroFlag || stacked.pdf417.escapeMode) result.aimModifier = '1';
    result.codeIdentifier = s.codeIdentifier;
    result.identifierExtra = QvoStoreCodeString(engine, pdf417_store::kGroup, pdf417_store::kCodeString.offset);
  } else if (result.symbology == 36) {
    const QvoPdf417CompositeState& composite = stacked.composite;
    if (composite.component && s.composite) {
      result.aimCode = 'C';
      result.aimModifier = uint8_t('0' + composite.modifier);
    } else {
      // The escape mode takes precedence over the composite modifier.
      result.aimModifier = stacked.pdf417.escapeMode ? '1' : uint8_t('0' + composite.modifier);
    }
    result.codeIdentifier = s.microCodeIdentifier;
    result.identifierExtra = QvoStoreCodeString(engine, pdf417_store::kGroup, pdf417_store::kMicroCodeString.offset);
  }
  return 1;
}

// An empty pattern counts as not found. The size test comes first so that the loop never compares
// beyond the text.
size_t QvoFindText(std::span<const uint8_t> text, std::string_view pattern) {
  if (pattern.empty() || pattern.size() > text.size()) return text.size();
  for (size_t at = 0; at + pattern.size() <= text.size(); ++at)
    if (std::memcmp(text.data() + at, pattern.data(), pattern.size()) == 0) return at;
  return text.size();
}

namespace {

// The macro header is built in a bounded area; what would pass it is cut off.
class HeaderText {
 public:
  void Add(std::string_view text) {
    for (char c : text) Add(uint8_t(c));
  }
  void Add(uint8_t c) {
    if (length_ < area_.size()) area_[length_++] = c;
  }
  std::span<const uint8_t> Text() const { return std::span(area_).first(length_); }

 private:
  std::array<uint8_t, kHeaderArea - 1> area_{};  // the length is kept in one byte
  size_t length_ = 0;
};

constexpr std::string_view kMacroStart = "\\928";
constexpr std::string_view kOptionalField = "\\923";
constexpr std::string_view kSegmentCount = "\\923\\001";
constexpr std::string_view kLastSegment = "\\922";
constexpr size_t kSegmentIndexDigits = 5;
constexpr size_t kShownIndexDigits = 3;
// A larger count is shown as 255: the digits 00300 become \MO1255.
constexpr uint32_t kMostSegmentsShown = 255;

// A field's characters: at least one, up to the next backslash.
void WriteField(HeaderText& header, std::span<const uint8_t> rest) {
  for (size_t i = 0; i < rest.size() && (i == 0 || rest[i] != '\\'); ++i) header.Add(rest[i]);
}

}  // namespace

// For example, ABC\92800002\100\923\00100005\922 becomes \MI002\MO1005\MF100\MZ\MYABC. With
// `prefixed`, the first three characters stay in front of the header.
bool QvoPdf417MacroHeader(std::span<uint8_t> text, uint16_t& length, bool prefixed) {
  const size_t skip = prefixed ? 3 : 0;
  if (length < skip || length > text.size()) return false;
  const std::span<uint8_t> area = text.subspan(skip, length - skip);
  const size_t macro = QvoFindText(area, kMacroStart);
  if (macro == area.size()) return false;
  const std::span<const uint8_t> block = area.subspan(macro);
  const size_t indexAt = kMacroStart.size();
  const size_t fileAt = indexAt + kSegmentIndexDigits;
  // The file identifier must follow the five index digits directly, starting with its backslash.
  // The size test guards the access to that character.
  if (block.size() <= fileAt || block[fileAt] != '\\') return false;

  HeaderText header;
  header.Add("\\MI");
  for (size_t i = fileAt - kShownIndexDigits; i < fileAt; ++i) header.Add(block[i]);
  const size_t countAt = QvoFindText(block, kSegmentCount);
  if (countAt != block.size()) {
    uint32_t count = 0;
    const auto digits = block.subspan(countAt + kSegmentCount.size());
    for (size_t i = 0; i < kSegmentIndexDigits && i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i)
      count = count * 10 + uint32_t(digits[i] - '0');
    char shown[8];
    std::snprintf(shown, sizeof shown, "%03u", count > kMostSegmentsShown ? kMostSegmentsShown : count % 1000);
    header.Add("\\MO1");
    header.Add(shown);
  }
  const auto afterFile = block.subspan(fileAt);
  // The file identifier runs to the first optional field, else to the last-segment mark, else to
  // the end of the text. Its backslashes are dropped, so \100\017 gives 100017.
  size_t fileEnd = QvoFindText(afterFile, kOptionalField);
  if (fileEnd == afterFile.size()) fileEnd = QvoFindText(afterFile, kLastSegment);
  header.Add("\\MF");
  for (size_t i = 0; i < fileEnd; ++i)
    if (afterFile[i] != '\\') header.Add(afterFile[i]);
  // Field 1, the segment count, is missing here because it was written above. The marker has no
  // terminator, hence the explicit size.
  for (char field : {'0', '2', '3', '4', '5', '6'}) {
    const char marker[] = {'\\', '9', '2', '3', '\\', '0', '0', field};
    const size_t at = QvoFindText(block, std::string_view(marker, sizeof marker));
    if (at == block.size()) continue;
    header.Add("\\MO");
    header.Add(uint8_t(field));
    WriteField(header, block.subspan(at + sizeof marker));
  }
  if (QvoFindText(block, kLastSegment) != block.size()) header.Add("\\MZ");
  header.Add("\\MY");

  // The data before the control block move behind the header; the block itself is dropped.
  const auto h = header.Text();
  const size_t total = h.size() + macro;
  // Tested before anything is written, so a failure leaves the text as it was.
  if (skip + total > text.size()) return false;
  // The data must move before the header is copied over their old place; the two ranges may
  // overlap, which memmove allows.
  std::memmove(area.data() + h.size(), area.data(), macro);
  std::memcpy(text.data() + skip, h.data(), h.size());
  length = uint16_t(total + skip);
  return true;
}

}  // namespace kestro::qvo
