// An engine with QR Code enabled, a camera frame of a zint symbol made into its binary frame, and the read.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/qvo/protocol/protocol.h"
#include "support/frames.h"

namespace kestro::qvo {

// Show must come before Read. The engine's frames are bare pointers into image and packed, and its
// output points into text, so those members must stay put and unchanged while the engine is in
// use; hand the reader around by reference.
class QrReader {
 public:
  QrReader() {
    RegisterParamTables(engine.protocol);
    Store()[qr_setting::kOptionByte] = qr_setting::kQrEnabled;
    // Sized before its address is taken: a later resize could move the buffer and leave
    // engine.output pointing at freed memory.
    text.resize(4096);
    engine.output = {text.data(), 0, uint32_t(text.size())};
  }

  std::span<uint8_t> Store() { return SetupStore(engine.protocol, 'U'); }

  // Binarised at one grey level, the half pixels between the working pixels interpolated.
  void Show(const Image& frame, int threshold = 125) {
    // The frame is kept in the member because fullPixels points into it after the caller's image
    // may be gone.
    image = frame;
    const int w = image.Width(), h = image.Height();
    packed.assign(size_t(w) * size_t(h), 0);
    // Neighbours past the last column or row repeat the edge pixel, so there a half pixel gets the
    // same bit as the pixel itself.
    const auto at = [&](int x, int y) { return int(image.At(std::min(x, w - 1), std::min(y, h - 1))); };
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int p = at(x, y), r = at(x + 1, y), b = at(x, y + 1), d = at(x + 1, y + 1);
        // Bit 0 is the pixel, bit 1 the half step right, bit 2 the half step down and bit 3 the
        // diagonal one. Sums are compared with a multiple of the threshold to avoid rounding: p =
        // 100 and r = 151 give 251 >= 250, so bit 1 is set although bit 0 is clear.
        packed[size_t(y) * size_t(w) + size_t(x)] =
            uint8_t((p >= threshold ? 1 : 0) | (p + r >= 2 * threshold ? 2 : 0) | (p + b >= 2 * threshold ? 4 : 0) |
                    (p + r + b + d >= 4 * threshold ? 8 : 0));
      }
    }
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
    // Cleared before each decode, so a failed read cannot return the text of an earlier one.
    engine.result.Clear();
    engine.output.Reset();
    QvoQrDecode(engine, smallMatrix);
    if (engine.matrixStatus == 0 || engine.result.kind != QvoResultKind::Decoded) return std::nullopt;
    return std::string(engine.output.data, engine.output.data + engine.output.length);
  }

  QvoQrContext& Context() { return QvoQrState(engine); }

  // What the reader found, for the message of a failing read.
  std::string Describe() {
    const QvoQrContext& q = Context();
    return "version " + std::to_string(q.version) + " size " + std::to_string(q.size) + " model " +
           std::to_string(q.model) + " mask " + std::to_string(q.mask) + " module " + std::to_string(q.moduleSize) +
           " finders " + std::to_string(q.tl.x) + "," + std::to_string(q.tl.y) + " " + std::to_string(q.tr.x) + "," +
           std::to_string(q.tr.y) + " " + std::to_string(q.bl.x) + "," + std::to_string(q.bl.y) + " status " +
           std::to_string(engine.matrixStatus);
  }

  QvoEngine engine;
  Image image;
  std::vector<uint8_t> packed;
  std::vector<uint8_t> text;
};

inline Image QrFrame(const ZintSymbol& symbol, const Shot& shot = {}) { return Photograph(Encode(symbol), shot); }

}  // namespace kestro::qvo
