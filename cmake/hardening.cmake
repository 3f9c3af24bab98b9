# SPDX-License-Identifier: MIT
# Hardening of everything built, as Debian builds its packages: stack
# protector, checked string and memory functions, read-only relocations
# bound at start-up, position-independent code. The sanitizer and fuzz
# builds bring their own checks and go without, and so does the web
# edition: WebAssembly keeps return addresses out of the program's memory,
# and emscripten has neither a stack protector nor ELF relocations.

# A program linked statically as a static PIE starts as fast as a static
# program and still loads at a random address. The flag goes last on the
# link line, after the -pie of a position-independent build, which would
# undo it.
function(reel_link_static target)
  target_link_libraries(${target} PRIVATE -static-pie)
endfunction()

if(REEL_SANITIZE OR REEL_BUILD_FUZZ OR EMSCRIPTEN)
  return()
endif()
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong
  # The checked functions need the optimiser; a Debug build goes without.
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
