// Sending frames to the host as pictures, for diagnosis.
#pragma once

namespace kestro {

// A request names a frame of the next session by its index, or is one of these.
inline constexpr int kDumpNextRead = -1;
inline constexpr int kDumpAtRelease = -2;
inline constexpr int kDumpEveryNoRead = -3;  // the only one that stays armed
inline constexpr int kDumpNothing = -128;

void SetDumpRequest(int request);
int DumpRequest();
bool DumpPending();

// Each makes a dump pending when the request asks for this moment.
void DumpCheckFrame(int frameIndex);
void DumpCheckCycle(int resultCount);
void DumpCheckRelease();

// Sends the pending dump, if there is one. It takes seconds.
void DumpSend();
// Sends the work image: the frame last read, unless a dump or an enhancement has replaced it.
void SendWorkImage();

}  // namespace kestro
