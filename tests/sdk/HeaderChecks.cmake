# The host interface's headers stand alone: each header of platform/sdk is compiled on its own as C99
# and as C++17, then all of them in one unit (C99 refuses a handle typedef made twice); each C++
# wrapper of platform/sdk/cpp on its own as C++17. A unit includes its header twice, so a missing
# include guard shows too. Part of the normal build: a header that needs another one included first
# fails it.
file(GLOB SDK_C_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/sdk/*.h)
file(GLOB SDK_CXX_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/sdk/cpp/*.hpp)

set(SDK_HEADER_UNITS_DIR ${CMAKE_CURRENT_BINARY_DIR}/sdk-headers)
set(SDK_HEADER_UNITS)
set(SDK_EVERY_C_HEADER "")
set(SDK_EVERY_CXX_HEADER "")

foreach(header ${SDK_C_HEADERS})
  get_filename_component(name ${header} NAME)
  set(twice "#include \"${name}\"\n#include \"${name}\"\n")
  file(CONFIGURE OUTPUT ${SDK_HEADER_UNITS_DIR}/${name}.c CONTENT "${twice}" @ONLY)
  file(CONFIGURE OUTPUT ${SDK_HEADER_UNITS_DIR}/${name}.cpp CONTENT "${twice}" @ONLY)
  list(APPEND SDK_HEADER_UNITS ${SDK_HEADER_UNITS_DIR}/${name}.c ${SDK_HEADER_UNITS_DIR}/${name}.cpp)
  string(APPEND SDK_EVERY_C_HEADER "#include \"${name}\"\n")
endforeach()

foreach(header ${SDK_CXX_HEADERS})
  get_filename_component(name ${header} NAME)
  file(CONFIGURE OUTPUT ${SDK_HEADER_UNITS_DIR}/${name}.cpp
       CONTENT "#include \"${name}\"\n#include \"${name}\"\n" @ONLY)
  list(APPEND SDK_HEADER_UNITS ${SDK_HEADER_UNITS_DIR}/${name}.cpp)
  string(APPEND SDK_EVERY_CXX_HEADER "#include \"${name}\"\n")
endforeach()

file(CONFIGURE OUTPUT ${SDK_HEADER_UNITS_DIR}/every_header.c CONTENT "${SDK_EVERY_C_HEADER}" @ONLY)
file(CONFIGURE OUTPUT ${SDK_HEADER_UNITS_DIR}/every_header.cpp
     CONTENT "${SDK_EVERY_C_HEADER}${SDK_EVERY_CXX_HEADER}" @ONLY)
list(APPEND SDK_HEADER_UNITS ${SDK_HEADER_UNITS_DIR}/every_header.c ${SDK_HEADER_UNITS_DIR}/every_header.cpp)

add_library(sdk_header_checks OBJECT ${SDK_HEADER_UNITS})
target_link_libraries(sdk_header_checks PRIVATE typecove_sdk)
target_include_directories(sdk_header_checks PRIVATE ${CMAKE_SOURCE_DIR}/platform/sdk/cpp)
set_target_properties(sdk_header_checks PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
# Strict: a warning in a header here is a fault of the header.
target_compile_options(sdk_header_checks PRIVATE -Wpedantic -Werror)
