// The decode of one grey image: passes that first read linear symbols on lines around the aim point and then hand
// the strongest regions of the image to the symbology dispatcher, until a pass decides.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

// The decode core's settings (group '{'), as the loop reads them.
struct QvoDecodeControl {
  bool fullSearch = true;        // "@": false stops after the aim-line work
  uint8_t aimScanMode = 0;       // "G": where the linear aim scans lie
  uint8_t smallMatrix = 0;       // "R": small-matrix search; 1 also the Data Matrix window scans
  bool scanAroundPoint = false;  // "S"
  bool severalRegions = false;   // "T": up to 4 regions per pass
  bool alternate = false;        // "W": every second image uses analysis mode 3
};
namespace aim_scan {
inline constexpr uint8_t kAboveAndBelow = 0;
inline constexpr uint8_t kAbove = 1;
inline constexpr uint8_t kBelow = 2;
inline constexpr uint8_t kActiveBlocks = 3;
inline constexpr uint8_t kAroundAim = 4;
}  // namespace aim_scan
QvoDecodeControl QvoDecodeControlSettings(const QvoProtocol& protocol);

// What a pass has decided.
enum class QvoPassDecision : uint8_t { Open = 0, Decoded = 1, Stop = 2 };

inline constexpr int kQvoProcessedRects = 48;
// The region working image, and the packed binary image with its scratch.
inline constexpr uint32_t kQvoRegionBuffer = 360960;
inline constexpr uint32_t kQvoBinaryBuffer = 371328;

struct QvoDecodeLoopBuffers {
  std::vector<uint8_t> region = std::vector<uint8_t>(kQvoRegionBuffer);
  std::vector<uint8_t> binary = std::vector<uint8_t>(kQvoBinaryBuffer);
};

// The state of one image's decode, shared by the loop and the dispatcher.
struct QvoDispatchState {
  QvoEngine& engine;
  const QvoDecodeRequest& request;
  QvoDecodeControl control;
  int tolerance = 0;  // reread distance tolerance in pixels
  QvoRereadSnapshot rereadBefore;
  uint8_t dataMatrixPolarity = 0;
  uint8_t moduleSize = 0;
  bool smallMatrix = false;
  bool dataMatrixScan = false;
  bool alternate = false;
  bool smallImage = false;
  QvoBlockGrid grid;
  bool gridBuilt = false;
  bool linearEnabled = false;
  bool matrixEnabled = false;
  bool windowScanFound = false;
  QvoPassDecision decision = QvoPassDecision::Open;
  std::array<QvoRect, kQvoProcessedRects> processed{};
  uint8_t processedCount = 0;
  uint8_t passCount = 0;
};

// The caller's focus record.
struct QvoFocus {
  uint32_t readiness = 0xFF;
  uint32_t option = 0;
};

// Decodes one grey image into the block: 0, or the status of the locator or of the result assembly.
uint32_t QvoDecodeImage(QvoEngine& engine, const QvoLumaView& image, QvoResultBlock& block, uint8_t* newSession,
                        QvoPoint aim, QvoFocus focus, uint32_t option, uint8_t classMask);
uint32_t QvoDecodeLoop(QvoEngine& engine, const QvoDecodeRequest& request, std::span<uint8_t> out);

int QvoScanAimRows(QvoDispatchState& state, const QvoLumaView& image);
int QvoScanActiveBlocks(QvoDispatchState& state, const QvoLumaView& image);
bool QvoAny2dEnabled(const QvoProtocol& protocol);
void QvoResetSessionTracking(QvoEngine& engine, const QvoDecodeControl& control);

// The symbology dispatcher: the regions of the pass's block grid, best first.
void QvoDispatchRegions(QvoDispatchState& state);
void QvoDispatchRegion(QvoDispatchState& state, const QvoRegion& region);

}  // namespace kestro::qvo
