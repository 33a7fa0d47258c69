// An engine that holds an image but has not searched it, for standing in for a reader.
#pragma once

#include <gmock/gmock.h>

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/support.h"

namespace kestro {

struct CvxBench : CvxRig {
  explicit CvxBench(Settings settings = {}, Image picture = Image(kFrameWidth, kFrameHeight, 200))
      : CvxRig(settings), frame(std::move(picture)) {
    NextFrame();
    ctx.outline = {.corners = {{{300, 220}, {340, 220}, {340, 260}, {300, 260}}}, .modules = 20};
  }

  void NextFrame(bool darkOnLight = true) {
    permission = CvxPermission::Stop;
    CvxDecode(ctx, CvxImage{.view = frame.View(), .darkOnLight = darkOnLight});
    CvxLocateRegions(ctx);
    ctx.bits.ForgetTiles();
  }

  void Write(CvxLetter letter, CvxAimId aim, std::string_view data, CvxAppend append = CvxAppend::None) {
    ctx.result.Reset();
    ctx.result.message.Put(data);
    ctx.result.MarkRead(letter, aim, append);
  }

  std::optional<CvxRead> Commit() {
    return Run([this] { CvxCommitResult(ctx); });
  }

  // What the host gets; empty for nothing.
  std::string Show(CvxLetter letter, CvxAimId aim, std::string_view data, CvxAppend append = CvxAppend::None) {
    Write(letter, aim, data, append);
    const auto read = Commit();
    return read ? read->aim + read->data : "";
  }

  Image frame;
};

}  // namespace kestro
