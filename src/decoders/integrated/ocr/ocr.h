// Engine I's OCR engine: it reads printed text lines (travel-document zones, ISBN and price lines, MICR E-13B cheque
// lines and lines of a user's template) as one sub-engine of the decode session. Templates compile into formats and
// font slots; a seed search finds pairs of character blobs; the row reader walks each line and boxes its characters;
// the classifier compares normalised cells with the fonts' reference cells; the row bookkeeping matches rows with the
// formats and hands a complete format to its parser, which reports the text.
//
// This header holds what the stages share. Positions of boxes and characters are in 1/256 pixel unless a name says
// otherwise; "dark" means a grey value, inverted (255 - v) during the passes for light text, below the current level.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/bytes.h"
#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/result.h"
#include "imaging/geometry.h"

namespace kestro {

struct IntgDecodeContext;
struct SubEngineTable;

// ---------------------------------------------------------------------------------------------------------------
// Fonts and classes

// The font index is also the modifier digit of a result ("0" to "3").
enum class IntgOcrFontIndex : uint8_t { OcrA = 0, OcrB = 1, Micr = 2, Semi = 3 };
inline constexpr int kIntgOcrFontCount = 4;

// Font bits, as the font flags of a format and the font mask of the template set name them.
inline constexpr uint8_t kIntgOcrFontBitOcrA = 1;
inline constexpr uint8_t kIntgOcrFontBitOcrB = 2;
inline constexpr uint8_t kIntgOcrFontBitMicr = 4;
inline constexpr uint8_t kIntgOcrFontBitSemi = 8;

// A class is 0..63; a class mask holds bit k for class k.
using IntgOcrClassMask = uint64_t;
inline constexpr uint8_t kIntgOcrNoClass = 255;    // in a character-to-class map
inline constexpr uint8_t kIntgOcrSpaceClass = 63;  // in every font
// The OCR-A/OCR-B class that the OCR option word's first bit takes out of the digit, alphanumeric and full sets: the
// second form of "1" (OCR-B only has a reference cell for it).
inline constexpr uint8_t kIntgOcrSecondOneClass = 53;
inline constexpr IntgOcrClassMask IntgOcrClassBit(uint8_t cls) { return IntgOcrClassMask{1} << (cls & 63); }

// The four predefined sets of a font that templates name (codes 5 to 8).
enum class IntgOcrFontSet : uint8_t { Digits = 0, Letters = 1, Alphanumeric = 2, Full = 3 };

// A normalised character cell: 24 rows of 16 values, row after row, 0 ink and 255 paper.
inline constexpr int kIntgOcrCellRows = 24;
inline constexpr int kIntgOcrCellColumns = 16;
inline constexpr int kIntgOcrCellSize = kIntgOcrCellRows * kIntgOcrCellColumns;
using IntgOcrFeatureCell = std::array<uint8_t, kIntgOcrCellSize>;

struct IntgOcrReferenceCell {
  uint8_t character = 0;  // what the class reads as
  IntgOcrFeatureCell cell{};
};

// The constant tables of one font. OCR-A and OCR-B share one map and one set table.
struct IntgOcrFontData {
  const std::array<uint8_t, 256>* charToClass = nullptr;  // kIntgOcrNoClass for none; the space is class 63
  // With class 53 where it belongs; IntgOcrFontSetMask takes it out under the option word.
  const std::array<IntgOcrClassMask, 4>* sets = nullptr;
  const std::array<uint8_t, 256>* twins = nullptr;  // the character a glyph reads as turned by 180 degrees, 0 none
  std::span<const IntgOcrReferenceCell> cells;      // one per class, in class order
  uint8_t classCount = 0;
};

// By font index. Font codes 1 to 3 of a template use font 0's map and sets, code 4 font 2's, code 5 font 3's.
const IntgOcrFontData& IntgOcrFont(IntgOcrFontIndex font);
inline const IntgOcrFontData& IntgOcrFont(int fontIndex) {
  return IntgOcrFont(static_cast<IntgOcrFontIndex>(fontIndex));
}

// The OCR option word (settings word 123): its first bit drops the second "1" from the OCR-A/OCR-B sets, keeps the
// OCR-B-only formats from also trying OCR-A, narrows a font slot's base mask to the digits and changes the blob level
// rule and the classifier limits.
inline constexpr uint32_t kIntgOcrOptionNoSecondOne = 1;

// A predefined set of a font under the OCR option word.
IntgOcrClassMask IntgOcrFontSetMask(int fontIndex, IntgOcrFontSet set, uint32_t optionWord);

// The character that a class reads as in a font: the space for class 63, 0 for none.
uint8_t IntgOcrClassChar(int fontIndex, uint8_t cls);
// The twin of a character (0 for none).
uint8_t IntgOcrTwin(int fontIndex, uint8_t character);
// The class of a character (kIntgOcrNoClass for none).
uint8_t IntgOcrCharClass(int fontIndex, uint8_t character);

// ---------------------------------------------------------------------------------------------------------------
// Compiled templates

// The template language: control codes and their meaning; every other byte is a literal of the format's font.
enum IntgOcrTemplateCode : uint8_t {
  kIntgOcrEndTemplate = 0,
  kIntgOcrStartFormat = 1,  // then the font code
  kIntgOcrNewRow = 2,
  kIntgOcrDefineSet = 3,  // then the set number 1..255
  kIntgOcrEndSet = 4,
  kIntgOcrFontSet0 = 5,  // 5..8: the font's predefined sets
  kIntgOcrFontSet3 = 8,
  kIntgOcrUserSet = 10,  // then the set number
  kIntgOcrStartAlternative = 11,
  kIntgOcrEndAlternative = 12,
  kIntgOcrCheckChar = 13,    // then the check byte
  kIntgOcrRepeat = 14,       // then the count 1..50
  kIntgOcrRepeatRange = 15,  // then the minimum and the maximum
  kIntgOcrSpace = 32,
};

// Font codes (the byte after kIntgOcrStartFormat).
enum class IntgOcrFontCode : uint8_t { OcrA = 1, OcrB = 2, OcrAOrB = 3, Micr = 4, Semi = 5 };

// The check byte of a check position: modulus - 5 in bits 0..4, the whole format (not the row prefix) with bit 5, the
// weight sequence in bits 6..7.
inline constexpr uint8_t kIntgOcrCheckModulusBits = 0x1F;
inline constexpr int kIntgOcrCheckModulusBase = 5;
inline constexpr uint8_t kIntgOcrCheckWholeFormat = 0x20;
inline constexpr int kIntgOcrCheckWeightShift = 6;

inline constexpr int kIntgOcrMaxRows = 18;
inline constexpr int kIntgOcrMaxPositions = 320;
inline constexpr int kIntgOcrMaxChecks = 19;
inline constexpr int kIntgOcrMinRowLength = 2;
inline constexpr int kIntgOcrMaxRowLength = 50;
inline constexpr int kIntgOcrMaxFormats = 255;   // all formats of all templates together
inline constexpr uint8_t kIntgOcrRowsEnd = 255;  // ends a format's work copy of its row lengths

// The built-in templates that the enable bits add.
inline constexpr uint32_t kIntgOcrEnableUser = 1;
inline constexpr uint32_t kIntgOcrEnableMrz = 2;
inline constexpr uint32_t kIntgOcrEnableIsbn = 4;
inline constexpr uint32_t kIntgOcrEnablePrice = 8;
inline constexpr uint32_t kIntgOcrEnableMicr = 16;

// The parser that turns a complete format into a result.
enum class IntgOcrParser : uint8_t { UserFormat, Mrz, IsbnOrPrice, Micr };

struct IntgOcrCheckPosition {
  uint8_t row = 0;
  uint8_t position = 0;  // within its row
  uint8_t checkByte = 0;
};

struct IntgOcrFormat {
  std::vector<uint8_t> rowLengths;
  std::vector<uint8_t> leadingSpaces;
  std::vector<IntgOcrClassMask> masks;  // every position, row after row
  std::vector<IntgOcrCheckPosition> checks;
  std::vector<uint8_t> unreadRows;  // the row bookkeeping's copy of rowLengths, ended by kIntgOcrRowsEnd
  IntgOcrParser parser = IntgOcrParser::UserFormat;
  bool possible = false;
  uint8_t fontCodeIndex = 0;  // font code - 1
  uint8_t fontFlags = 0;      // font bits
  uint8_t rowCount = 0;
  uint16_t positionCount = 0;

  // The mask of position p of row r; the caller keeps both in range.
  IntgOcrClassMask Mask(int row, int position) const;
  bool IsMicr() const { return fontFlags == kIntgOcrFontBitMicr; }
};

// A character's three best candidates in one font: code = class x 2, + 1 when matched turned by 180 degrees.
inline constexpr uint8_t kIntgOcrNoCode = 255;
struct IntgOcrRecognition {
  std::array<uint8_t, 3> code{kIntgOcrNoCode, kIntgOcrNoCode, kIntgOcrNoCode};
  std::array<uint16_t, 3> distance{};
};
constexpr uint8_t IntgOcrCodeClass(uint8_t code) { return static_cast<uint8_t>(code >> 1); }
constexpr bool IntgOcrCodeTurned(uint8_t code) { return (code & 1) != 0; }
constexpr uint8_t IntgOcrMakeCode(uint8_t cls, bool turned) { return static_cast<uint8_t>(cls * 2 + (turned ? 1 : 0)); }

enum class IntgOcrSlotStatus : uint8_t { Dropped = 0, Possible = 1, Held = 2 };

// How a row lies: upright, turned by 180 degrees, or not yet known (a mask of the two).
inline constexpr uint8_t kIntgOcrUpright = 1;
inline constexpr uint8_t kIntgOcrTurned = 2;
inline constexpr uint8_t kIntgOcrEitherWay = 3;

// One per real font that some format uses, in the order OCR-A, OCR-B, MICR E-13B, SEMI.
struct IntgOcrFontSlot {
  std::vector<IntgOcrRecognition> recognition;  // one entry per character index, up to largestPositions
  const IntgOcrFontData* font = nullptr;
  IntgOcrSlotStatus status = IntgOcrSlotStatus::Possible;
  uint8_t fontBit = 0;
  uint8_t fontIndex = 0;
  uint8_t classCount = 0;
  uint16_t largestPositions = 0;
  IntgOcrClassMask classMask = 0;  // the classes the classifier considers
  uint8_t orientationMode = kIntgOcrEitherWay;
};

// The compiled templates and the flags of the current pass.
struct IntgOcrTemplateSet {
  std::vector<IntgOcrFormat> formats;
  std::vector<IntgOcrFontSlot> fonts;
  bool compiled = false;       // false: no formats (set-up failed or never ran); every pass then does nothing
  uint8_t fontMask = 0;        // font bits of all formats, after the OCR-A/OCR-B cross-adding
  uint8_t requestedFonts = 0;  // the font flags the formats name
  uint8_t enableBits = 0;      // kIntgOcrEnable...; the user bit cleared without a template
  bool spaceInMask = false;    // some slot considers the space
  bool inverse = false;        // light text on a dark ground in this pass
  uint8_t fontGroups = 0;      // kIntgOcrGroupText, kIntgOcrGroupMicr
  bool micrPass = false;
  uint8_t micrSubPass = 0;  // 1 and 2 for the two readings of a MICR candidate, 3 when both are done
  uint8_t maxRows = 0;      // over all formats
  uint32_t optionWord = 0;  // the OCR option word the templates were compiled under
};
inline constexpr uint8_t kIntgOcrGroupText = 1;
inline constexpr uint8_t kIntgOcrGroupMicr = 2;

IntgOcrTemplateSet& IntgOcrTemplates();

// ---------------------------------------------------------------------------------------------------------------
// The OCR option slot of a decode (IntgDecodeParams::ocrOptions)

inline constexpr int32_t kIntgOcrDirectionBits = 7;  // 0 towards -y, 1 +y, 2 -x, 3 +x, 4 any
inline constexpr int32_t kIntgOcrDirectionAny = 4;
inline constexpr int32_t kIntgOcrOneRowAtOnce = 1 << 3;    // complete one-row formats as soon as a row is read
inline constexpr int32_t kIntgOcrDropChecks = 1 << 4;      // remove user formats' check characters
inline constexpr int32_t kIntgOcrNoDot = 1 << 5;           // never classify a character as "."
inline constexpr int32_t kIntgOcrBusyBackground = 1 << 6;  // clamp light samples, read again at the second level
inline constexpr int32_t kIntgOcrKeepUnresolved = 1 << 7;  // report MRZ lines with unresolved characters
inline constexpr int32_t kIntgOcrSkipMrzChecks = 1 << 8;
inline constexpr int32_t kIntgOcrDarkOnLight = 1 << 9;
inline constexpr int32_t kIntgOcrLightOnDark = 1 << 10;

// ---------------------------------------------------------------------------------------------------------------
// Characters and rows

// A position or direction in float pixels, as the row reader measures.
struct IntgOcrVec {
  float x = 0;
  float y = 0;
  friend constexpr IntgOcrVec operator+(IntgOcrVec a, IntgOcrVec b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr IntgOcrVec operator-(IntgOcrVec a, IntgOcrVec b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr IntgOcrVec operator*(IntgOcrVec a, float k) { return {a.x * k, a.y * k}; }
  friend constexpr bool operator==(IntgOcrVec, IntgOcrVec) = default;
};
constexpr float IntgOcrDot(IntgOcrVec a, IntgOcrVec b) { return a.x * b.x + a.y * b.y; }
// Positive when b points clockwise of a, as seen in the image.
constexpr float IntgOcrCross(IntgOcrVec a, IntgOcrVec b) { return a.x * b.y - a.y * b.x; }

// A box: four corners in 1/256 pixel. The first and second corners span one upright side, the third and fourth the
// other; the first and third a side along the row; the first and fourth are opposite.
using IntgOcrBox = std::array<Point, 4>;
inline constexpr int kIntgOcrSubPixelBits = 8;

// A box kept for the inside test, with the upright rectangle round its corners: a point strictly inside the box lies
// within that rectangle, so most points are turned away by it alone.
struct IntgOcrKeptBox {
  IntgOcrBox corners{};
  Point lowest{};
  Point highest{};
};

// Character cell flags.
inline constexpr uint8_t kIntgOcrCharBlank = 1;    // a space position
inline constexpr uint8_t kIntgOcrCharZeroOrO = 2;  // "0"/"O" undecided
inline constexpr uint8_t kIntgOcrCharDash = 4;     // wider than twice its height
inline constexpr uint8_t kIntgOcrCharUncertain = 8;
inline constexpr uint8_t kIntgOcrCharDensitySettled = 16;
inline constexpr uint8_t kIntgOcrCharDot = 32;   // a small mark on the base line
inline constexpr uint8_t kIntgOcrCharWide = 64;  // MICR E-13B: wider than 1.32 times its height

struct IntgOcrChar {
  uint8_t flags = 0;
  IntgOcrBox corners{};
  uint8_t slant = 128;  // of its batch: 128 none, 32 per quarter of the character height
  float tilt = 0;       // the same as a fraction of the height vector along the row
  uint8_t level = 0;    // below it a pixel is ink
  uint8_t secondLevel = 0;
  uint8_t darkest = 0;
  bool dotMark = false;        // the row reader saw it off the line's centre line
  uint16_t boundaryStart = 0;  // in IntgOcrContext::boundary
  uint16_t boundaryCount = 0;
};

inline constexpr int kIntgOcrRowSlots = 36;
inline constexpr int kIntgOcrSeedRowSlot = 17;
inline constexpr int kIntgOcrMaxChars = 400;         // the character table of one candidate
inline constexpr int kIntgOcrMaxRowChars = 64;       // one row, blanks included
inline constexpr int kIntgOcrBoundaryStore = 16384;  // boundary points of the current row's characters
inline constexpr int kIntgOcrBatch = 4;              // characters classified together
inline constexpr int kIntgOcrNoChar = -1;

struct IntgOcrRow {
  int16_t count = 0;  // 0: empty slot
  int16_t firstChar = 0;
  int16_t forwardCount = 0;               // read walking forward, the seed pair included
  int16_t steppingChar = kIntgOcrNoChar;  // the neighbouring row's character that this row was found from
  int16_t indentation = 0;                // in positions, signed
  std::array<int16_t, kIntgOcrMaxRowChars> readingOrder{};  // reading position -> character index
};

// The five classifier limits of a pass group.
struct IntgOcrClassifierLimits {
  int32_t maxDistance = 0;
  int32_t acceptNum = 0;
  int32_t acceptDen = 1;
  int32_t ambiguityNum = 0;
  int32_t ambiguityDen = 1;
};

// The seed search of the text-line candidate search.
struct IntgOcrSpiral {
  Point seed;
  int32_t turn = 0;  // direction = turn modulo 4
  int32_t legCountdown = 1;
  Point grid;  // (u, v) in units of 15 pixels
};

struct IntgOcrSeedSearch {
  Point centre;
  Rect inner;  // whole pixels, inclusive
  int32_t stage = 0;
  int32_t stepMultiplier = 4;
  IntgOcrSpiral spiral;
  std::array<IntgOcrSpiral, 5> saved{};
  int32_t probe = 0;  // 0..8, kIntgOcrSeedFinished when done
  int32_t phase = 0;  // the neighbour direction of the current probe (0, 1, 2 done)
  bool seedChecked = false;
  int32_t level = 0;
};
inline constexpr int32_t kIntgOcrSeedFinished = 9;

// Boxes already tried, in whole pixels.
inline constexpr int kIntgOcrSeedBoxes = 9;
inline constexpr int kIntgOcrLineBoxes = 150;

// The flood fill's work area.
inline constexpr int kIntgOcrFillSide = 101;
inline constexpr int kIntgOcrFillMaxBoundary = 200;
inline constexpr int kIntgOcrFillMinPixels = 20;

// The rectangle fit's summary of a box: aspect = long x 256 / short, sides in 1/256 pixel.
struct IntgOcrBoxRecord {
  int32_t aspect = 0;
  int32_t shortSide = 0;
  int32_t longSide = 0;
};

// A text-line candidate as the search hands it to the row reader: two neighbouring characters.
struct IntgOcrLineCandidate {
  std::array<IntgOcrBox, 2> boxes{};
  std::array<IntgOcrVec, 2> centres{};  // pixels
  IntgOcrVec direction;                 // along the line, unit
  IntgOcrVec height;                    // the character height vector, pixels
  IntgOcrVec spacing;                   // centre to centre, pixels
  int32_t level = 0;
  std::array<int32_t, 2> levels{};
  std::array<std::array<IntgOcrVec, 2>, 2> referencePoints{};  // MICR: [character][upright side], pixels
  std::array<int, 2> boundaryCount{};
  std::array<std::array<Point, kIntgOcrFillMaxBoundary>, 2> boundary{};  // whole pixels
};

// The row reader's state while it walks one row.
struct IntgOcrRowTrack {
  int32_t count = 0;    // characters of the row so far, blanks included
  int32_t pending = 0;  // read since the last classification
  int32_t firstChar = 0;
  int32_t forwardCount = 0;  // stored before the backward walk began
  int32_t direction = 0;     // 0 forward, 1 backward
  int16_t steppingChar = kIntgOcrNoChar;
  std::array<IntgOcrVec, 2> lastCentres{};  // older, newer, in walking order
  IntgOcrVec rowDirection;                  // unit
  IntgOcrVec uprightHeight;                 // the character height across the row, pointing up
  IntgOcrVec height;                        // the same slanted by the row's slant
  uint8_t slant = 128;
  bool slantKnown = false;
  bool firstBatchDone = false;
  Point firstSide;                                       // of the first batch's rectangle, which later ones follow
  std::array<std::array<IntgOcrVec, 2>, 2> reference{};  // MICR: [line][older, newer]
  int32_t micrStops = 0;
  int32_t lastDarkest = -1;  // of the last window read; -1 none yet
  // Where the backward walk starts.
  std::array<IntgOcrVec, 2> seedCentresBackward{};
  std::array<std::array<IntgOcrVec, 2>, 2> seedReference{};
  IntgOcrVec seedDirection;
  IntgOcrVec seedHeight;
  IntgOcrVec seedUprightHeight;
  int32_t darkestSeed = -1;

  // The character table entry of the row's character k (in stored order).
  int CharIndex(int k) const { return firstChar + k; }
};

// The output of one result.
inline constexpr int kIntgOcrTextCapacity = 2048;
inline constexpr int kIntgOcrPrefixLength = 3;  // "]o" and the modifier digit

// Document kinds of a result.
enum class IntgOcrKind : uint32_t {
  UserFormat = 0,
  Td3SecondA = 1,
  Td3FirstPassport = 2,
  Isbn = 3,
  Price = 4,
  Micr = 5,
  Td3FirstOther = 6,
  Td3SecondB = 7,
  Td2FirstVisa = 8,
  Td2SecondB = 9,
  Td2FirstOther = 10,
  Td2SecondA = 11,
  Td1First = 12,
  Td1Second = 13,
  Td1Third = 14,
  FrenchIdFirst = 15,
  FrenchIdSecond = 16,
};

struct IntgOcrOutput {
  std::array<uint8_t, kIntgOcrTextCapacity> text{};  // "]o", the digit, the text, a zero
  int32_t length = 0;                                // of the text, without the prefix
  IntgOcrKind kind = IntgOcrKind::UserFormat;
  IntgResult result;
};

// The row bookkeeping.
struct IntgOcrBookkeeping {
  uint8_t activeFonts = 0;
  // The active fonts as the classification of the last row read left them, before its length was matched with the
  // formats: a row that no format takes drops every font, and the free-length ISBN line still needs its font.
  uint8_t rowFonts = 0;
  int32_t longestRow = 0;  // the longest unread row of the possible formats
  int32_t maxRows = 0;     // the largest row count of the possible formats
  std::array<IntgOcrRow, kIntgOcrRowSlots> rows{};
  int32_t currentSlot = kIntgOcrSeedRowSlot;
  int32_t nextSlot = kIntgOcrSeedRowSlot;
  int32_t rowsRead = 0;
  int32_t sweep = 0;                                 // 0 upward, 1 downward
  int32_t nextChar = 0;                              // first free entry of the character table
  int32_t chosenFont = -1;                           // font slot index
  int32_t chosenFormat = -1;                         // format index
  uint8_t orientation = kIntgOcrUpright;             // of the result
  std::array<int16_t, kIntgOcrMaxRows> blockRows{};  // the row slots of the format being completed, first row first
  int32_t blockRowCount = 0;
};

struct IntgOcrContext {
  IntgDecodeContext* decode = nullptr;
  IntgOcrTemplateSet* templates = nullptr;
  int32_t options = 0;  // the decode's OCR option slot, as this decode changed it

  IntgOcrSeedSearch seeds;
  std::array<IntgOcrKeptBox, kIntgOcrSeedBoxes> seedBoxes{};  // whole pixels
  int32_t seedBoxCount = 0;
  std::array<IntgOcrKeptBox, kIntgOcrLineBoxes> lineBoxes{};  // whole pixels
  int32_t lineBoxCount = 0;

  // The visit map of the fill: a cell is visited when it holds the fill's mark, so a new fill clears the map by
  // taking the next mark.
  std::array<uint16_t, kIntgOcrFillSide * kIntgOcrFillSide> visited{};
  uint16_t visitMark = 1;
  std::array<Point, kIntgOcrFillMaxBoundary> fillBoundary{};  // whole pixels
  int32_t fillPixels = 0;

  IntgOcrClassifierLimits limits;
  bool mrzMode = false;

  IntgOcrLineCandidate candidate;
  IntgOcrRowTrack track;
  IntgOcrBookkeeping book;

  std::array<IntgOcrChar, kIntgOcrMaxChars> chars{};
  std::array<Point, kIntgOcrBoundaryStore> boundary{};  // whole pixels, of the current row's characters
  int32_t boundaryUsed = 0;

  IntgOcrOutput output;

  // The current row's characters in reading order, once the bookkeeping has ordered it.
  int CurrentRowSlot() const { return book.currentSlot; }
  const IntgOcrRow& Row(int slot) const { return book.rows[static_cast<size_t>(slot)]; }
  IntgOcrRow& Row(int slot) { return book.rows[static_cast<size_t>(slot)]; }
  IntgOcrChar& Char(int index) { return chars[static_cast<size_t>(index)]; }
  const IntgOcrChar& Char(int index) const { return chars[static_cast<size_t>(index)]; }
  IntgOcrChar& CharAt(int slot, int readingPosition) {
    return chars[static_cast<size_t>(Row(slot).readingOrder[static_cast<size_t>(readingPosition)])];
  }
  std::span<Point> Boundary(const IntgOcrChar& c) {
    return std::span(boundary).subspan(c.boundaryStart, c.boundaryCount);
  }
  IntgOcrFontSlot& ChosenFont() { return templates->fonts[static_cast<size_t>(book.chosenFont)]; }
  IntgOcrFormat& ChosenFormat() { return templates->formats[static_cast<size_t>(book.chosenFormat)]; }
  bool Mirrored() const;
};

IntgOcrContext& IntgOcrEngine();

// The best candidate's character of a character in a font slot (a space for a blank cell, 0 for none).
uint8_t IntgOcrBestChar(const IntgOcrContext& ctx, const IntgOcrFontSlot& slot, int charIndex, int rank = 0);

// ---------------------------------------------------------------------------------------------------------------
// Engine frame and set-up

IntgOcrSetupStatus IntgOcrInit(IntgOcrState& state);
// Compiles the given template (empty: none) and the built-in templates that enableBits adds under the OCR option word
// of the engine's settings. A rejected or unaffordable template leaves the formats in force.
IntgOcrSetupStatus IntgOcrSetup(ByteView ocrTemplate, uint32_t enableBits, IntgOcrState& state);
void IntgOcrFreeBuffers();
extern const SubEngineTable kIntgOcrSubEngine;
// Installs the OCR engine's entries in engine I.
void IntgInstallOcr();

int IntgOcrRunPass(IntgDecodeContext& decode);  // 1 while it wants further passes
void IntgOcrPrepareImage(IntgOcrContext& ctx, IntgDecodeContext& decode);
void IntgOcrSearchImage(IntgOcrContext& ctx);

// ---------------------------------------------------------------------------------------------------------------
// Text-line candidate search

int IntgOcrNextCandidate(IntgOcrContext& ctx);  // 1 with a candidate, 0 at the end of a stage
// Boundary points (whole pixels) into out; the count, or a negative IntgOcrFill value.
enum IntgOcrFill : int {
  kIntgOcrFillOutside = -1,
  kIntgOcrFillTouches = -2,  // the window or the image edge, or too many boundary points
  kIntgOcrFillTooSmall = -3,
  kIntgOcrFillNotDark = -4,
};
enum class IntgOcrFillMode : uint8_t { Continue = 0, Fresh = 1, ClearOnly = 2 };
// A region of fewer than minPixels pixels is too small.
int IntgOcrFloodBlob(IntgOcrContext& ctx, std::span<Point> out, int level, Point start, Point windowCentre,
                     IntgOcrFillMode mode, int minPixels = kIntgOcrFillMinPixels);
// The smallest rectangle round two point lists (whole pixels) about a centre (1/256 pixel); false when degenerate.
bool IntgOcrMinAreaRect(std::span<const Point> a, std::span<const Point> b, bool fine, Point centre, IntgOcrBox& box,
                        IntgOcrBoxRecord& record);
bool IntgOcrRejectBox(const IntgOcrBox& box);
// The ink point found beyond a side of a box (whole pixels), or nothing.
bool IntgOcrProbeFromBox(IntgOcrContext& ctx, const IntgOcrBox& box, int level, int side, int steps, Point& ink);
bool IntgOcrInLineBox(const IntgOcrContext& ctx, Point p);  // whole pixels

// ---------------------------------------------------------------------------------------------------------------
// Row tracking and character boxes

// 0 read and recorded, 1 no format takes it or nothing more can be read, -1 classification dropped every font.
int IntgOcrReadRow(IntgOcrContext& ctx, int startCount);
int IntgOcrSeedNextRow(IntgOcrContext& ctx, int charIndex);  // 0 found a character of the adjacent row
// Fits the character's box from its boundary points along the row direction and the row's slanted height vector;
// false when it has no points or the lines are parallel.
bool IntgOcrCharParallelogram(IntgOcrContext& ctx, IntgOcrChar& c);
// Slant search, boxes and classification of the characters read since the last batch: 0, or 1 when it failed.
int IntgOcrSegmentRow(IntgOcrContext& ctx);
// The same from given points, direction and height vector (pixels); false when it cannot be fitted.
bool IntgOcrFitParallelogram(std::span<const Point> points, IntgOcrVec rowDirection, IntgOcrVec height,
                             IntgOcrBox& box);
// MICR: the reference points of the candidate pair from their boxes; false when the boxes are too unlike.
bool IntgOcrMicrReferencePoints(IntgOcrContext& ctx);
void IntgOcrAddLineBox(IntgOcrContext& ctx, const IntgOcrBox& box);  // 1/256 pixel
int IntgOcrProbeSeed(IntgOcrContext& ctx);

// ---------------------------------------------------------------------------------------------------------------
// Character cells and classifier

// 0, or 1 when the character lacks contrast.
int IntgOcrExtractCell(IntgOcrContext& ctx, const IntgOcrChar& c, IntgOcrFeatureCell& out);
enum class IntgOcrCellVariant : uint8_t { Upright, Turned, Mirrored, MirroredTurned };
uint16_t IntgOcrCellDistance(const IntgOcrFeatureCell& feature, const IntgOcrFeatureCell& reference,
                             IntgOcrCellVariant variant);
// The same distance between two cells that are already in one orientation: a feature cell seen as a variant once
// serves every reference of a font.
IntgOcrFeatureCell IntgOcrCellSeenAs(const IntgOcrFeatureCell& feature, IntgOcrCellVariant variant);
uint16_t IntgOcrCellDistance(const IntgOcrFeatureCell& feature, const IntgOcrFeatureCell& reference);
// Classifies the given characters (indexes in the character table): 0, or -1 when no requested font is left.
int IntgOcrClassifyRow(IntgOcrContext& ctx, std::span<const int16_t> charIndexes);

// ---------------------------------------------------------------------------------------------------------------
// Row bookkeeping and format completion

void IntgOcrSelectFormats(IntgOcrContext& ctx, uint8_t orientationMode);
int IntgOcrRecordRow(IntgOcrContext& ctx, int rowLength);  // 0 recorded, 1 no format takes it
int IntgOcrUpdateRowLimits(IntgOcrContext& ctx);           // nonzero when no possible format has rows left
int IntgOcrDropFont(IntgOcrContext& ctx, int slotIndex);   // nonzero when no requested font is left
int IntgOcrResolveDirection(IntgOcrContext& ctx);          // 0 set from the text direction, 1 cannot be
int IntgOcrApplyOrientation(IntgOcrContext& ctx);          // 0, or 1 when a character cannot be turned
void IntgOcrOrderRow(IntgOcrContext& ctx, int rowSlot);
int IntgOcrCompleteFormat(IntgOcrContext& ctx, int formatIndex);  // the parser's answer, 0 when it does not fit
int IntgOcrTrySingleRowFormats(IntgOcrContext& ctx);              // nonzero when the candidate is finished
// Runs a format's parser: nonzero when the candidate is finished.
int IntgOcrRunParser(IntgOcrContext& ctx, IntgOcrParser parser);

// ---------------------------------------------------------------------------------------------------------------
// Result text, user formats, MICR lines; document parsers

// The text of reading positions [first, first + count) of the current row, into the output.
void IntgOcrBuildLineText(IntgOcrContext& ctx, int first, int count);
void IntgOcrSetResultRegion(IntgOcrContext& ctx, int first, int count);
int IntgOcrBuildFormatText(IntgOcrContext& ctx);  // 1 reported, 0 the format does not fit
void IntgOcrReportResult(IntgOcrContext& ctx);    // with output.kind
int IntgOcrParseUserFormat(IntgOcrContext& ctx);
int IntgOcrParseMicr(IntgOcrContext& ctx);
int IntgOcrResolveSemiMarks(IntgOcrContext& ctx);
int IntgOcrResolveByDensity(IntgOcrContext& ctx, int rowSlot);
int IntgOcrParseMrz(IntgOcrContext& ctx);
int IntgOcrParseIsbnOrPrice(IntgOcrContext& ctx);
// The free-length ISBN or price line after a failed row read: true when it reported (the seed is then finished).
bool IntgOcrTryFreeIsbnLine(IntgOcrContext& ctx);

}  // namespace kestro
