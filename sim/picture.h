// Picture files as the scene before the camera.
#pragma once

#include <filesystem>
#include <stdexcept>

#include "imaging/image.h"

namespace kestro {

// what() is one line that names the file.
struct PictureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a PNG, JPEG, BMP or PGM file of any size as grey; what is transparent becomes white. Throws PictureError.
Image LoadPicture(const std::filesystem::path& path);

// A picture of the frame's size is the scene pixel for pixel. A larger one is scaled to fit; a small one, such as an
// encoder's raw output, is enlarged. Both are centred on white.
Image FitToFrame(Image picture);

inline Image LoadScene(const std::filesystem::path& path) { return FitToFrame(LoadPicture(path)); }

}  // namespace kestro
