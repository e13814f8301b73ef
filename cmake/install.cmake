# Install rules of the Linux build and its Debian package:
#   cmake --install build --prefix P      (P/bin/vistrama, P/share/...)
#   cpack --config build/CPackConfig.cmake -B build/package
if(NOT VISTRAMA_QT)
  return()
endif()

include(GNUInstallDirs)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(packaged ${CMAKE_BINARY_DIR}/packaging)
set(doc_folder ${CMAKE_INSTALL_DATADIR}/doc/vistrama)

# The manual pages, from their scdoc sources, compressed as Debian keeps them.
find_program(VISTRAMA_SCDOC scdoc REQUIRED)
set(manual_pages)
foreach(page vistrama.1 vistrama-index.1)
  add_custom_command(OUTPUT ${packaged}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaged}
    COMMAND sh -c "\"$0\" < \"$1\" | gzip -9n > \"$2\"" ${VISTRAMA_SCDOC}
            ${packaging}/${page}.scd ${packaged}/${page}.gz
    DEPENDS ${packaging}/${page}.scd
    COMMENT "Writing the manual page ${page}"
    VERBATIM)
  list(APPEND manual_pages ${packaged}/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${packaged}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${packaged}
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${packaging}/changelog ${packaged}/changelog.gz
  DEPENDS ${packaging}/changelog
  VERBATIM)
add_custom_target(vistrama_manual ALL DEPENDS ${manual_pages} ${packaged}/changelog.gz)
configure_file(${packaging}/io.github.vistrama.vistrama.metainfo.xml
               ${packaged}/io.github.vistrama.vistrama.metainfo.xml @ONLY)

install(TARGETS vistrama vistrama-index RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/vistrama.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/vistrama.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${packaged}/io.github.vistrama.vistrama.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/copyright ${packaged}/changelog.gz DESTINATION ${doc_folder})

# The sample show: its pictures, and an index file that names the folder they are
# installed in, written at install time because only then is the prefix known.
install(DIRECTORY ${CMAKE_BINARY_DIR}/samples DESTINATION ${CMAKE_INSTALL_DATADIR}/vistrama)
install(CODE "
  set(sample_folder \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/vistrama\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${sample_folder}/Index.vtm\")
  execute_process(COMMAND \"$<TARGET_FILE:make_sample_show>\" --index
                          \"\$ENV{DESTDIR}\${sample_folder}/Index.vtm\" \"\${sample_folder}/samples\"
                  COMMAND_ERROR_IS_FATAL ANY)")

# The Debian package. Its dependencies are what dpkg-shlibdeps finds the executables
# linked against, plus what Qt loads at run time without linking: the platform plugins
# and the image format plugins that read WebP and TIFF pictures.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistrama)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vistrama developers <vistrama@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen picture slide show from an index file")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vistrama shows the pictures that an index file (.vtm) lists,
full-screen on black, one at a time, fitted and centred, with each caption
as a tooltip. It steps with the arrow keys and the mouse, runs by itself on
a timer, and opens index files from the desktop. vistrama-index writes an
index file for folders of pictures.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plugins are loaded, not linked, so dpkg-shlibdeps cannot find them; the
# Wayland one is recommended, for a Wayland session without XWayland. The prompts, the
# summary and the captions are Traditional Chinese, which need a font that holds them.
# libqt6svg6, which draws SVG pictures, is linked and found by dpkg-shlibdeps too; it is
# named here so that the package states every library a format needs, as are libdeflate0,
# which inflates a PNG's picture data, liblcms2-2, which converts pictures' colours to the
# screen's, and libde265-0 and libdav1d6, which decode HEIC and AVIF on two threads for
# libheif. Qt's extra image
# readers only add formats beyond the ones the program decodes itself (TGA, ICNS, JPEG
# 2000 and the like), so a show runs without them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, libdeflate0, liblcms2-2, libde265-0, libdav1d6, fonts-noto-cjk | fonts-arphic-uming | fonts-arphic-ukai | fonts-wqy-zenhei | fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The sample show's index names the folder of its pictures as the installed system sees
# it, so the package is staged with DESTDIR under its real prefix.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
include(CPack)
