# SPDX-License-Identifier: MIT
# One library per folder of the source tree, linked downwards only. A
# library's sources reach, of the tree, only the headers of their own folder
# and of the libraries they link: each library publishes its folder through
# an include tree of its own in the build folder, and the source root is no
# include path.

# The warnings every target of the tree is built with.
add_library(reel_warnings INTERFACE)
target_compile_options(reel_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
  -Wno-sign-conversion -Wno-missing-field-initializers)

# Publishes `paths` (folders or single headers, relative to the source root)
# as the headers of `target`, in a tree of links made afresh (removing the
# links does not touch what they point to).
function(reel_headers target)
  set(tree ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${tree})
  foreach(path IN LISTS ARGN)
    cmake_path(GET path PARENT_PATH parent)
    file(MAKE_DIRECTORY ${tree}/${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${tree}/${path} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${tree})
  else()
    target_include_directories(${target} PUBLIC ${tree})
  endif()
endfunction()

# reel_library(name folder [RECURSE] [UTILITY] [LINKS libraries...]): the
# sources of `folder` (with RECURSE, of its subfolders too) as library
# `name`, publishing the folder. UTILITY marks the utilities' own code, which
# the fuzz targets steer by.
function(reel_library name folder)
  cmake_parse_arguments(ARG "RECURSE;UTILITY" "" "LINKS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  reel_headers(${name} ${folder})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE reel_warnings)
  if(ARG_UTILITY AND REEL_BUILD_FUZZ)
    # Coverage steers the fuzzer through the utilities' own code only; the
    # simulated PC and disk under it are checked by the sanitizers but would
    # spend most of each run on feedback about the test machine itself.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link
      -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage_ignore.txt)
  endif()
endfunction()
