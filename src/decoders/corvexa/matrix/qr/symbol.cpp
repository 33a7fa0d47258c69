/*
 * Turns a placed symbol into a decoded message, trying it as placed and then mirrored. The format
 * comes first, because it decides how the data is sampled; data, message, outline and report
 * follow. A failure to read the format, data or message ends that attempt, so the outline and
 * report are set only for a decoded symbol.
 */
#include "decoders/corvexa/matrix/qr/symbol.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/matrix/qr/data.h"
#include "decoders/corvexa/matrix/qr/lattice.h"

namespace kestro::qr {
namespace {

// Exchanging the top right and bottom left corners swaps rows with columns, which undoes a
// reflection.
Placement Mirrored(Placement placement) {
  std::swap(placement.outer[1], placement.outer[3]);
  std::swap(placement.inner[1], placement.inner[3]);
  return placement;
}

// The source holds references, so ctx and the lattice must outlive it.
ModuleSource OneByOne(const CorvexaContext& ctx, const QrLattice& lattice) {
  return [&](int x, int y) { return lattice.ModuleAt(ctx, x, y); };
}

void SetOutline(CorvexaContext& ctx, const Placement& placement) {
  ctx.outline.corners = placement.outer;
  ctx.outline.scale = ctx.frame.fractionBits;
  // The corners are module centres, so 21 modules span 20.
  ctx.outline.modules = placement.size - 1;
}

std::optional<Bytes> ReadModel2Data(CorvexaContext& ctx, const Placement& placement, const Format& format) {
  const int version = VersionOfSize(placement.size);
  CvxModuleGrid& grid = ctx.search.modules;
  QrLattice::Aligned(ctx, placement.inner, version).SampleModules(ctx, placement.size, grid);
  return ReadData(ctx, [&](int x, int y) { return grid.Get(x, y); }, version, format);
}

bool DecodeAsPlaced(CorvexaContext& ctx, Placement placement) {
  const QrLattice finders(placement.inner, kTimingLine, placement.size - kFinderSize);
  const ModuleSource modules = OneByOne(ctx, finders);
  const auto format = ReadFormat(modules, placement.size);
  if (!format) return false;

  int version = VersionOfSize(placement.size);
  if (format->model == Model::Two && version >= kFirstVersionWithVersionInfo) {
    version = ReadVersion(modules, placement.size).value_or(version);
  }
  // Sampling, outline and report take their size from here, so it must follow the version read:
  // version 8 turns a measured 45 into 49. The first lattice keeps the measured size, but only
  // Model 1 data is still read through it, and there the version is not replaced.
  placement.size = SizeOfVersion(version);
  const auto data =
      format->model == Model::One ? ReadData(ctx, modules, version, *format) : ReadModel2Data(ctx, placement, *format);
  if (!data || !DecodeMessage(ctx, *data, format->model, version)) return false;
  SetOutline(ctx, placement);
  ReportQuality(ctx, placement, *format);
  return true;
}

bool DecodeMicroAsPlaced(CorvexaContext& ctx, const Placement& placement) {
  const QrLattice corners(placement.outer, 0, placement.size - 1);
  const ModuleSource modules = OneByOne(ctx, corners);
  const auto format = ReadMicroFormat(modules);
  // The format implies a size too, and a mismatch with the measured one rejects the attempt before
  // any data is read.
  if (!format || SymbolOfMicroFormat(*format).Size() != placement.size) return false;
  const auto data = ReadMicroData(ctx, modules, *format);
  if (!data || !DecodeMicroMessage(ctx, *data, SymbolOfMicroFormat(*format))) return false;
  SetOutline(ctx, placement);
  ReportMicroQuality(ctx, placement, *format);
  return true;
}

}  // namespace

bool CvxQrDecodeSymbol(CorvexaContext& ctx, const Placement& placement) {
  ctx.FeedTheDog();
  if (placement.size < SizeOfVersion(1) || placement.size > kMaxSize) return false;
  return DecodeAsPlaced(ctx, placement) || DecodeAsPlaced(ctx, Mirrored(placement));
}

bool CvxMicroQrDecodeSymbol(CorvexaContext& ctx, const Placement& placement) {
  return DecodeMicroAsPlaced(ctx, placement) || DecodeMicroAsPlaced(ctx, Mirrored(placement));
}

}  // namespace kestro::qr
