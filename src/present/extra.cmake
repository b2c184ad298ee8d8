# The picture presenters: the compiled-in font (generated from GNU Unifont at build
# time), libpng for --png and SDL2 for --window.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)

set(MIBO_FONT_HEX "/usr/share/unifont/unifont_jp.hex" CACHE FILEPATH
    "Unifont .hex file whose Japanese glyphs are compiled into mibo")
if(NOT EXISTS "${MIBO_FONT_HEX}")
  message(FATAL_ERROR "Font source ${MIBO_FONT_HEX} not found (install the unifont package "
                      "or set MIBO_FONT_HEX)")
endif()

add_executable(mibo_fontgen ${PROJECT_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
if(Iconv_FOUND AND NOT Iconv_IS_BUILT_IN)
  target_link_libraries(mibo_fontgen PRIVATE Iconv::Iconv)
endif()

set(MIBO_FONT_TABLE ${CMAKE_CURRENT_BINARY_DIR}/font_table.cpp)
add_custom_command(
  OUTPUT ${MIBO_FONT_TABLE}
  COMMAND mibo_fontgen ${MIBO_FONT_HEX} ${MIBO_FONT_TABLE}
  DEPENDS mibo_fontgen ${MIBO_FONT_HEX}
  COMMENT "Generating the screen font table from ${MIBO_FONT_HEX}"
  VERBATIM)

target_sources(mibo_core PRIVATE ${MIBO_FONT_TABLE})
target_link_libraries(mibo_core PUBLIC PkgConfig::SDL2 PkgConfig::LIBPNG)
