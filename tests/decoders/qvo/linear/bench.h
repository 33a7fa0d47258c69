// An engine with its default settings and a frame in its working image, and the scan lines the tests lay on it.
#pragma once

#include <string>
#include <vector>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/protocol/protocol.h"
#include "imaging/image.h"

namespace kestro::qvo {

class LinearBench {
 public:
  LinearBench() {
    for (uint32_t i = 0; i < QvoTableRowCount(engine.protocol, ParamTable::Setup); ++i)
      QvoRowDefaults(engine.protocol, ParamTable::Setup, i);
    engine.api.readerMode = QvoReaderMode::Imager;
    Restart();
    StartPass();
  }

  // Settings changed: the per-read set-up again.
  void Restart() { QvoLinearSetupAll(engine); }

  void SetByte(uint8_t group, uint32_t at, uint8_t value) { SetupStore(engine.protocol, group)[at] = value; }

  void Show(const Image& image) {
    frame = image;
    QvoImageContext& context = engine.image;
    context.fullPixels = context.workPixels = frame.Pixels().data();
    context.fullWidth = context.workWidth = uint16_t(frame.Width());
    context.fullHeight = context.workHeight = uint16_t(frame.Height());
    StartPass();
  }

  void StartPass() {
    QvoResetScanPass(engine, false);
    QvoResetLineScanState(engine, 0);
    QvoResetLineTracking(engine);
    engine.lineMethod.edgeMethodCounter = -1;
    engine.lineScan.secondPathOption = QvoLinearOptionActive(engine) ? 1 : 0;
  }

  // Horizontal lines through the middle rows until one decodes; the status of the last line.
  int ScanRows(int step = 6) {
    const int middle = frame.Height() / 2;
    for (int offset = 0; offset < frame.Height() / 2; offset += step) {
      for (const int y : {middle - offset, middle + offset}) {
        const int status = QvoScanLineSegment(engine, 0, y, frame.Width() - 1, y, 0, nullptr, nullptr, false);
        if (status > 0) return status;
        if (engine.lineScan.budgetExhausted) return 0;
      }
    }
    return 0;
  }

  // Decodes widths given directly.
  void DecodeWidths(const std::vector<uint16_t>& widths, bool firstDark) {
    QvoDecodeElementLine(engine, false, {std::span<const uint16_t>(widths), nullptr, nullptr, uint16_t(firstDark)},
                         false, 0);
  }

  std::string Text() const {
    const QvoSymbolResult& r = engine.result;
    if (!r.data) return {};
    return std::string(reinterpret_cast<const char*>(r.data), r.dataLength);
  }
  std::string Aim() const { return std::string{']', char(engine.result.aimCode), char(engine.result.aimModifier)}; }

  QvoEngine engine;
  Image frame;
};

// Widths in modules to line units, with quiet zones of `quiet` modules on both sides.
inline std::vector<uint16_t> Scaled(const std::vector<int>& modules, int unit, int quiet = 12) {
  std::vector<uint16_t> widths{uint16_t(quiet * unit)};
  for (const int m : modules) widths.push_back(uint16_t(m * unit));
  widths.push_back(uint16_t(quiet * unit));
  return widths;
}

}  // namespace kestro::qvo
