#include "output/snapshot.h"

#include "base/console.h"
#include "imaging/bmp_writer.h"
#include "runtime/io_channel.h"
#include "runtime/task.h"
#include "runtime/watchdog.h"

namespace kestro {
namespace {

struct Section {
  size_t size;
  size_t pieceSize;
  int pauseMs;  // after each piece
};

}  // namespace

void makeBmpPic(ChannelId channel, ImageView image) {
  DebugPrint("makeBmpPic: w=%d, h=%d\r\n", image.width, image.height);
  const Bytes file = EncodeBmp(image);
  const Section sections[] = {
      {.size = kBmpFileHeaderSize, .pieceSize = kBmpFileHeaderSize},
      {.size = kBmpInfoHeaderSize, .pieceSize = kBmpInfoHeaderSize},
      {.size = kBmpPaletteSize, .pieceSize = 128, .pauseMs = 1},
      {.size = file.size() - kBmpFileHeaderSize - kBmpInfoHeaderSize - kBmpPaletteSize, .pieceSize = 320, .pauseMs = 5},
  };

  ByteView rest = file;
  for (const Section& section : sections) {
    for (size_t sent = 0; sent < section.size; sent += section.pieceSize) {
      const ByteView piece = rest.first(std::min(section.pieceSize, section.size - sent));
      // A host that has stopped reading would cost every further piece its full time limit.
      if (!IoChannelWriteAll(channel, piece)) return;
      rest = rest.subspan(piece.size());
      WatchdogKeepAlive();
      TaskSleep(section.pauseMs);
    }
  }
}

}  // namespace kestro
