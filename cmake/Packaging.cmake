# What `cmake --install` puts beside the programs (manual pages, the
# package's copyright and changelog) and the Debian package that `make
# package` builds from the same install rules with CPack:
#   cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DQFE_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
#   cmake --build build-package && (cd build-package && cpack -G DEB)
include(GNUInstallDirs)

set(QFE_PACKAGE_NAME quillmarch-font-editor)
set(QFE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(QFE_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)

# Manual pages and the changelog are installed gzipped, without a name or
# time stamp in the gzip header, so that two builds give the same bytes.
find_program(QFE_GZIP gzip REQUIRED)
set(QFE_GZIPPED)
foreach(name quillmarch-font-editor.1 quillfont.1 changelog)
  add_custom_command(OUTPUT ${QFE_PACKAGING_OUT}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${QFE_PACKAGING_DIR}/${name} ${QFE_PACKAGING_OUT}/${name}
    COMMAND ${QFE_GZIP} -9 -n -f ${QFE_PACKAGING_OUT}/${name}
    DEPENDS ${QFE_PACKAGING_DIR}/${name}
    VERBATIM)
  list(APPEND QFE_GZIPPED ${QFE_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(qfe_packaging_docs ALL DEPENDS ${QFE_GZIPPED})

install(FILES ${QFE_PACKAGING_OUT}/quillmarch-font-editor.1.gz ${QFE_PACKAGING_OUT}/quillfont.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QFE_PACKAGING_DIR}/copyright ${QFE_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${QFE_PACKAGE_NAME})

# The Debian package: one package with both programs. Its run-time
# dependencies are the libraries the programs link, found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QFE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillmarch Font Editor developers <developers@quillmarch.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the pixel fonts of a Quillmarch ROM image")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # <name>_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# TIFF pictures are read through a Qt plugin that no program links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-image-formats-plugins)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description; CPack puts the summary above it, indents each
# line and turns the empty line into the paragraph break.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A desktop editor for the two pixel fonts, Main (392 x 7 pixels) and\n"
  "Yellow (368 x 7), inside a cartridge ROM image of the game Quillmarch,\n"
  "for translators and modders: open a ROM, paint pixels in a magnified edit\n"
  "box and save a new ROM image. Both fonts can be exported to one picture,\n"
  "edited in any paint program, and imported back.\n"
  "\n"
  "The package also holds quillfont, which gets the fonts in and out of a\n"
  "ROM image from scripts, with no display needed.")
include(CPack)
