#include "app/image_dump.h"

#include <atomic>

#include "app/frame_store.h"
#include "devices/host_port.h"
#include "output/snapshot.h"
#include "runtime/task.h"

namespace kestro {
namespace {

struct Dump {
  std::atomic<int> request = kDumpNothing;
  std::atomic<bool> pending = false;
};
Dump dump;

void DumpIfRequested(int moment) {
  if (dump.request != moment) return;
  KeepFrameInWorkImage();
  dump.pending = true;
}

}  // namespace

void SetDumpRequest(int request) { dump.request = request; }

int DumpRequest() { return dump.request; }

bool DumpPending() { return dump.pending; }

void DumpCheckFrame(int frameIndex) { DumpIfRequested(frameIndex); }

void DumpCheckCycle(int resultCount) { DumpIfRequested(resultCount > 0 ? kDumpNextRead : kDumpEveryNoRead); }

void DumpCheckRelease() { DumpIfRequested(kDumpAtRelease); }

void DumpSend() {
  if (!dump.pending) return;
  SendWorkImage();
  dump.pending = false;
  if (dump.request != kDumpEveryNoRead) dump.request = kDumpNothing;
}

void SendWorkImage() {
  const KillShield shield;
  const Image image = WorkImageCopy();
  makeBmpPic(HostChannel(), image.View());
}

}  // namespace kestro
