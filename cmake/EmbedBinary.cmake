# cmake -P EmbedBinary.cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DSYMBOL=<name> -DHEADER=<include>
# Writes a C++ source that holds the file's bytes as `std::span<const unsigned char> SYMBOL()`.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Generated from ${INPUT}; do not edit.\n#include \"${HEADER}\"\n\nnamespace zenvar {\nnamespace {\nconstexpr unsigned char kBytes[${size}] = {\n${bytes}\n};\n}  // namespace\n\nstd::span<const unsigned char> ${SYMBOL}() { return kBytes; }\n\n}  // namespace zenvar\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
