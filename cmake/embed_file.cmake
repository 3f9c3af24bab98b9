# SPDX-License-Identifier: MIT
# cmake -DINPUT=file -DOUTPUT=source.cpp -DNAME=SYMBOL -P embed_file.cmake:
# a C++ source that holds the bytes of `file` as SYMBOL and SYMBOL_SIZE.
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE ${OUTPUT}
  "#include <cstddef>\n"
  "extern const unsigned char ${NAME}[];\n"
  "extern const std::size_t ${NAME}_SIZE;\n"
  "const unsigned char ${NAME}[] = {${bytes}};\n"
  "const std::size_t ${NAME}_SIZE = ${size};\n")
