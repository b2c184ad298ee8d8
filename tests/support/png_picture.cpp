// Reads the PNG through libpng's simplified interface.
#include "support/png_picture.h"

#include <png.h>

#include <utility>

namespace mibo::test {

// Pixels lie row by row, three bytes each: in a picture 4 wide, (1, 2) starts at (2 * 4 + 1) * 3 =
// 27. An index past the end of the vector throws.
Rgb8 PngPicture::at(int x, int y) const {
  const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)) *
                 3;
  return {pixels.at(i), pixels.at(i + 1), pixels.at(i + 2)};
}

PngPicture readPngFile(const std::string& path) {
  PngPicture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
  // Until the next line overwrites it, format describes the file's own pixels, so this test has to
  // come first.
  picture.storedAsRgb = image.format == PNG_FORMAT_RGB;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(image));
  // Row stride 0 means rows without padding, which at() counts on.
  if (png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return PngPicture{};
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels = std::move(buffer);
  return picture;
}

}  // namespace mibo::test
