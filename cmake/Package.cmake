# What `cpack -G DEB` (scripts/package.sh) puts into korvan_<version>_amd64.deb, laid out for
# prefix /usr: the programs, the files a program folder starts with under share/korvan (copied
# into each user's folder at first start), the menu entry, the icon, the metainfo and the docs.
include(GNUInstallDirs)

set(KORVAN_LINUX ${CMAKE_CURRENT_SOURCE_DIR}/resources/linux)
set(KORVAN_GEN ${CMAKE_CURRENT_BINARY_DIR}/package)
# The AppStream id: reverse domain of the maintainer address (a placeholder domain until the
# company names its own).
set(KORVAN_APPSTREAM_ID invalid.korvan.korvan)

# korvan-reader sits beside korvan, which looks for it there.
install(TARGETS korvan korvan-admin korvan-reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The shipped program-folder files, in the program folder's own layout.
install(FILES resources/text/readme.txt resources/text/whatisnew.txt resources/text/help.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/korvan)
file(GLOB KORVAN_SHIPPED_REPORTS CONFIGURE_DEPENDS resources/reports/*.html)
install(FILES ${KORVAN_SHIPPED_REPORTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/korvan/Qr)
file(GLOB KORVAN_SHIPPED_WORKBOOKS CONFIGURE_DEPENDS resources/samples/*.xls)
if(KORVAN_SHIPPED_WORKBOOKS)
  install(FILES ${KORVAN_SHIPPED_WORKBOOKS} DESTINATION ${CMAKE_INSTALL_DATADIR}/korvan)
endif()

install(FILES ${KORVAN_LINUX}/korvan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${KORVAN_LINUX}/${KORVAN_APPSTREAM_ID}.metainfo.xml ${KORVAN_GEN}/${KORVAN_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${KORVAN_GEN}/${KORVAN_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES resources/icons/korvan.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES resources/icons/png/korvan-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME korvan.png)
endforeach()

# Debian wants the changelog and the manual pages compressed with gzip -9n.
find_program(KORVAN_GZIP gzip REQUIRED)
foreach(doc changelog korvan.1 korvan-admin.1)
  configure_file(${KORVAN_LINUX}/${doc} ${KORVAN_GEN}/${doc} @ONLY)
  execute_process(COMMAND ${KORVAN_GZIP} -9nf ${KORVAN_GEN}/${doc})
endforeach()
install(FILES ${KORVAN_GEN}/changelog.gz ${KORVAN_LINUX}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvan)
install(FILES ${KORVAN_GEN}/korvan.1.gz ${KORVAN_GEN}/korvan-admin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "contract-management program for offices (Chinese)")
# CPack puts the summary above this text as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Korvan keeps a company's contracts with their receipts and payments, execution\n\
records, reminders, changes, scanned pages and attachments, and its clients, in\n\
one encrypted database file. Its windows and reports are in Chinese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Korvan developers <korvan@korvan.invalid>")
# The libraries come from the linked programs (dpkg-shlibdeps); what is loaded at run time
# rather than linked is named here: the Qt platform plugins, the toolbar icon theme and the
# OCR language data.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, tango-icon-theme, tesseract-ocr-chi-sim, tesseract-ocr-eng")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
