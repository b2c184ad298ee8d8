// The composed screen as a 640x400 RGB PNG. A regular file is replaced only when the
// picture is complete, so a failed write leaves an older picture as it was; a link is
// followed, a FIFO or character device written into. libpng (and zlib and libm behind it)
// is loaded only for a picture.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

#include "platform/output_file.h"
#include "platform/shared_library.h"
#include "present/compositor.h"
#include "present/presenter.h"

namespace mibo {

namespace {

// The libpng functions the writer calls, typed from libpng's own declarations
// (get_error_ptr for the error handler, which looks it up itself).
#define MIBO_PNG_FUNCTIONS(X) \
  X(create_write_struct)      \
  X(create_info_struct)       \
  X(destroy_write_struct)     \
  X(get_error_ptr)            \
  X(init_io)                  \
  X(set_IHDR)                 \
  X(write_info)               \
  X(write_row)                \
  X(write_end)

struct PngLibrary {
#define MIBO_PNG_MEMBER(name) decltype(&::png_##name) name = nullptr;
  MIBO_PNG_FUNCTIONS(MIBO_PNG_MEMBER)
#undef MIBO_PNG_MEMBER
};

constexpr LibraryNeed kPngNeed{"--png", "libpng", "libpng16.so.16", "libpng16-16"};

// Loads libpng and its functions; false with a message naming it and its package.
bool loadPngLibrary(PngLibrary& png, std::string& error) {
  void* library = openLibrary(kPngNeed, error);
  if (library == nullptr) return false;
#define MIBO_PNG_BIND(name) \
  if (!bindFunction(library, kPngNeed, "png_" #name, png.name, error)) return false;
  MIBO_PNG_FUNCTIONS(MIBO_PNG_BIND)
#undef MIBO_PNG_BIND
  return true;
}

// What libpng's error handler leaves for the caller.
struct PngFailure {
  std::jmp_buf jump;
  char message[256];
};

// libpng error handler: keeps the message and unwinds to the writer. It is handed only
// libpng's structure, so it asks the library loaded already for the failure record.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  const auto errorPtr = reinterpret_cast<decltype(&::png_get_error_ptr)>(
      loadedFunction(kPngNeed.soname, "png_get_error_ptr"));
  auto* failure = static_cast<PngFailure*>(errorPtr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Warnings do not stop the picture.
void onPngWarning(png_structp, png_const_charp) {}

// Encodes the picture into an open stream; false with libpng's message on failure.
// Holds no C++ objects, since libpng reports errors by longjmp.
bool encodePng(const PngLibrary& lib, std::FILE* file, const RgbImage& image, PngFailure& failure) {
  png_structp png =
      lib.create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = lib.create_info_struct(png);
  if (info == nullptr) {
    lib.destroy_write_struct(&png, nullptr);
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  if (setjmp(failure.jump) != 0) {
    lib.destroy_write_struct(&png, &info);
    return false;
  }
  lib.init_io(png, file);
  lib.set_IHDR(png, info, RgbImage::kWidth, RgbImage::kHeight, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib.write_info(png, info);
  for (int y = 0; y < RgbImage::kHeight; ++y) {
    const std::size_t offset = static_cast<std::size_t>(y) * RgbImage::kWidth * 3;
    lib.write_row(png, image.pixels.data() + offset);
  }
  lib.write_end(png, info);
  lib.destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writeScreenPng(const Screen& screen, const std::string& path, std::string& error) {
  return writeImagePng(composeScreen(screen), path, error);
}

bool writeImagePng(const RgbImage& image, const std::string& path, std::string& error) {
  PngLibrary lib;
  if (!loadPngLibrary(lib, error)) return false;
  OutputFile out;
  if (!out.open(path, OutputFile::Regular::ReplaceWhenDone, error, true)) {
    if (path == "-") error = "a PNG is not written to a terminal";
    return false;
  }
  PngFailure failure{};
  if (!encodePng(lib, out.stream(), image, failure)) {
    error =
        "cannot write " + (path == "-" ? std::string("the PNG") : path) + ": " + failure.message;
    return false;
  }
  return out.commit(error);
}

}  // namespace mibo
