// The edge-based decoders of engine M, for lines so blurred or small that the narrow bars and spaces have lost their
// contrast: the significant elements of the derivative-peak path are sorted into 2-, 3- and 4-module classes, the
// unresolved stretches between them are counted in single modules, and the rebuilt module sequence is read with the
// symbology's own patterns and checks. Code 39, Code 128 and EAN/UPC with add-ons.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/qvo/api/state.h"
#include "decoders/qvo/linear/line/peak_widths.h"

namespace kestro::qvo {

inline constexpr int kQvoClassListSize = 520;
inline constexpr int kQvoSequenceSize = 380;
inline constexpr int kQvoGridRows = 5;
inline constexpr int kQvoGridColumns = 13;
inline constexpr int kQvoLargestClass = 4;  // modules of the widest element class

// How the module sequence is built and the classes refined.
enum class QvoSequenceMode : uint8_t {
  SingleClass = 0,  // one grid row per class; refinement reclassifies every element
  ClassPairs = 1,   // one grid row per pair of neighbouring classes
  KeepClasses = 2,  // as ClassPairs; refinement keeps the classes already set
  WideNarrow = 3,   // Code 39: one row of wide elements, rescaled by the distances met
};

// One width class of one colour. Widths and estimates in hundredths of a line unit; the means are
// contrast-weighted widths (|deviation x width|).
struct QvoEdgeClass {
  uint32_t estimate = 0;          // expected width of an element of the class
  uint32_t lower = 0, upper = 0;  // classification window, both inclusive
  uint32_t mean = 0;
  uint32_t refineSum = 0;
  uint16_t refineCount = 0;
  uint16_t members = 0;  // of the last classification
};

struct QvoEdgeDecoderState {
  uint16_t referenceColumn = 0, largestReferenceColumn = 0;
  // Expected centre distances: row r serves neighbouring classes p and q with p + q - 4 = r, column c stands for c
  // single modules between the two elements.
  std::array<std::array<uint32_t, kQvoGridColumns>, kQvoGridRows> grid{};
  uint32_t rowBase = 0, rowStep = 0;
  bool direction = false;  // its sense is each decoder's own
  uint16_t characterCount = 0;
  uint16_t sequenceLength = 0;
  uint8_t columns = kQvoGridColumns, rows = kQvoGridRows, topClass = kQvoLargestClass;
  uint16_t* sequence = nullptr;
  uint16_t ratio = 0;  // Code 39 wide/narrow, percent
  uint32_t referenceDistance = 0;
  // [modules - 2][light]
  std::array<std::array<QvoEdgeClass, 2>, 3> classes{};

  QvoEdgeClass& Class(int modules, bool light) { return classes[size_t(modules - 2)][light ? 1 : 0]; }
  const QvoEdgeClass& Class(int modules, bool light) const { return classes[size_t(modules - 2)][light ? 1 : 0]; }
};

// The symbol forms of the EAN/UPC edge decoder, in the order they are tried.
enum class QvoEanForm : uint8_t { Ean13 = 0, Ean8 = 1, UpcE = 2, AddOn2 = 3, AddOn5 = 4 };

struct QvoEanEdgeState {
  uint32_t mainLength = 0, addOnLength = 0;  // hundredths
  uint32_t moduleWidth = 0;                  // hundredths
  QvoEanForm form = QvoEanForm::Ean13;
  bool classified = false;  // the main symbol went through the classification
  bool addOnFound = false;  // found beyond the span rather than split off it
  uint8_t addOnPeaks = 0, addOnCentres = 0;
};

// The span finder of the line-sensor reader mode: where on a line of elements the symbol lies.
struct QvoSpanFinder {
  uint16_t binCount = 8, binLength = 0;
  uint16_t brightRun = 0, quietZone = 0;    // samples
  std::array<uint16_t, 4> binThresholds{};  // at 3/10, 2/5, 3/5 and 7/10 of the bins
  // The step divisor and level percentage are the peak finder's span thresholds (QvoSetSpanThresholds).
  std::array<uint32_t, 40> histogram{};
  uint32_t peak = 0;
};

struct QvoEdgeDecoders {
  QvoEdgeDecoderState state;
  QvoEanEdgeState ean;
  QvoSpanFinder span;
  // One signed class a significant element: + light, - dark, 0 not classified; ended by 0.
  std::array<int16_t, kQvoClassListSize + 1> classList{};
  std::array<uint16_t, kQvoPeakCapacity + 1> splitWidths{};
  std::array<uint16_t, kQvoPeakCapacity + 1> distances{};  // centre distances as a decoder adjusts them
  std::array<uint16_t, kQvoSequenceSize> sequence{};
  uint16_t code128Count = 0;
  uint32_t code128Module = 0;

  std::span<const uint16_t> Sequence() const {
    return {state.sequence ? state.sequence : sequence.data(), state.sequence ? state.sequenceLength : 0u};
  }
};

// The decoders: nonzero when a symbol was decoded. The result's positions stay 0; the scheduler sets them.
uint8_t QvoCode39EdgeDecode(QvoEngine& engine, QvoSymbolResult& result);
uint8_t QvoEanUpcEdgeDecode(QvoEngine& engine, QvoSymbolResult& result);
uint8_t QvoCode128EdgeDecode(QvoEngine& engine, QvoSymbolResult& result);

// The span finder.
bool QvoFindSymbolSpan(QvoEngine& engine);
void QvoSpanModuleSizes(QvoEngine& engine, uint32_t narrowest);
// The element next to the quiet zone found from `from` toward `limit`; nullopt when none.
std::optional<uint32_t> QvoFindSpanStart(QvoEngine& engine, int32_t maxStep, uint32_t minLevel, uint32_t from,
                                         uint32_t limit);
std::optional<uint32_t> QvoFindSpanEnd(QvoEngine& engine, int32_t maxStep, uint32_t minLevel, uint32_t from,
                                       uint32_t limit);

// The shared classification and sequence machinery.
void QvoEdgeDecoderInit(QvoEdgeDecoders& edge, uint8_t columns, uint8_t rows, uint8_t topClass);
bool QvoEdgeClassify(QvoEdgeDecoders& edge, std::span<const uint16_t> widths, std::span<const int16_t> deviations,
                     uint32_t lowerShare, uint32_t upperShare);
bool QvoEdgeClassMeansComplete(QvoEdgeDecoderState& state);
void QvoEdgeRefine(QvoEdgeDecoders& edge, std::span<const uint16_t> widths, std::span<const int16_t> deviations,
                   QvoSequenceMode mode);
void QvoEdgeMarkSigns(QvoEdgeDecoders& edge, std::span<const int16_t> deviations, int16_t value);
void QvoEdgePositionGrid(QvoEdgeDecoderState& state, uint32_t module);
void QvoEdgeGridRow(QvoEdgeDecoderState& state, uint32_t row);
void QvoEdgeRowScale(QvoEdgeDecoderState& state);
int QvoEdgeClassLookup(const QvoEdgeDecoderState& state, uint32_t row, uint32_t startColumn, uint32_t distance);
// Single modules in a stretch of `width`: odd when both its neighbours have one colour (sameColour), else even.
int QvoModuleRunLength(uint8_t columns, bool sameColour, uint32_t width, uint32_t module);
bool QvoBuildModuleSequence(QvoEdgeDecoders& edge, std::span<const uint16_t> distances, int from, int to,
                            QvoSequenceMode mode, uint32_t module);
bool QvoAddOnModuleSequence(QvoEdgeDecoders& edge, std::span<const uint16_t> widths,
                            std::span<const int16_t> deviations, int from, int to, uint32_t module);

constexpr bool QvoEdgeSignNegative(int32_t v) { return v < 0; }  // a dark element
constexpr bool QvoEdgeSignPositive(int32_t v) { return v > 0; }  // a light element
constexpr bool QvoEdgeIsZero(uint32_t v) { return v == 0; }      // a merged stretch

// Code 128 and Code 39 steps.
bool QvoCode128StopAtEnd(const QvoEdgeDecoders& edge, bool atEnd);
bool QvoCode128EdgeChar(std::span<const uint16_t, 6> counts, bool forward, uint8_t& value);
void QvoCode39EdgeInit(QvoEdgeDecoders& edge);

// EAN/UPC steps.
void QvoEanEdgeInit(QvoEdgeDecoders& edge);
bool QvoEanEdgeGapOk(const QvoEanEdgeState& ean, uint32_t gap);

}  // namespace kestro::qvo
