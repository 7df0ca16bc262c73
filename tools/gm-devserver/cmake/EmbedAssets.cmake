# Writes OUTPUT, a C++ source that holds the files of INPUTS (separated by |) as byte arrays
# and defines gmdev::detail::DashboardAsset(name), the content of the file called name.
#
#   cmake -DOUTPUT=<file.cpp> -DINPUTS=<a|b|...> -P EmbedAssets.cmake
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(arrays "")
set(entries "")
set(index 0)
foreach(input IN LISTS INPUTS)
  get_filename_component(name "${input}" NAME)
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f])" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "// ${name}\nconstexpr unsigned char Asset${index}[] = {\n${bytes}0x00};\n\n")
  string(APPEND entries "        {\"${name}\", Asset${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
set(content "// Generated from the dashboard folder by EmbedAssets.cmake; do not edit.
#include \"gmdev/detail/DashboardAssets.h\"

#include <cstddef>

namespace gmdev::detail {
namespace {

${arrays}struct Entry {
    std::string_view name;
    const unsigned char* bytes;
    std::size_t size;
};

} // namespace

std::string_view DashboardAsset(std::string_view name) {
    static constexpr Entry Entries[] = {
${entries}    };
    for (const Entry& entry : Entries) {
        if (entry.name == name) {
            return {reinterpret_cast<const char*>(entry.bytes), entry.size};
        }
    }
    return {};
}

} // namespace gmdev::detail
")
# Rewrite only on change, so an unchanged asset set does not rebuild the library.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
