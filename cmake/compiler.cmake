set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

find_program(CCACHE ccache)
if(CCACHE AND KESTRO_COVERAGE)
  # A note file names the folder it was compiled in, so a checkout must not take another's from the cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
elseif(CCACHE)
  # Relative paths in the hash let several checkouts share one cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()

add_compile_options(-Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # -Wrestrict misfires inside GCC 12's std::string; -Wpsabi is about an ARM calling convention older than GCC 7.
  add_compile_options(-Wno-restrict -Wno-psabi)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Clang 19 flags GCC 12's own std::stable_sort, which calls a function that C++17 deprecated.
  add_compile_options(-Wno-deprecated-declarations)
endif()
# A designated initialiser names the fields that matter; the rest keep their defaults.
add_compile_options(-Wno-missing-field-initializers)

if(KESTRO_SANITIZERS)
  add_compile_options(-fsanitize=${KESTRO_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KESTRO_SANITIZERS})
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's flow warnings are unreliable on instrumented code; the release build keeps them.
    add_compile_options(-Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endif()

if(KESTRO_COVERAGE)
  # Atomic counters, since the IO thread and the tasks run the same code.
  add_compile_options(--coverage -fprofile-update=atomic)
  add_link_options(--coverage)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # As for the sanitizers: the counters mislead GCC's flow warnings, which the release build keeps.
    add_compile_options(-Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endif()

find_package(Threads REQUIRED)
