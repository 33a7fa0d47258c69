// Each sampler alone: the corner and lattice samplers of the first attempt hide a dead retry sampler.
#include <gtest/gtest.h>

#include <string>

#include "decoders/qvo/matrix/qr/samplers.h"
#include "qr_fixture.h"

namespace kestro::qvo {
namespace {

// The reader's context after the finders, their geometry, the timing patterns and the version were measured.
bool Locate(QrReader& reader) {
  // Runs the steps before sampling by hand, in an order that matters: each takes what the one
  // before left in the context, and the first that fails ends it.
  QvoEngine& engine = reader.engine;
  QvoQrContext& qr = reader.Context();
  // Cleared before the settings are stored, because they live in the same context.
  qr.ClearForCall();
  qr.settings = QvoQrReadSettings(engine.protocol);
  QvoQrTriples triples;
  const QvoQrFinderSearch search = QvoQrFindFinders(engine.image, qr.finders.points, qr.finders.scores);
  // The search fills the points and scores in place, and its count tells the selection how many of
  // them are candidates.
  const QvoQrSelection selection = QvoQrLocateSymbol(engine.image, qr.finders.points, qr.finders.scores, search.count,
                                                     search.moduleSize, triples, QvoQrLocateMode::QrCode);
  if (selection.triples == 0) return false;
  qr.moduleSize = qr.moduleSizeCopy = uint8_t(selection.moduleSize);
  qr.finderPolarity = selection.polarity;
  // Only the first triple is tried; the test frames hold a single symbol.
  if (!QvoQrFinderGeometry(qr, engine.image, triples.corner[0], triples.armA[0], triples.armB[0])) return false;
  if (!QvoQrTimingVersion(qr, engine.image)) return false;
  // Gives the vertical module size the value of the horizontal one before the version is read.
  qr.moduleDown = qr.moduleRight;
  return QvoQrReadVersion(qr, engine.image);
}

// Expects a sampled grid. The alignment and version modules are marked before the codewords are
// collected, since they lie in the data region without carrying data. A failed correction and a
// message that cannot be interpreted both give nothing.
std::optional<std::string> DecodeSampled(QrReader& reader) {
  QvoQrContext& qr = reader.Context();
  QvoQrMarkAlignmentAndVersion(qr);
  const auto codewords = QvoQrModel2Codewords(reader.engine, qr);
  if (!codewords || codewords->failed || !QvoQrInterpretData(reader.engine, qr, codewords->data)) return std::nullopt;
  return std::string(reader.engine.output.data, reader.engine.output.data + reader.engine.output.length);
}

TEST(QvoQrSamplers, RetrySamplersReadOnTheirOwn) {
  struct Case {
    int version;
    int level;
    double module;
    double angle;
  };
  for (const Case c : {Case{1, 2, 5, 0}, Case{1, 4, 4.5, 4}, Case{7, 4, 5, 0}, Case{7, 1, 4, 10}, Case{21, 1, 4, 0},
                       Case{14, 3, 4, 5}}) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " angle " + std::to_string(c.angle));
    std::string data;
    // Each number has four digits, so the message has exactly 12 digits per version: 1000, 1037
    // and 1074 for version 1, and 63 numbers or 252 digits for version 21. That stays within the
    // capacity at the levels used.
    for (int i = 0; data.size() < size_t(12 * c.version); ++i) data += std::to_string(1000 + 37 * i);
    QrReader reader;
    reader.Show(QrFrame({BARCODE_QRCODE, data, c.level, c.version}, {.moduleSize = c.module, .angle = c.angle}));
    ASSERT_TRUE(Locate(reader)) << reader.Describe();
    // Empties the grid, so the modules decoded below must come from the retry sampler.
    reader.engine.work.grid.Clear();
    ASSERT_TRUE(QvoQrResampleByVersion(reader.engine, reader.Context()))
        << reader.Describe() << " inner " << reader.Context().tlInner.x << "," << reader.Context().tlInner.y << " "
        << reader.Context().trInner.x << "," << reader.Context().trInner.y;
    EXPECT_EQ(DecodeSampled(reader), data) << reader.Describe();
  }
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// With the grid option the frame is fitted by best-line scans of the grey image instead of traced edges.
TEST(QvoQrSamplers, TheScannedFrameReadsAlone) {
  for (const auto& [version, angle] : {std::pair{1, 0.0}, std::pair{2, 10.0}, std::pair{7, 0.0}, std::pair{10, 20.0}}) {
    SCOPED_TRACE("version " + std::to_string(version));
    const std::string data = "scanned " + std::to_string(version);
    QrReader reader;
    reader.Show(QrFrame({BARCODE_QRCODE, data, 2, version}, {.moduleSize = 5, .angle = angle}));
    ASSERT_TRUE(Locate(reader));
    QvoQrContext& qr = reader.Context();
    ASSERT_TRUE(QvoQrFitSymbolFrame(reader.engine, qr, 1));
    // Version 1 has no alignment patterns, so the frame's four corners are all there is to sample
    // from. The larger versions here have them and go through the anchor lattice.
    const bool sampled = version == 1 ? QvoQrSampleByCorners(reader.engine, qr, qr.frame.sampling, 0, 1)
                                      : QvoQrSampleByAnchorLattice(reader.engine, qr, qr.frame.sampling, 0, 1);
    ASSERT_TRUE(sampled);
    // Kept for the failure message: the four sampling corners first, then the outer ones, marked
    // with an o.
    std::string corners;
    for (const QvoPoint p : qr.frame.sampling) corners += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    for (const QvoPoint p : qr.frame.outer) corners += "o" + std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    EXPECT_EQ(DecodeSampled(reader), data) << reader.Describe() << " " << corners;
  }
}

}  // namespace
}  // namespace kestro::qvo
