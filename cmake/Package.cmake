# The Debian package of what cmake --install puts in place (cpack -G DEB, as scripts/package runs
# it, with the prefix /usr). Its dependencies are read off the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME wavedesk)
set(CPACK_PACKAGE_VENDOR "The Quellwave developers")
set(CPACK_PACKAGE_CONTACT "Quellwave developers <quellwave@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WAV recordings shown, played, printed and split into signal and noise")
set(CPACK_PACKAGE_HOMEPAGE_URL ${WAVEDESK_HOMEPAGE})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libsndfile is opened when a file needs it (engine/LazySndfile.cpp), out of dpkg-shlibdeps' sight.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libsndfile1)
# The private library is the package's own: dpkg-shlibdeps looks for it there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_FULL_LIBDIR}/wavedesk)
# Below the summary line; CPack indents it and marks the empty line as Debian's paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quellwave opens uncompressed WAV recordings and shows each one as a waveform
in its own window: scroll, zoom and select, play the recording or the
selection, print the waveform or preview the page.

It splits a recording, or its selection, into a coherent file that keeps the
structured part of the signal and a noise file that receives the rest, which
add up to the input sample for sample. wavedesk-denoise runs the same split
from the command line, on one file or on many.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
