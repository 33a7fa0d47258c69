// Engine I's reader of the 2D components of GS1 composite symbols (CC-A and CC-B on MicroPDF417 structures, CC-C on
// PDF417 ones) and of stand-alone MicroPDF417 symbols. Reading starts from one codeword found beside the linear
// symbol, or beside a row address pattern, and grows over the component's cell grid; the rows and size follow from
// the row address patterns or the row indicators read on the way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/symbology/pdf417/micro.h"
#include "decoders/symbology/pdf417/size.h"

namespace kestro {

struct IntgDecodeContext;

inline constexpr int kIntgCompositeMostCells = 1170;
inline constexpr int kIntgCompositeGridRows = 90;
inline constexpr int32_t kIntgCompositeEmpty = -1;
inline constexpr int kIntgNoRowAddressBase = 999;

// The composite flags of a search (IntgCompositeSearch::flags).
inline constexpr int32_t kIntgCompositeMicroLayouts = 3;  // a CC-A or CC-B component may be there
inline constexpr int32_t kIntgCompositePdfLayout = 4;     // a CC-C component may be there
inline constexpr int32_t kIntgCompositeKind10 = 8;        // a CC-B is to be reported as kind 10
inline constexpr int32_t kIntgStandAloneMicroPdf = 2;     // the stand-alone MicroPDF417 path

// What a component search answers.
enum class IntgCompositeFind { NoRows = 0, NoCodeword = 1, NotDecoded = 2, Decoded = 3 };

struct IntgCompositeCell {
  int32_t codeword = kIntgCompositeEmpty;  // 0..928, or a row address 1..52 in an address column
  int32_t rowHeight = 0;                   // in 1/16 of the module step's length
  IntgPoint start;                         // where the codeword's first bar begins, 20.12
  IntgPoint step;                          // one module along the row
  int16_t nextColumn = -1, nextRow = -1;   // the next cell of its queue
};

struct IntgCompositeQueue {
  int16_t column = -1, row = -1;  // the head; -1 empty
  bool Empty() const { return column < 0; }
};

enum class IntgCompositeLayout { Micro, Pdf };

struct IntgCompositeContext {
  IntgDecodeContext* ctx = nullptr;
  IntgResult result;
  std::array<IntgCompositeCell, kIntgCompositeMostCells> cells;
  std::array<IntgCompositeQueue, 4> queues;  // 0 codewords, 1 row address patterns
  std::array<int32_t, pdf417::kMaxCodewords + 1> codewords{};
  std::array<uint8_t, 2400> text{};

  // The layout block.
  int32_t mode = 0;  // the composite flags while searching; after a correction 1 for a CC-A size, else 2 or 10
  IntgCompositeLayout layout = IntgCompositeLayout::Micro;
  int columns = 0;  // cells per row, address or indicator columns included
  int gridRows = kIntgCompositeGridRows;
  int rows = 0;
  int firstRow = 0;  // the grid row of symbol row 0 (MicroPDF417 layout)
  int ecLevel = 0;   // PDF417 layout
  bool success = false;
  int errors = 0, erasures = 0;
  int codewordCount = 0, dataCount = 0, checkCount = 0;

  // The growing state.
  int addressBase = kIntgNoRowAddressBase;  // grid row minus address number of the first pattern seen
  int firstSide = 0;                        // 0 left, 1 centre, 2 right
  std::array<int, 5> offsetVotes{};         // for the address offsets 0, 8, 16, 24, 32 between columns
  int polls = 0;

  const pdf417::MicroSize* size = nullptr;
  int quality = 0;
  bool readerInit = false;
  bool macro = false;

  bool Inside(int column, int row) const { return column >= 0 && column < columns && row >= 0 && row < gridRows; }
  IntgCompositeCell& At(int column, int row) { return cells[static_cast<size_t>(row * columns + column)]; }
  const IntgCompositeCell& At(int column, int row) const { return cells[static_cast<size_t>(row * columns + column)]; }
};

// ---- Reading one element group ----

struct IntgCodewordReader {
  IntgPoint* start = nullptr;
  IntgPoint* step = nullptr;
  int modules = 0;                         // 17 a codeword, 10 a row address pattern
  bool centreAddress = false;              // the centre column's patterns, else those of the sides
  int32_t codeword = kIntgCompositeEmpty;  // or the address 1..52
  int cluster = -1;
  // What the read measured, for the cell's correction.
  int firstEdge = 0;
  std::array<int32_t, 24> edges{};
  int edgeCount = 0;
  std::array<int32_t, pdf417::kCodewordElements> pairSums{};  // in modules, of neighbouring elements
  int pairSumCount = 0;
};

void IntgCompositeReadCodeword(IntgCompositeContext& c, IntgCodewordReader& reader);
void IntgCompositeRefineCellStep(IntgCodewordReader& reader);

// Module offsets of the cell starts along a MicroPDF417 row, the end of the row last.
int IntgMicroColumnPosition(int cellsPerRow, int column);

void IntgCompositeResetCells(IntgCompositeContext& c);
void IntgCompositeGrowGrid(IntgCompositeContext& c);
// Gathers and corrects the data cells of the layout; sets success when the component is accepted.
bool IntgCompositeCorrect(IntgCompositeContext& c);

// ---- The search and the result ----

// The size that the row indicators of a grown first column give, voted per row class.
struct IntgRowIndicatorVote {
  std::array<int, pdf417::kClusters> fields;  // the indicators' value modulo 30 by row class
  int rows;
  int level;
  int columns;  // cells a row, the two indicator columns included
};
std::optional<IntgRowIndicatorVote> IntgVoteRowIndicators(const IntgCompositeContext& c);

// The 2D component that ctx's composite search announces: true when one was decoded and reported.
bool IntgDecodeLinkedComposite(IntgDecodeContext& ctx);
IntgCompositeFind IntgSearchCompositeComponent(IntgDecodeContext& ctx, int record, int scaleShift, int layoutMask);
bool IntgSearchMicroPdfAt(IntgDecodeContext& ctx, int record, int scaleShift);

void IntgCompositeReport(IntgCompositeContext& c);
void IntgCompositeCorners(IntgCompositeContext& c);

// The stand-alone MicroPDF417 wrappers of the linear dispatcher, and the linked-composite entry.
void IntgInstallComposite();

}  // namespace kestro
