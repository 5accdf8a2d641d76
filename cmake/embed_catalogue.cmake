# Writes the bytes of a compiled catalogue (.mo) as a C++ array, for a program that has no
# gettext to load one (the page's history module):
#   cmake -DINPUT=FILE.mo -DOUTPUT=FILE.cpp -DNAME=kName -P cmake/embed_catalogue.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}.new
     "// Made by the build (cmake/embed_catalogue.cmake) from ${INPUT}.\n"
     "#include <cstddef>\n\n"
     "namespace text {\n"
     "extern const unsigned char ${NAME}[];\n"
     "extern const std::size_t ${NAME}Size;\n"
     "alignas(4) const unsigned char ${NAME}[] = {${bytes}};\n"
     "const std::size_t ${NAME}Size = sizeof ${NAME};\n"
     "}  // namespace text\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
