// An engine with QR Code enabled, a camera frame of a zint symbol made into its binary frame, and the read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/qvo/protocol/protocol.h"
#include "support/frames.h"

namespace kestro::qvo {

class QrReader {
 public:
  QrReader() {
    RegisterParamTables(engine.protocol);
    Store()[qr_setting::kOptionByte] = qr_setting::kQrEnabled;
    text.resize(4096);
    engine.output = {text.data(), 0, uint32_t(text.size())};
  }

  std::span<uint8_t> Store() { return SetupStore(engine.protocol, 'U'); }

  // Binarised at the middle grey, with every working pixel's four binary pixels alike.
  void Show(const Image& frame, int threshold = 125) {
    image = frame;
    const int w = image.Width(), h = image.Height();
    packed.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) packed[size_t(y) * size_t(w) + size_t(x)] = image.At(x, y) > threshold ? 0xF : 0;
    QvoImageFrames& f = engine.image;
    f = {};
    f.fullPixels = image.Pixels().data();
    f.fullWidth = uint16_t(w);
    f.fullHeight = uint16_t(h);
    f.workPixels = f.fullPixels;
    f.workWidth = f.fullWidth;
    f.workHeight = f.fullHeight;
    f.SetBinaryFrame(packed.data());
    engine.work.binary = packed.data();
  }

  // The text read, or nothing.
  std::optional<std::string> Read(bool smallMatrix = false) {
    engine.result.Clear();
    engine.output.Reset();
    QvoQrDecode(engine, smallMatrix);
    if (engine.matrixStatus == 0 || engine.result.kind != QvoResultKind::Decoded) return std::nullopt;
    return std::string(engine.output.data, engine.output.data + engine.output.length);
  }

  QvoQrContext& Context() { return QvoQrState(engine); }

  QvoEngine engine;
  Image image;
  std::vector<uint8_t> packed;
  std::vector<uint8_t> text;
};

inline Image QrFrame(const ZintSymbol& symbol, const Shot& shot = {}) { return Photograph(Encode(symbol), shot); }

}  // namespace kestro::qvo
