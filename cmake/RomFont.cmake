# The ROM font of the emulated VGA: the 256 glyphs of code page 437 at 8 x 16, taken at
# build time from a PSF1 console font of Debian's console-data package. The generator
# (tools/romfont_gen.cpp) finds the glyph of each code's character through the font's Unicode
# table and stops the build, naming the character, when the font lacks one. The generated
# table is a build product and is never committed.
set(ROM_FONT_PSF_GZ /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
    "PSF1 8x16 console font (gzip) with a Unicode table that covers code page 437")
if(NOT EXISTS ${ROM_FONT_PSF_GZ})
  message(FATAL_ERROR "${ROM_FONT_PSF_GZ} is missing: install Debian's console-data package")
endif()

add_executable(tasto-romfont-gen ${CMAKE_SOURCE_DIR}/tools/romfont_gen.cpp)
target_include_directories(tasto-romfont-gen PRIVATE ${CMAKE_SOURCE_DIR}/src)
set_target_properties(tasto-romfont-gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(ROM_FONT_CPP ${CMAKE_BINARY_DIR}/generated/rom_font_data.cpp)
add_custom_command(
  OUTPUT ${ROM_FONT_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND sh -c "gzip -dc '${ROM_FONT_PSF_GZ}' > '${CMAKE_BINARY_DIR}/generated/rom_font.psf'"
  COMMAND tasto-romfont-gen ${CMAKE_BINARY_DIR}/generated/rom_font.psf ${ROM_FONT_CPP}
  DEPENDS tasto-romfont-gen ${ROM_FONT_PSF_GZ}
  COMMENT "Generating the ROM font from ${ROM_FONT_PSF_GZ}"
  VERBATIM)
