/*
 * Pairs a linear symbol with the 2D component printed beside it and turns the two reads into one
 * composite result. QvoCompositeLink() drives it: it classifies a read, then either holds it and
 * asks the scheduler for a partner, or joins it to the part already held. The shared state is the
 * engine's held part, whose linkage, bytes, line ends and join buffer last from one read to the
 * next. UPC/EAN symbols carry no link mark of their own, so in automatic mode the image above them
 * is examined for a component. Settings are taken from the module store at each call.
 */
#include "decoders/qvo/linear/symbologies/composite.h"

#include <algorithm>
#include <optional>

#include "decoders/qvo/geometry/bar_corners.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/search/follow_up.h"
#include "decoders/qvo/linear/symbologies/composite_store.h"
#include "decoders/qvo/result/reread.h"
#include "decoders/qvo/result/utilities.h"

namespace kestro::qvo {

namespace {

using composite_store::UpcEanLinkage;

constexpr uint8_t kEan8 = 2, kUpcA = 3, kUpcE = 4;
constexpr uint8_t kDataBarOmni = 37, kDataBarLimited = 38, kDataBarExpanded = 39;
constexpr uint8_t kCcAComponentId = 43;  // the linked-component id of a 2D part held first
constexpr uint8_t kCcBOffset = 8;        // from a CC-A composite number to the CC-B one
constexpr uint8_t kGs1128CcC = 59;
constexpr uint8_t kGroupSeparator = 29;
constexpr uint32_t kGs1128ToCcC = 2;         // the GS1-128 kind code of a link to a PDF417 component
constexpr uint32_t kDataBarOmniStacked = 2;  // the DataBar kind code of a link to a two-column component
constexpr uint16_t kPartnerNarrowingMs = 1000;
constexpr uint8_t kConfigurationFlag = 1 << 0;  // of the held part's flag byte
constexpr uint8_t kAimPrefixLength = 3;
// The candidate scan while composites are read: a CC-A row has 23 elements and wide finder bars beside.
constexpr uint32_t kComponentMinElements = 23;
constexpr uint32_t kComponentRatioLimit = 9;

// A snapshot of the store bits; SettingsOf() builds it afresh, so nothing here outlives a change
// of settings.
struct CompositeSettings {
  bool microPdf = false;  // CC-A and CC-B
  bool pdf417 = false;    // CC-C
  bool atOnce = false;    // linear parts go out without waiting
  UpcEanLinkage upcEan = UpcEanLinkage::Automatic;
  bool withoutAim = false;
};

CompositeSettings SettingsOf(const QvoEngine& engine) {
  const auto store = QvoModuleStore(engine, composite_store::kGroup);
  return {.microPdf = store.Bit(0, 0),
          .pdf417 = store.Bit(0, 1),
          .atOnce = store.Bit(0, 3),
          .upcEan = UpcEanLinkage(store.Bits(0, 4, 2)),
          .withoutAim = store.Bits(0, 6, 2) != 0};
}

// Relies on the EAN/UPC ids being consecutive from kEan13 to kUpcE.
bool IsEanUpc(uint32_t id) { return id >= qvo_id::kEan13 && id <= kUpcE; }
bool IsDataBar(uint32_t id) { return id >= kDataBarOmni && id <= kDataBarExpanded; }
bool IsComponent(uint32_t id) { return id == qvo_id::kPdf417 || id == qvo_id::kMicroPdf417; }
bool Imager(const QvoEngine& engine) { return engine.api.readerMode == QvoReaderMode::Imager; }

// The 2D component a linear part announces (ISO/IEC 24723).
struct Expected {
  uint8_t symbology = 0;
  uint8_t columns = 0;  // MicroPDF417 only
};
// An unlisted linear symbology yields symbology 0, which matches no component, so
// QvoCompositeSymbology() refuses the pair.
Expected ExpectedComponent(uint32_t linear, uint32_t kindCode) {
  switch (linear) {
    case qvo_id::kEan13:
    case kUpcA:
    case kDataBarExpanded:
      return {qvo_id::kMicroPdf417, 4};
    case kEan8:
    case kDataBarLimited:
      return {qvo_id::kMicroPdf417, 3};
    case kUpcE:
      return {qvo_id::kMicroPdf417, 2};
    case qvo_id::kGs1128:
      return kindCode == kGs1128ToCcC ? Expected{qvo_id::kPdf417, 0} : Expected{qvo_id::kMicroPdf417, 4};
    case kDataBarOmni:
      return {qvo_id::kMicroPdf417, uint8_t(kindCode == kDataBarOmniStacked ? 2 : 4)};
    default:
      return {};
  }
}

// The composite number with a CC-A component.
uint8_t CcANumber(uint32_t linear) {
  struct Pair {
    uint8_t linear, composite;
  };
  constexpr auto kPairs = std::to_array<Pair>({{qvo_id::kEan13, 47},
                                               {kEan8, 48},
                                               {kUpcA, 49},
                                               {kUpcE, 50},
                                               {qvo_id::kGs1128, 46},
                                               {kDataBarOmni, 43},
                                               {kDataBarLimited, 44},
                                               {kDataBarExpanded, 45}});
  for (const Pair& p : kPairs)
    if (p.linear == linear) return p.composite;
  return 0;
}

// What a held part asks of the scheduler for its partner.
struct HoldRequest {
  uint32_t partnerBits = 0;
  uint32_t rereadValue = 0;
  uint32_t pairMask = 0;
};
std::optional<HoldRequest> HoldRequestFor(const QvoSymbolResult& result) {
  // Scheduler bits, named in full: the DataBar symbology numbers of this file have the same names.
  namespace bit = linear_bit;
  constexpr uint32_t kRowsReread = 0x10000;  // the MicroPDF417 rows' reread family
  constexpr uint32_t kPdf417Reread = 0x8000;
  const uint32_t id = result.symbology;
  if (IsEanUpc(id)) return HoldRequest{bit::kMicroPdfRows, 0, bit::kMicroPdfRows | bit::kEanUpc};
  if (id == qvo_id::kPdf417) return HoldRequest{bit::kCode128, kPdf417Reread, bit::kPdf417Rows | bit::kCode128};
  // A GS1-128 symbol that links to CC-C waits for PDF417 rows; this test has to come before the
  // general GS1-128 one below.
  if (id == qvo_id::kGs1128 && result.kindCode == kGs1128ToCcC)
    return HoldRequest{bit::kPdf417Rows, 0, bit::kPdf417Rows | bit::kCode128};
  if (id == qvo_id::kGs1128) return HoldRequest{bit::kMicroPdfRows, 0, bit::kMicroPdfRows | bit::kCode128};
  if (id == qvo_id::kMicroPdf417) {
    uint32_t partners = 0;
    // For MicroPDF417 the kind code is the column count. The partners mirror ExpectedComponent():
    // three columns, for instance, go with DataBar Limited or EAN-8.
    switch (result.kindCode) {
      case 2:
        partners = bit::kDataBarOmni | bit::kEanUpc;
        break;
      case 3:
        partners = bit::kDataBarLimited | bit::kEanUpc;
        break;
      case 4:
        partners = bit::kDataBarExpanded | bit::kDataBarOmni | bit::kCode128 | bit::kEanUpc;
        break;
      default:
        return HoldRequest{};  // held without a request
    }
    // Held components also pass a reread value; held linear parts other than PDF417 pass 0.
    return HoldRequest{partners, kRowsReread, bit::kMicroPdfRows | partners};
  }
  if (id == kDataBarOmni) return HoldRequest{bit::kMicroPdfRows, 0, bit::kMicroPdfRows | bit::kDataBarOmni};
  if (id == kDataBarLimited) return HoldRequest{bit::kMicroPdfRows, 0, bit::kMicroPdfRows | bit::kDataBarLimited};
  if (id == kDataBarExpanded) return HoldRequest{bit::kMicroPdfRows, 0, bit::kMicroPdfRows | bit::kDataBarExpanded};
  return std::nullopt;
}

// A run of bytes in reading order, however the result stores them.
class ReadingOrder {
 public:
  ReadingOrder(const uint8_t* data, uint16_t length, int direction)
      : data_(data), length_(data ? length : 0), step_(direction < 0 ? -1 : 1) {}
  explicit ReadingOrder(const QvoSymbolResult& r) : ReadingOrder(r.data, r.dataLength, r.direction) {}
  uint16_t Length() const { return length_; }
  uint8_t operator[](uint16_t i) const { return data_[step_ * int(i)]; }

 private:
  const uint8_t* data_;
  uint16_t length_;
  int step_;
};

// Writes the joined message into a bounded buffer; a message that does not fit fails the join.
class JoinWriter {
 public:
  explicit JoinWriter(std::span<uint8_t> out) : out_(out) {}
  // Once full, the writer drops further bytes and remembers it, so callers can write everything
  // and test Overflow() once at the end.
  void Byte(uint8_t b) {
    if (length_ < out_.size())
      out_[length_++] = b;
    else
      overflow_ = true;
  }
  void Text(const char* text) {
    for (; *text; ++text) Byte(uint8_t(*text));
  }
  void Bytes(const ReadingOrder& bytes, uint16_t from) {
    for (uint16_t i = from; i < bytes.Length(); ++i) Byte(bytes[i]);
  }
  size_t Length() const { return length_; }
  bool Overflow() const { return overflow_; }

 private:
  std::span<uint8_t> out_;
  size_t length_ = 0;
  bool overflow_ = false;
};

// A UPC/EAN read that is no composite part: an ordinary read when its variant is enabled.
void OrdinaryUpcEan(QvoSymbolResult& result) {
  if (result.flags & result_flag::kNotEnabledVariant) result.kind = QvoResultKind::PartNotAllowed;
}

// True means the read is taken as a linear part and waits for a component. False leaves it an
// ordinary read, except after an undecided neighbour check, which asks for another look.
bool ClassifyUpcEan(QvoEngine& engine, QvoSymbolResult& result, const CompositeSettings& s) {
  const auto linearPart = [&] {
    result.kindCode = 1;
    result.kind = QvoResultKind::PartContinues;
    return true;
  };
  if (!s.microPdf) return false;
  if (s.upcEan == UpcEanLinkage::Always) return linearPart();
  if (s.upcEan == UpcEanLinkage::Automatic) {
    // The neighbour check needs the image, and a part already held may be this symbol's partner,
    // so both cases go straight to linking.
    if (!Imager(engine) || QvoHeldPartPresent(engine)) return linearPart();
    if (!s.atOnce) {
      const QvoNeighbour seen = QvoCompositeNeighbourCheck(engine, result);
      if (seen == QvoNeighbour::Beside) return linearPart();
      // Undecided keeps the read from going out as a plain symbol: the region is restored for
      // rereading and the kind drops to CharactersOnly.
      if (seen == QvoNeighbour::Undecided) {
        QvoRereadRestoreRegion(engine);
        result.kind = QvoResultKind::CharactersOnly;
        return false;
      }
    }
    result.kindCode = 0;
  }
  OrdinaryUpcEan(result);
  return false;
}

// Where the decoded part of the current line lies, in full-image coordinates.
std::array<QvoPoint, 2> DecodedEnds(const QvoEngine& engine, const QvoSymbolResult& result) {
  const QvoLineGeometry& g = engine.lineGeometry;
  const int f = QvoLineInterpolation(engine);
  const QvoSegment& s = g.segment;
  // At least 1, since it divides below.
  const int n = std::max(g.sampleCount - 1, 1);
  const auto at = [&](int position) {
    const int i = (position + f / 2) / f;
    return QvoToFullCoords(engine.image,
                           {s.x0 + ((s.x1 - s.x0) * i + n / 2) / n, s.y0 + ((s.y1 - s.y0) * i + n / 2) / n});
  };
  return {at(result.geometry.corners[0].x), at(result.geometry.corners[1].x)};
}

// Clamped because result points are unsigned 16-bit and a mapped point may be negative.
QvoResultPoint ToResultPoint(QvoPoint p) {
  return {uint16_t(std::clamp(p.x, 0, 0xFFFF)), uint16_t(std::clamp(p.y, 0, 0xFFFF))};
}

}  // namespace

// A cheap filter ahead of the region search. DataBar Omnidirectional and Expanded pass outright;
// EAN/UPC depends on the settings, and the remaining linear symbologies pass when a part is held.
bool QvoMayHaveLinkedPart(const QvoEngine& engine, uint32_t symbology, uint32_t kind) {
  if (symbology == 0 || kind == 0) return false;
  if (symbology == kDataBarOmni || symbology == kDataBarExpanded) return true;
  if (IsEanUpc(symbology)) {
    const CompositeSettings s = SettingsOf(engine);
    return s.microPdf && s.upcEan != UpcEanLinkage::Never;
  }
  if (symbology == qvo_id::kCode39 || symbology == qvo_id::kGs1128 || symbology == kDataBarLimited)
    return QvoHeldPartPresent(engine);
  return false;
}

// Reads decodedStart and decodedEnd, which must already be set. On an early return, found keeps
// its old value, and without a quad the corners do.
void QvoLocateLinkedRegion(QvoEngine& engine) {
  const QvoSymbolResult& result = engine.result;
  if (!QvoMayHaveLinkedPart(engine, result.symbology, uint32_t(result.kind))) return;
  const QvoPoint a = QvoToFullCoords(engine.image, engine.elements.decodedStart);
  const QvoPoint b = QvoToFullCoords(engine.image, engine.elements.decodedEnd);
  QvoLinkedRegion& region = engine.linkedRegion;
  const auto quad = QvoLinearSymbolQuad(engine.image, {a.x, a.y, b.x, b.y}, true, {});
  region.found = quad ? 1 : 0;
  if (quad) region.corners = quad->corners;
}

// The return value says whether the read belongs to a composite; result.kind then says whether
// that part may be used. A true return therefore does not mean that the part was accepted.
bool QvoCompositeClassify(QvoEngine& engine, QvoSymbolResult& result) {
  const CompositeSettings s = SettingsOf(engine);
  const uint32_t id = result.symbology;
  const auto part = [&](bool allowed) {
    result.kind = allowed ? QvoResultKind::ComponentContinues : QvoResultKind::PartNotAllowed;
    return true;
  };
  if (IsEanUpc(id)) return ClassifyUpcEan(engine, result, s);
  // Components are refused when linear parts go out at once, because no linear part would then be
  // held to join them.
  if (id == qvo_id::kPdf417 && result.kindCode == 1) return part(s.pdf417 && !s.atOnce);
  if (id == qvo_id::kMicroPdf417 && result.kindCode >= 2 && result.kindCode <= 4) return part(s.microPdf && !s.atOnce);
  if (id == qvo_id::kGs1128) {
    // Kind code 1 links to CC-A or CC-B and 2 to CC-C; any other GS1-128 is an ordinary read.
    if (result.kindCode != 1 && result.kindCode != kGs1128ToCcC) return false;
    const bool allowed = result.kindCode == 1 ? s.microPdf : s.pdf417;
    result.kind = allowed ? QvoResultKind::PartContinues : QvoResultKind::None;
    return true;
  }
  if (IsDataBar(id) && result.kindCode != 0) {
    result.kind = s.microPdf ? QvoResultKind::PartContinues : QvoResultKind::None;
    return true;
  }
  return false;
}

// Returns false for a read that is no composite part, which is left to the ordinary path. On true,
// the kind tells the caller whether the result is complete, held, or refused.
bool QvoCompositeLink(QvoEngine& engine, QvoSymbolResult& result) {
  if (!QvoCompositeClassify(engine, result)) return false;
  result.flags &= uint8_t(~result_flag::kNotEnabledVariant);  // a disabled variant may still be a linear part
  if (result.kind == QvoResultKind::None || result.kind == QvoResultKind::PartNotAllowed) return true;
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  if (SettingsOf(engine).atOnce && !IsComponent(result.symbology)) {
    result.kind = QvoResultKind::Decoded;
    return true;
  }
  if (held.linkage.heldKind != 0) {
    // The held part read again: it stays held and waits for its partner.
    if (held.data.symbology == result.symbology) return true;
    const uint8_t number = QvoCompositeSymbology(engine, result);
    const bool configured = held.flagByte & kConfigurationFlag;
    // A pair that cannot be joined drops the held part. The current read is not held in its place,
    // so pairing begins again with a later read.
    if (number == 0 ||
        (configured && result.kind == QvoResultKind::PartContinues && QvoLinkedIdGet(engine) != kCcAComponentId)) {
      QvoHeldPartReset(engine);
      return true;
    }
    if (QvoCompositeJoin(engine, number, result) != 0) {
      result.kind = QvoResultKind::Decoded;
      result.flags &= uint8_t(~result_flag::kNotEnabledVariant);
      // The hooks set for the single symbol are cleared, since the data is now the joined text and
      // no longer that symbol's own.
      result.postCheck = nullptr;
      result.reencoder = nullptr;
      result.reencoderWord = 0;
      result.formatter = nullptr;
      result.secondPostCheck = nullptr;  // the formatter of the linear module
      // The joined result counts for both families, so it takes the mask saved when the first part
      // was held.
      result.familyMask = held.linkage.pairMask;
      QvoCompositeSetup(engine);
    }
    return true;
  }
  QvoCompositeHold(engine, result);
  held.linkage.heldKind = uint8_t(result.kind);
  // If the part cannot be stored the whole linkage is cleared; otherwise heldKind would announce a
  // part that has no data.
  if (!QvoHeldPartStore(engine, result)) held.linkage = {};
  // Kept now because the partner is read on another line, when the engine's line geometry no
  // longer describes this one.
  held.lineEnds = DecodedEnds(engine, result);
  return true;
}

void QvoCompositeHold(QvoEngine& engine, const QvoSymbolResult& result) {
  const auto request = HoldRequestFor(result);
  if (!request) return;
  // A component with an unlisted column count is held without narrowing the scheduler, and its
  // pair mask is 0.
  if (request->partnerBits != 0)
    QvoHoldPartialRead(engine, request->partnerBits, kPartnerNarrowingMs, request->rereadValue, nullptr, 0);
  QvoLinear(engine).heldPart.linkage.pairMask = request->pairMask;
}

// Works the same whichever part came first: one is the linear part, the other the component, and
// two of a sort give 0. A held EAN-13 with a four-column MicroPDF417 gives 47 when bit 0 of its
// flags marks CC-A, and 55 otherwise.
uint8_t QvoCompositeSymbology(const QvoEngine& engine, const QvoSymbolResult& result) {
  const QvoHeldData& held = QvoHeldPartData(engine);
  const bool resultIsComponent = IsComponent(result.symbology);
  if (resultIsComponent == IsComponent(held.symbology)) return 0;
  const uint32_t linear = resultIsComponent ? held.symbology : result.symbology;
  const uint32_t linearKind = resultIsComponent ? held.kindCode : result.kindCode;
  const uint32_t component = resultIsComponent ? result.symbology : held.symbology;
  const uint32_t columns = resultIsComponent ? result.kindCode : held.kindCode;
  const bool ccA = resultIsComponent ? (result.secondFlags & 1) : (held.flags & 1);
  const Expected expected = ExpectedComponent(linear, linearKind);
  if (expected.symbology != component) return 0;
  // CC-C is settled before the column test, as the expected column count applies to MicroPDF417.
  if (component == qvo_id::kPdf417) return kGs1128CcC;
  if (columns != expected.columns) return 0;
  const uint8_t number = CcANumber(linear);
  return number == 0 ? 0 : uint8_t(number + (ccA ? 0 : kCcBOffset));
}

// Tells whether a separator is needed before more elements can follow. "01" with 14 digits has a
// fixed length and gives false; with "10ABC" after it the last element is open-ended and gives
// true.
bool QvoGs1EndsVariable(std::span<const uint8_t> data) {
  // Total lengths (identifier included) of the elements of predefined length, by the first two digits.
  constexpr auto kPredefined = [] {
    // Entries left at 0 mean an element of variable length, which runs to the next separator or
    // the end.
    std::array<uint8_t, 100> t{};
    t[0] = 20;
    t[1] = t[2] = t[3] = 16;
    t[4] = 18;
    for (int p = 11; p <= 19; ++p) t[size_t(p)] = 8;
    t[20] = 4;
    for (int p = 31; p <= 36; ++p) t[size_t(p)] = 10;
    t[41] = 16;
    return t;
  }();
  constexpr int kObsoleteCountPrefix = 23;  // its length follows from its third character
  const auto isDigit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  bool variable = false;
  size_t at = 0;
  while (at < data.size()) {
    if (data[at] == kGroupSeparator) {
      ++at;
      continue;
    }
    // Data that does not start with two digits cannot be looked up, so it counts as variable.
    if (at + 1 >= data.size() || !isDigit(data[at]) || !isDigit(data[at + 1])) {
      variable = true;
      break;
    }
    const int prefix = (data[at] - '0') * 10 + (data[at + 1] - '0');
    size_t length = kPredefined[size_t(prefix)];
    if (prefix == kObsoleteCountPrefix && at + 2 < data.size()) length = size_t(std::max(2 * data[at + 2] - 46, 0));
    if (length != 0) {
      variable = false;
      // The step may pass the end if the last element is short; the loop then stops and the answer
      // is false.
      at += length;
      continue;
    }
    variable = true;
    while (at < data.size() && data[at] != kGroupSeparator) ++at;
  }
  return variable;
}

// Builds the message in the held part's join buffer, linear data first whichever part was read
// first. Returns 0 and sets the symbology to 0 if the text does not fit or the component type is
// disabled.
uint8_t QvoCompositeJoin(QvoEngine& engine, uint8_t compositeNumber, QvoSymbolResult& result) {
  QvoHeldPart& held = QvoLinear(engine).heldPart;
  const CompositeSettings s = SettingsOf(engine);
  const bool resultIsComponent = IsComponent(result.symbology);
  const ReadingOrder heldBytes(held.data.data, held.data.length, 1);
  const ReadingOrder resultBytes(result);
  const ReadingOrder& linear = resultIsComponent ? heldBytes : resultBytes;
  const ReadingOrder& component = resultIsComponent ? resultBytes : heldBytes;
  const uint32_t linearId = resultIsComponent ? held.data.symbology : result.symbology;
  const bool linearPrefixed =
      resultIsComponent ? (held.data.optionBit & 1) : (result.flags & result_flag::kAimPrefixed) != 0;
  // The linear part's own AIM prefix is left out, as the composite gets a new one; data shorter
  // than the prefix is skipped no further than its end.
  const uint16_t skip = linearPrefixed ? std::min(kAimPrefixLength, uint8_t(linear.Length())) : 0;

  uint8_t letter = 'e', modifier = '0';
  if (linearId == qvo_id::kEan13 || linearId == kUpcA || linearId == kUpcE) letter = 'E';
  if (linearId == kEan8) letter = 'E', modifier = '4';
  bool separator = false;
  if (linearId == qvo_id::kGs1128 || linearId == kDataBarExpanded) {
    // Copied because the result's bytes may be stored in reverse, while QvoGs1EndsVariable() needs
    // them contiguous and forward.
    std::array<uint8_t, kQvoHeldBufferSize> text{};
    const uint16_t n = uint16_t(std::min<size_t>(linear.Length() - skip, text.size()));
    for (uint16_t i = 0; i < n; ++i) text[i] = linear[uint16_t(skip + i)];
    separator = QvoGs1EndsVariable(std::span(text).first(n));
  }

  JoinWriter out(held.join);
  if (!s.withoutAim) {
    out.Byte(']');
    out.Byte(letter);
    out.Byte(modifier);
  }
  out.Bytes(linear, skip);
  if (separator) out.Byte(kGroupSeparator);
  // For EAN/UPC a second prefix marks where the component begins: "]E0", the digits of an EAN-13,
  // "]e0", then the component's data.
  if (IsEanUpc(linearId) && !s.withoutAim) out.Text("]e0");
  if (!held.linkage.noData) out.Bytes(component, 0);
  if (out.Overflow()) {
    result.symbology = 0;
    return 0;
  }
  result.flags =
      uint8_t(s.withoutAim ? result.flags & ~result_flag::kAimPrefixed : result.flags | result_flag::kAimPrefixed);
  // The result now points into the held part, so its data is valid only until that buffer is
  // written again.
  result.data = held.join.data();
  result.direction = 1;
  result.dataLength = uint16_t(out.Length());
  result.dataForm = QvoDataForm::Text;
  result.aimCode = letter;
  result.aimModifier = modifier;
  const bool ccC = compositeNumber == kGs1128CcC;
  if (!(ccC ? s.pdf417 : s.microPdf)) {
    result.symbology = 0;
    return 0;
  }
  result.symbology = compositeNumber;
  // The symbol's outline spans both parts: the far corners are the linear part's line ends.
  const auto linearEnds = resultIsComponent ? held.lineEnds : DecodedEnds(engine, result);
  // The ends go in reversed, so that the corners run round the outline instead of crossing it.
  result.geometry.corners[2] = ToResultPoint(linearEnds[1]);
  result.geometry.corners[3] = ToResultPoint(linearEnds[0]);
  const auto store = QvoModuleStore(engine, composite_store::kGroup);
  result.codeIdentifier =
      store.Byte(ccC ? composite_store::kCodeIdentifierC.offset : composite_store::kCodeIdentifierAB.offset);
  result.identifierExtra =
      QvoStoreCodeString(engine, composite_store::kGroup,
                         ccC ? composite_store::kCodeStringC.offset : composite_store::kCodeStringAB.offset);
  return compositeNumber;
}

// Does nothing while CC-A and CC-B are off. QvoCompositeLink() runs it again after a successful
// join.
void QvoCompositeSetup(QvoEngine& engine) {
  if (!SettingsOf(engine).microPdf) return;
  QvoCandidateScan& scan = QvoLinear(engine).reading.scan;
  QvoLowerMinElements(scan, kComponentMinElements);
  QvoRaiseRatioLimit(scan, kComponentRatioLimit);
}

// Clears the pair mask alone; the stored bytes and heldKind stay.
void QvoCompositeDiscard(QvoEngine& engine) { QvoLinear(engine).heldPart.linkage.pairMask = 0; }

// ---------------------------------------------------------------------------------------------------------------
// The automatic UPC/EAN linkage: is there a 2D component beside the symbol?

namespace {

constexpr int kThresholdOffset = 10;  // pixels out from the outline's corner, where the threshold is taken
constexpr int kRunOffset = 5;         // pixels out, where the walk outward starts
constexpr int kThresholdSamples = 30;
constexpr int kBlankReach = 40;        // pixels out from a corner that a component would lie within
constexpr int32_t kNearSquared = 100;  // ten pixels

// -1 stands for a point outside the image; callers have to test for it before using the value as a
// grey.
int GreyAt(const QvoImageFrames& frames, QvoPoint p) {
  if (!QvoInBounds(p.x, p.y, frames.workWidth, frames.workHeight)) return -1;
  return frames.workPixels[size_t(p.y) * frames.workWidth + size_t(p.x)];
}

// Half way between the ink and the paper of the symbol, along the decoded part of the line.
int SymbolMidGrey(const QvoImageFrames& frames, QvoPoint a, QvoPoint b) {
  // One step per pixel of the longer axis, so no pixel column or row along the line is missed.
  const QvoPoint d = QvoStepVector(a, b);
  const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  int low = 255, high = 0;
  for (int k = 0; k <= steps; ++k) {
    const int v = GreyAt(frames, a + QvoStepRounded(d, k));
    if (v >= 0) low = std::min(low, v), high = std::max(high, v);
  }
  // Ink at 40 and paper at 200 give 120. With no point inside the image the starting values give
  // 127.
  return (low + high) / 2;
}

// Whether the paper out from a corner holds any ink: without it, thresholds split the paper's noise and the runs
// they give say nothing.
bool Blank(const QvoImageFrames& frames, QvoPoint from, QvoPoint outward, int midGrey) {
  for (int k = 0; k < kBlankReach; ++k) {
    const int v = GreyAt(frames, from + QvoStepRounded(outward, k));
    // The image border ends the walk, and the paper seen up to there counts as blank.
    if (v < 0) break;
    if (v < midGrey) return false;
  }
  return true;
}

// The far end of the first run of another class met when walking out from a corner, in full-image coordinates.
struct Beside {
  std::optional<QvoPoint> runEnd;
  bool blank = false;
};
Beside RunBeside(const QvoEngine& engine, QvoPoint corner, QvoPoint outward, QvoPoint along, int midGrey) {
  const QvoImageFrames& frames = engine.image;
  const uint8_t* pixels = frames.workPixels;
  const QvoPoint probe = corner + QvoStepRounded(outward, kThresholdOffset);
  const QvoPoint start = corner + QvoStepRounded(outward, kRunOffset);
  // Tested before any threshold is taken, because on bare paper that threshold would lie within
  // the noise.
  if (Blank(frames, start, outward, midGrey)) return {.blank = true};
  const int threshold = QvoLineMidThreshold(frames, pixels, probe.x, probe.y, kThresholdSamples, along);
  if (QvoThresholdPixel(frames, pixels, start.x, start.y, threshold) == kQvoOutside) return {};
  // Two steps: first out to where the pixel class changes, then on to the end of the run that
  // begins there.
  const QvoRun change = QvoRunBoundary(frames, pixels, start.x, start.y, threshold, outward);
  if (QvoThresholdPixel(frames, pixels, change.end.x, change.end.y, threshold) == kQvoOutside) return {};
  const QvoRun run = QvoRunEnd(frames, pixels, change.end.x, change.end.y, threshold, outward);
  return {.runEnd = QvoToFullCoords(frames, run.end)};
}

}  // namespace

// Estimates how many width units the elements use per line sample and rounds to 1, 2 or 4. Widths
// adding up to 1610 over 400 samples give 4, widths of 790 give 2.
int QvoLineInterpolation(const QvoEngine& engine) {
  const int n = std::max(engine.lineGeometry.sampleCount, 1);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < engine.elements.count && i < engine.elements.widths.size(); ++i)
    sum += engine.elements.widths[i];
  const int ratio = int((sum + uint32_t(n) / 2) / uint32_t(n));
  return ratio >= 3 ? 4 : ratio >= 2 ? 2 : 1;
}

// Besides its answer it leaves the line positions, the decoded ends and the linked region updated
// in the engine.
QvoNeighbour QvoCompositeNeighbourCheck(QvoEngine& engine, QvoSymbolResult& result) {
  QvoLineGeometry& g = engine.lineGeometry;
  const int f = QvoLineInterpolation(engine);
  g.startPosition = result.geometry.corners[0].x;
  g.endPosition = result.geometry.corners[1].x;
  g.interpolation = f;
  const int startIndex = (g.startPosition + f / 2) / f, endIndex = (g.endPosition + f / 2) / f;
  const QvoSegment& s = g.segment;
  const int n = std::max(g.sampleCount - 1, 1);
  const auto onLine = [&](int i) {
    return QvoPoint{s.x0 + ((s.x1 - s.x0) * i + n / 2) / n, s.y0 + ((s.y1 - s.y0) * i + n / 2) / n};
  };
  // Both ends must be set before QvoLocateLinkedRegion(), which starts its search from them.
  engine.elements.decodedStart = onLine(startIndex);
  engine.elements.decodedEnd = onLine(endIndex);

  QvoLinkedRegion& region = engine.linkedRegion;
  region.nestedSearch = 1;
  // Cleared first, since the region search can return without touching it and an old hit would
  // then count.
  region.found = 0;
  QvoLocateLinkedRegion(engine);
  region.nestedSearch = 0;
  if (QvoTraceSymbolOutline(engine) == 0) return QvoNeighbour::Undecided;

  // The component stands above the symbol, on the left of the reading direction: of the outline's long sides the
  // one there, and out of the symbol from it.
  const QvoPoint reading = engine.elements.decodedEnd - engine.elements.decodedStart;
  // Image y grows downwards, so reading to the right as (100, 0) gives (0, -100), which points up.
  const QvoPoint above{reading.y, -reading.x};
  const QvoPoint toSecond = (g.secondSideFirst + g.secondSideSecond) - (g.sideCopyFirst + g.sideCopySecond);
  // The sign of the dot product tells whether the second side lies above the first; 64 bits keep
  // the products from overflowing.
  const bool second = int64_t(toSecond.x) * above.x + int64_t(toSecond.y) * above.y > 0;
  const QvoPoint c0 = second ? g.secondSideFirst : g.sideCopyFirst;
  const QvoPoint c1 = second ? g.secondSideSecond : g.sideCopySecond;
  const QvoPoint along = QvoStepVector(c0, c1);
  QvoPoint outward{along.y, -along.x};
  // Either perpendicular may come out of the step vector, depending on the order of the corners;
  // it is flipped to point away from the symbol.
  if (int64_t(outward.x) * above.x + int64_t(outward.y) * above.y < 0) outward = -outward;
  const int midGrey = SymbolMidGrey(engine.image, engine.elements.decodedStart, engine.elements.decodedEnd);
  const Beside atStart = RunBeside(engine, c0, outward, along, midGrey);
  // The direction along the side is negated here, so that from both corners the threshold is
  // sampled towards the middle of the side.
  const Beside atEnd = RunBeside(engine, c1, outward, -along, midGrey);
  if (atStart.blank && atEnd.blank) return QvoNeighbour::None;  // bare paper above the symbol
  const auto& a = atStart.runEnd;
  const auto& b = atEnd.runEnd;
  if (!region.found || !a || !b) return QvoNeighbour::Undecided;

  const QvoPoint q0 = region.corners[0], q1 = region.corners[1];
  const int64_t farA = QvoDistanceSquared(q0.x, q0.y, a->x, a->y);
  const int64_t farB = QvoDistanceSquared(q1.x, q1.y, b->x, b->y);
  // Both run ends must lie more than ten pixels from the region's corners; a single near one
  // leaves the question open.
  const bool bothFar = farA > kNearSquared && farB > kNearSquared;
  // Run ends closer together than the decoded length point to a component, provided both are far
  // from the corners.
  if (std::max(std::abs(a->x - b->x), std::abs(a->y - b->y)) < std::abs(endIndex - startIndex))
    return bothFar ? QvoNeighbour::Beside : QvoNeighbour::Undecided;
  // Otherwise the line through the run ends is cut with the region's two sides. Cuts within ten
  // pixels of the corners, with both run ends far, mean no component; everything else is undecided
  // and leads to a reread.
  const QvoPoint x0 = QvoLineIntersect(q0, region.corners[2], *a, *b);
  const QvoPoint x1 = QvoLineIntersect(q1, region.corners[3], *a, *b);
  const bool atCorners = QvoDistanceSquared(x0.x, x0.y, q0.x, q0.y) <= kNearSquared &&
                         QvoDistanceSquared(x1.x, x1.y, q1.x, q1.y) <= kNearSquared;
  return bothFar && atCorners ? QvoNeighbour::None : QvoNeighbour::Undecided;
}

}  // namespace kestro::qvo
