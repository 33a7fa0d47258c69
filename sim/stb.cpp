// The bodies of the stb header libraries. Compiling them here lets the tools cross-build with no target library.
#include <cstddef>
#include <cstdlib>

namespace {

// A file may claim a chunk of any length, which stb would allocate before it finds the data missing. No picture that
// the readers take needs more at once.
constexpr size_t kLargestAllocation = size_t{512} << 20;

void* BoundedMalloc(size_t size) { return size > kLargestAllocation ? nullptr : std::malloc(size); }
void* BoundedRealloc(void* block, size_t size) {
  return size > kLargestAllocation ? nullptr : std::realloc(block, size);
}

}  // namespace

#define STBI_MALLOC(size) BoundedMalloc(size)
#define STBI_REALLOC(block, size) BoundedRealloc(block, size)
#define STBI_FREE(block) std::free(block)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
