// The doors through which the core reaches the decoders that it hands candidates to. Start-up fills them, in one place;
// an empty entry is a decoder not built in, whose candidates are then dropped, so the finders work without it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/bytes.h"
#include "decoders/integrated/core/session/handoff.h"

namespace kestro {

struct GridVoteTable;
struct ImageDescriptor;
struct IntgDecodeContext;
struct SubEngineTable;

// The instance's part of the OCR engine: the template it was given and the built-in templates it enabled.
struct IntgOcrState {
  Bytes ocrTemplate;  // empty: none given
  uint32_t enableBits = 1;
};

// What the OCR set-up answers.
enum class IntgOcrSetupStatus { Done = 0, InvalidTemplate = 1, OutOfMemory = 2 };

struct IntgDecoderEntries {
  // Runs the linear scan wrappers over one crossing list. edgesEnd points just past its last entry (the closing one
  // included); the list is preceded by its sentinels. crossings excludes the closing entry.
  void (*dispatchLinearScan)(const int16_t* edgesEnd, uint32_t crossings, IntgDecodeContext& ctx) = nullptr;
  // Registers a start or stop pattern found on the current scan line and makes it the current scan segment; false when
  // it is to be skipped (too long, or found already on this line).
  bool (*registerLinearCandidate)(IntgDecodeContext& ctx, int32_t start, int32_t end, uint8_t letter,
                                  uint8_t modifier) = nullptr;

  // The fine scan of an X'-' candidate window, direction +1 or -1 along the scan line. The extreme lists go to the
  // Code 39 reader; the peak lists, with the line's contrast, to Code 39, PDF417 (two finders), Code 128 and UPC/EAN.
  using FineExtremesCallback = void (*)(IntgDecodeContext& ctx, int direction, std::span<const IntgFineExtreme> minima,
                                        std::span<const IntgFineExtreme> maxima);
  using FinePeaksCallback = void (*)(std::span<const IntgFinePeak> peaks, int32_t contrast, int direction,
                                     IntgDecodeContext& ctx);
  FineExtremesCallback code39FineExtremes = nullptr;
  FinePeaksCallback code39FinePeaks = nullptr;
  std::array<FinePeaksCallback, 2> pdf417FinePeaks{};
  FinePeaksCallback code128FinePeaks = nullptr;
  FinePeaksCallback upcEanFinePeaks = nullptr;

  // Searches for the 2D component that the linear symbol just decoded announces in ctx's composite search, and decodes
  // it; true when one was decoded. Nothing when the composite flags are kIntgNoComposite.
  bool (*decodeLinkedComposite)(IntgDecodeContext& ctx) = nullptr;

  void (*decodeQrCode)(IntgQrContext& candidate) = nullptr;
  // Row edge lists, signed by polarity; a decoder that negates them restores them before it returns.
  void (*decodeAztecCandidates)(int32_t row, std::span<int32_t> edges, IntgDecodeContext& ctx) = nullptr;
  void (*decodeHanXinCandidates)(int32_t row, std::span<int32_t> edges, IntgDecodeContext& ctx) = nullptr;
  // span: the length of the column profile that confirmed the bullseye.
  void (*decodeMaxiCode)(IntgDecodeContext& ctx, int32_t column, int32_t row, int32_t span) = nullptr;

  // The Data Matrix readers' work buffers, taken by the grid scan's init and given back by its destroy.
  bool (*dmAllocBuffers)(const ImageDescriptor& image) = nullptr;
  void (*dmFreeBuffers)() = nullptr;
  // Each answers above 0 when it decoded and reported a symbol. mask: 0 dark on light, 255 light on dark. The quad
  // reader may leave its fitted corner and legs in `corner` for the readers after it.
  int (*decodeDataMatrixQuad)(IntgDmCorner& corner, IntgDecodeContext& ctx, int mask, int contrast, int flag,
                              int variant) = nullptr;
  int (*decodeDataMatrix)(const IntgDmCorner& corner, IntgDecodeContext& ctx, int mask, int score) = nullptr;
  int (*decodeDataMatrixAtEdge)(const IntgDmEdgeLeg& legA, const IntgDmEdgeLeg& legB, int mask,
                                IntgDecodeContext& ctx) = nullptr;

  void (*decodePostal)(const IntgPostalCandidate& candidate) = nullptr;

  // The OCR engine: its sub-engine, and the set-up that the instance runs.
  const SubEngineTable* ocrSubEngine = nullptr;
  IntgOcrSetupStatus (*ocrInit)(IntgOcrState& state) = nullptr;
  // An empty template leaves only the built-in ones that enableBits selects.
  IntgOcrSetupStatus (*ocrSetup)(ByteView ocrTemplate, uint32_t enableBits, IntgOcrState& state) = nullptr;
  void (*ocrFreeBuffers)() = nullptr;
  std::span<uint8_t> (*ocrBuiltInTemplates)() = nullptr;

  // The PDF417 codeword votes kept across decodes.
  void (*resetVotes)(GridVoteTable& table) = nullptr;
  void (*ageVotes)(GridVoteTable& table) = nullptr;
};

IntgDecoderEntries& IntgEntries();

}  // namespace kestro
