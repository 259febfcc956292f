# One interface target carries the language level, warnings and Qt defines for every
# target of the project.
add_library(vexa_options INTERFACE)
target_compile_features(vexa_options INTERFACE cxx_std_20)
target_compile_options(vexa_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(VEXA_WARNINGS_AS_ERRORS)
  target_compile_options(vexa_options INTERFACE -Werror)
endif()
target_compile_definitions(vexa_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CONTEXTLESS_CONNECT
  QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)

# Sanitizer build: cmake -DCMAKE_BUILD_TYPE=Sanitize. Undefined behaviour stops the program,
# so that a test that meets it fails; gcc checks conversions of out-of-range floating-point
# numbers only when asked by name.
set(CMAKE_CXX_FLAGS_SANITIZE
    "-O1 -g -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer"
    CACHE STRING "Flags for the sanitizer build" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined" CACHE STRING "" FORCE)
