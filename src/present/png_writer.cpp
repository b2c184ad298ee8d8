// The composed screen as a 640x400 RGB PNG. The picture goes to a temporary file next to
// the target and replaces it only when complete, so a failed write leaves an older
// picture as it was. libpng (and zlib and libm behind it) is loaded only for a picture.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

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

// The directory part of a path, with its trailing slash ("" for the current directory).
std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool writeScreenPng(const Screen& screen, const std::string& path, std::string& error) {
  PngLibrary lib;
  if (!loadPngLibrary(lib, error)) return false;
  const RgbImage image = composeScreen(screen);
  PngFailure failure{};
  if (path == "-") {
    if (isatty(STDOUT_FILENO)) {
      error = "a PNG is not written to a terminal";
      return false;
    }
    if (!encodePng(lib, stdout, image, failure) || std::fflush(stdout) != 0) {
      error = std::string("cannot write the PNG: ") + failure.message;
      return false;
    }
    return true;
  }

  std::string temporary = directoryOf(path) + ".mibo-png-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private; a picture gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    close(fd);
    unlink(temporary.c_str());
    return false;
  }
  bool ok = encodePng(lib, file, image, failure);
  if (!ok) error = "cannot write " + path + ": " + failure.message;
  if (ok && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace mibo
