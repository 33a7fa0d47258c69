#include "decoders/corvexa/twod/completion/micropdf_sweep.h"

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/lines/grey_requests.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/shapes/linear_outline.h"
#include "decoders/corvexa/stacked/micropdf/micropdf.h"
#include "decoders/corvexa/twod/completion/outline.h"
#include "decoders/corvexa/twod/passes.h"

namespace kestro {
namespace {

using enum CvxState;

// The quad is cut into heights: twelve at first, and nine for each row once the symbol's size is known. A pass visits
// one height of every row, the first pass the middle one and each later pass one further from the middle.
class Sweep {
 public:
  Sweep(CorvexaContext& ctx, const Quad& quad) : ctx_(ctx), quad_(quad) {}

  void Run() {
    for (; patience_ > 0 && pass_ < heightsPerRow_; ++pass_) {
      for (height_ = firstHeight_; height_ < heights_ && patience_ > 0; height_ += heightsPerRow_) Visit();
      const int move = (pass_ + 1) * (sizeKnown_ ? 2 : 1);
      firstHeight_ = (firstHeight_ + (pass_ % 2 == 0 ? -move : move)) % heightsPerRow_;
      if (firstHeight_ < 0) firstHeight_ += heightsPerRow_;
    }
    if (WantsReport() && !Finished()) Decode();
  }

 private:
  static constexpr int kPatienceAfterRow = 8;

  bool SawPiece() const { return ctx_.result.Is(MicroPdfPiece) || ctx_.result.Is(MicroPdfPieces); }
  bool Finished() const { return ctx_.result.Is(Read) || ctx_.result.Is(PartStored) || ctx_.result.Is(OffAim); }
  // Then as many codewords as possible are gathered before the symbol is decoded.
  bool WantsReport() const { return ctx_.menu.On(MenuTag::QualityReport); }

  void Visit() {
    if (!refitted_ && ctx_.result.Is(MicroPdfPieces) && ctx_.outline.modules != 0) RefitToWholeRow();
    if (quad_[0] == quad_[3] || quad_[1] == quad_[2]) {
      patience_ = 0;
      return;
    }
    if (!sizeKnown_) AdoptSize();

    for (const int offset : {0, -heightsPerRow_ / 2, heightsPerRow_ / 2}) {
      ScanHeight(2 * height_ + offset, 2 * heights_);
      if (SawPiece()) patience_ = kPatienceAfterRow + 1;
    }
    const bool endsPass = heights_ - heightsPerRow_ < height_;
    if (!WantsReport() && (!sizeKnown_ || endsPass)) Decode();
    if (const auto estimate = CvxMicroPdfTakeOutline(ctx_); estimate && !Finished()) SweepEstimate(*estimate);

    if (SawPiece()) {
      patience_ = kPatienceAfterRow;
    } else if (!Finished() && --patience_ == 0) {
      Decode();
    }
    if (Finished() || !CvxMayContinue2D(ctx_)) patience_ = 0;
  }

  // The last line crossed the symbol from side to side, so its ends can be followed to the corners.
  void RefitToWholeRow() {
    constexpr int kTrackingLimit = 4;
    constexpr int kMarginModules = 3;
    constexpr int kPassesSaved = 4;
    CvxLinearOutline(ctx_, ctx_.linear.FirstEntry(), ctx_.linear.LastEntry(), kTrackingLimit);
    quad_ = CvxOutlineWithMargins(ctx_.outline, kMarginModules);
    refitted_ = true;
    pass_ = kPassesSaved;
  }

  void AdoptSize() {
    const auto rows = CvxMicroPdfChosenRows(ctx_);
    if (!rows) return;
    heightsPerRow_ = 9;
    heights_ = heightsPerRow_ * *rows;
    height_ = firstHeight_ = heightsPerRow_ / 2;
    sizeKnown_ = true;
  }

  void SweepEstimate(const CvxMicroPdfOutline& estimate) {
    const int lines = 3 * estimate.rows;
    ctx_.outline.corners = quad_ = estimate.corners;
    for (int line = 0; line < lines; ++line) ScanHeight(line, lines);
    if (Decode()) patience_ = 0;
    CvxMicroPdfTakeOutline(ctx_);  // one more estimate from the same lines is no news
  }

  void ScanHeight(int height, int heights) {
    CvxSampleQuadRowGrey(ctx_, quad_, height, heights, false);
    CvxGreyLineEdges(ctx_, ctx_.line.samples);
    CvxMicroPdfScanLine(ctx_);
  }

  bool Decode() {
    CvxDecodeCompositeAB(ctx_);
    if (!ctx_.result.Is(Read)) return false;
    CvxCommitResult(ctx_);
    return true;
  }

  CorvexaContext& ctx_;
  Quad quad_;
  int heights_ = 12;
  int heightsPerRow_ = 1;
  int firstHeight_ = 1;
  int height_ = 0;
  int pass_ = 0;
  int patience_ = 12;  // visits that may still see nothing
  bool refitted_ = false;
  bool sizeKnown_ = false;
};

}  // namespace

void CvxSweepMicroPdf(CorvexaContext& ctx, const Quad& quad) {
  --ctx.perImage.allowances.microPdfSweeps;
  Sweep(ctx, quad).Run();
}

}  // namespace kestro
