# One library target per source folder: every .cpp of the folder (not of its subfolders).
# Layers link downwards only; DEPS names what the folder may see.

function(blastgrid_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(BLASTGRID_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Sources of one folder share a compilation unit unless the folder asks for NO_UNITY (files
# whose file-local names collide).
function(blastgrid_unity target no_unity)
  if(BLASTGRID_UNITY AND NOT no_unity)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  endif()
endfunction()

# Test programs, benchmarks and generated code carry line tables only, even where the rest of an
# optimised build asks for full debug information: a failing test, a sanitizer report or a
# profile still names file and line, and full variable information was 40 % of their compile
# time. A Debug build keeps full debug information everywhere.
function(blastgrid_line_tables target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# ccache serves the users of a precompiled header only when told to take the header's
# definitions and time macros as they are; without this it compiles every test afresh.
function(blastgrid_ccache_pch target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()

# A target whose sources include nlohmann/json.hpp (directly or through a header) says JSON
# and reuses the variant of the precompiled headers that holds it (cmake/pch.cmake).
function(blastgrid_reuse_pch target variants json)
  if(json)
    target_precompile_headers(${target} REUSE_FROM ${variants}_json)
  else()
    target_precompile_headers(${target} REUSE_FROM ${variants})
  endif()
  blastgrid_ccache_pch(${target})
endfunction()

# Libraries and programs share the precompiled headers of cmake/pch.cmake.
function(blastgrid_shared_pch target json)
  target_link_libraries(${target} PRIVATE blastgrid_pch_usage)
  blastgrid_reuse_pch(${target} blastgrid_pch "${json}")
endfunction()

# blastgrid_library(NAME [NO_UNITY] [JSON] [DEPS dep...] [SOURCES extra...])
function(blastgrid_library name)
  cmake_parse_arguments(ARG "NO_UNITY;JSON" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND sources ${ARG_SOURCES})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    blastgrid_warnings(${name})
    blastgrid_unity(${name} "${ARG_NO_UNITY}")
    blastgrid_shared_pch(${name} "${ARG_JSON}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# blastgrid_executable(NAME OUTPUT_NAME out [JSON] [DEPS dep...])
function(blastgrid_executable name)
  cmake_parse_arguments(ARG "JSON" "OUTPUT_NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  blastgrid_warnings(${name})
  blastgrid_unity(${name} FALSE)
  blastgrid_shared_pch(${name} "${ARG_JSON}")
endfunction()

# One GoogleTest program per tests/ folder, named after the folder it mirrors, or, with RECURSE,
# one for the folder and all below it (a layer of small folders, so that they share compilation
# units instead of each parsing the same headers and linking a program of its own). JSON as for
# blastgrid_library: the test's precompiled header with nlohmann/json.hpp.
# blastgrid_test(NAME [NO_UNITY] [JSON] [RECURSE] [DEPS dep...])
function(blastgrid_test name)
  cmake_parse_arguments(ARG "NO_UNITY;JSON;RECURSE" "" "DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main blastgrid_pch_usage)
  target_compile_definitions(${name} PRIVATE BLASTGRID_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Tests are built for debugging: the libraries they check keep the build type's optimisation.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  blastgrid_line_tables(${name})
  blastgrid_warnings(${name})
  blastgrid_unity(${name} "${ARG_NO_UNITY}")
  blastgrid_reuse_pch(${name} test_pch "${ARG_JSON}")
  # A test that hangs (a peer that never answers) fails in two minutes, not at ctest's default.
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
  set_property(GLOBAL APPEND PROPERTY BLASTGRID_TEST_PROGRAMS ${name})
endfunction()

# blastgrid_benchmark(NAME [DEPS dep...])
function(blastgrid_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  blastgrid_line_tables(${name})
  blastgrid_warnings(${name})
  blastgrid_unity(${name} FALSE)
endfunction()

# blastgrid_fuzzer(NAME SOURCE file [DEPS dep...]); its seeds live in fuzz/corpus/NAME/.
function(blastgrid_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  blastgrid_warnings(${name})
  # The fuzz build makes only the fuzzers and what they link, not the whole tree.
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})
endfunction()

# blastgrid_embed_text(VAR FUNCTION name INPUT file): generates a source defining
# `std::string_view name()` with the file's bytes and appends its path to VAR.
function(blastgrid_embed_text var)
  cmake_parse_arguments(ARG "" "FUNCTION;INPUT" "" ${ARGN})
  get_filename_component(input_name ${ARG_INPUT} NAME)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${ARG_FUNCTION}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${ARG_INPUT} -DINPUT_NAME=${input_name}
            -DOUTPUT=${output} -DFUNCTION=${ARG_FUNCTION} -P ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
    DEPENDS ${ARG_INPUT} ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
    COMMENT "Embedding ${input_name}"
    VERBATIM)
  set(${var} ${${var}} ${output} PARENT_SCOPE)
endfunction()
