# The installed programs: both in bin/, the denoising library as a private library (with its
# x86-64-v3 build where glibc-hwcaps looks for it) in LIBDIR/wavedesk, found through a run path
# relative to the programs. Any prefix works, and the build folder may go once installed.
set(WAVEDESK_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/wavedesk)
file(RELATIVE_PATH libdir_from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/wavedesk)

set(programs wavedesk-denoise)
if(TARGET wavedesk)
  list(APPEND programs wavedesk)
endif()
set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${libdir_from_bindir}")
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# No link name: nothing builds against the library outside this project.
install(TARGETS qwcore LIBRARY DESTINATION ${WAVEDESK_INSTALL_LIBDIR} NAMELINK_SKIP)
if(TARGET qwcore_v3)
  install(TARGETS qwcore_v3 LIBRARY DESTINATION ${WAVEDESK_INSTALL_LIBDIR}/glibc-hwcaps/x86-64-v3 NAMELINK_SKIP)
endif()
