# ccache, where it is installed, for every compile of these sources with GCC
# or Clang: the test command builds the same sources into several folders,
# and each fresh checkout builds everything again. A compile in another
# checkout hits too: ccache hashes the paths under the checkout relative to
# it (CCACHE_BASEDIR), and the debug information names them relative to it
# (-fdebug-prefix-map), so the working folder need not be hashed. A launcher
# given on the command line wins. Other CMake projects built inside the
# checkout take it too, with -DCMAKE_PROJECT_INCLUDE=<this file>: GLEW's
# and freeglut's builds for the downloads, and the benchmark's baseline.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT MSVC AND NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER)
  get_filename_component(CHECKOUT_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(CMAKE_C_COMPILER_LAUNCHER /usr/bin/env CCACHE_BASEDIR=${CHECKOUT_DIR} ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
  add_compile_options(-fdebug-prefix-map=${CHECKOUT_DIR}=.)
endif()
