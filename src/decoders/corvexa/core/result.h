// Where a reader leaves what it has read, for CvxCommitResult to vote on, join and deliver.
#pragma once

#include <array>
#include <vector>

#include "base/text_writer.h"
#include "decoders/corvexa/core/letter.h"
#include "decoders/corvexa/geometry/point.h"

namespace kestro {

// What the last attempt came to. Readers, the commit and the search tell each other through it.
enum class CvxState {
  Nothing,
  DataBarLimitedInView,  // a whole symbol, with too few votes
  ReadAgain,             // the symbol needs more agreeing reads
  CodablockRowStored,
  PartStored,        // of a two-part symbol or an Aztec set
  DataBarRowInView,  // an Omnidirectional symbol or one row of a stacked one, likewise
  Pdf417RowPlaced,
  Pdf417RowsPlaced,
  Progress,  // the host is told
  MicroPdfPiece,
  MicroPdfPieces,
  MicroPdfProgress,  // the host is told
  Code128DataRow,
  Code128IndicatorRow,
  OffAim,  // read, but withheld
  SegmentStored,
  Read,  // to be committed; after the commit: delivered
};

// How the symbol belongs with others.
enum class CvxAppend {
  None,
  Continued,   // the next symbol of its letter carries on
  Structured,  // the data holds a position in a set, in its symbology's own form
  CompositeLinear,
  Composite2D,
  Tlc39Linear,
  Tlc39Stacked,
  CouponUpc,
  CouponCode128,
};

struct CvxResultSegment {
  CvxAimId aim;
  CvxLetter letter = CvxLetter::None;
  Bytes data;

  friend bool operator==(const CvxResultSegment&, const CvxResultSegment&) = default;
};

// Its writers point into its own heap buffers, so it can be moved but not copied.
class MxResult {
  Bytes messageBuffer_ = Bytes(kMessageCapacity);
  Bytes reportBuffer_ = Bytes(kReportCapacity);

 public:
  static constexpr size_t kMessageCapacity = 20046;
  static constexpr size_t kReportCapacity = 4096;
  static constexpr int kForgetVoteLevel = -1;

  MxResult() = default;
  MxResult(MxResult&&) = default;
  MxResult& operator=(MxResult&&) = default;

  CvxState state = CvxState::Nothing;
  CvxAppend append = CvxAppend::None;
  int minimumAgeMs = 0;  // from the first sighting to the delivery
  int voteLevel = 0;     // further agreeing reads that the symbol needs
  int offCentre = 0;     // 0 when the symbol covers the aim point or window
  bool menuFlag = false;
  bool completesSet = false;  // the message begins with stored pieces

  // The segment being written. The commit drops a message that has overflowed.
  CvxAimId aim;
  CvxLetter letter = CvxLetter::None;
  TextWriter message{messageBuffer_};

  std::vector<CvxResultSegment> earlier;  // segments before it
  TextWriter report{reportBuffer_};       // the print-quality report, delivered as a segment of its own after the data

  bool Is(CvxState other) const { return state == other; }
  int Length() const { return static_cast<int>(message.Size()); }

  // Empties all segments. A reader does so before it writes.
  void Reset() {
    message.Clear();
    report.Clear();
    earlier.clear();
  }

  // Ends the segment and begins another with the same labels.
  void NextSegment() {
    earlier.push_back({aim, letter, ToBytes(message.Written())});
    message.Truncate(0);
  }

  // Labels the message as a whole symbol that needs no further read, ready for the commit.
  void MarkRead(CvxLetter symbology, CvxAimId identifier, CvxAppend belonging = CvxAppend::None) {
    letter = symbology;
    aim = identifier;
    append = belonging;
    minimumAgeMs = voteLevel = 0;
    state = CvxState::Read;
  }
};

// Where the symbol in hand lies.
struct CvxOutline {
  Quad corners{};
  int scale = 0;    // the corners' fraction bits
  int modules = 0;  // along one side

  // PDF417 gives the host these, and is located by its codewords (in pixels) rather than by its corners.
  std::array<int, 3> pdf417Size{};
  std::vector<CvxPoint> codewordPositions;

  Quad InPixels() const {
    Quad pixels = corners;
    for (CvxPoint& corner : pixels) corner = CvxPointDivRound(corner, 1 << scale);
    return pixels;
  }
};

// An ECI designator as AIM ITS/04-001 transmits it. Data backslashes in such a message are doubled.
inline void CvxPutEci(TextWriter& message, uint32_t designator) {
  message.Put('\\');
  message.PutNumber(designator, 6);
}

inline void CvxPutData(TextWriter& message, uint8_t byte, bool hasEci) {
  if (hasEci && byte == '\\') message.Put(byte);
  message.Put(byte);
}

// Reads a message with a decoder that has Run, MetEci and Label. An ECI anywhere changes how the backslashes before it
// are sent, so a message that holds one is read again with its backslashes doubled.
template <typename Decoder, typename Input>
bool CvxDecodeMessage(const Input& input, MxResult& result, bool escapesBackslash = false) {
  Decoder decoder(input, result, escapesBackslash);
  if (!decoder.Run()) {
    result.Reset();
    return false;
  }
  if (decoder.MetEci() && !escapesBackslash) return CvxDecodeMessage<Decoder>(input, result, true);
  decoder.Label();
  return true;
}

}  // namespace kestro
