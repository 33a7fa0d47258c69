// Picture files as kestro-sim and kestro-decode read them: any bytes, refused in one line or made into a scene.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "sim/picture.h"

namespace kestro {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int file = memfd_create("picture", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(file);
  if (file < 0 || ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  try {
    const Image scene = LoadScene(path);
    if (scene.Width() != kFrameWidth || scene.Height() != kFrameHeight) std::abort();
  } catch (const PictureError& error) {
    if (std::string(error.what()).find('\n') != std::string::npos) std::abort();
  }
  return 0;
}

}  // namespace kestro
