# The layering check itself, on graphs and trees made here: it must find a cycle and a climb where
# there is one, and nothing where there is none. Run with cmake -DROOT=<scratch folder> -P.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Layering.cmake)

function(expect what got wanted)
  if(NOT "${got}" STREQUAL "${wanted}")
    message(FATAL_ERROR "${what}: got '${got}', wanted '${wanted}'")
  endif()
endfunction()

# A chain down to the ground: no cycle.
set(edges_view denoise wave)
set(edges_denoise wave)
set(edges_wave platform)
set(edges_platform)
wavedesk_link_cycle(cycle view denoise wave platform)
expect("a chain" "${cycle}" "")

# The view and the dialog linking each other, and the shell above them.
set(edges_denoise wave view)
set(edges_shell view)
wavedesk_link_cycle(cycle shell view denoise wave platform)
expect("a cycle" "${cycle}" "view;denoise")

# A platform file that includes its neighbour, one of platform/, and one from above.
set(PROJECT_SOURCE_DIR ${ROOT})
file(REMOVE_RECURSE ${ROOT}/platform)
file(WRITE ${ROOT}/platform/base/File.h "#pragma once\n")
file(WRITE ${ROOT}/platform/base/File.cpp "#include \"File.h\"\n#include \"platform/base/File.h\"\n#include <vector>\n")
wavedesk_platform_climbs(climbs)
expect("no climb" "${climbs}" "")
file(WRITE ${ROOT}/platform/media/Player.cpp "#include \"wave/WaveData.h\"\n")
wavedesk_platform_climbs(climbs)
expect("a climb" "${climbs}" "platform/media/Player.cpp includes wave/WaveData.h")
