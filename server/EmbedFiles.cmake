# Writes OUT, a C++ source defining EmbeddedFiles: the bytes of each file
# of FILES ("NAME=PATH", separated by '|'), named NAME.
# Run as: cmake -DOUT=... -DFILES=... -P EmbedFiles.cmake
string(REPLACE "|" ";" entries "${FILES}")
set(arrays "")
set(table "")
set(index 0)
foreach(entry IN LISTS entries)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char File${index}[] = {${bytes}0};\n")
  string(APPEND table "    {\"${name}\", {reinterpret_cast<const char*>(File${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUT}.new"
  "// Written by EmbedFiles.cmake from the files it names: do not edit.\n"
  "#include \"StaticFiles.h\"\n\n"
  "namespace zendrik::scores {\n\nnamespace {\n\n${arrays}\n}  // namespace\n\n"
  "const std::vector<TEmbeddedFile> EmbeddedFiles = {\n${table}};\n\n"
  "}  // namespace zendrik::scores\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
