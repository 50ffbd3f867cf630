# Run by cpack between the installation into its staging directory and the packaging: what a
# Debian package has that a plain installation has not. The manual pages are compressed, and
# the Debian changelog is written, compressed as well. gzip -n keeps names and times out of the
# files, and the changelog's date is SOURCE_DATE_EPOCH when it is set, so the same sources give
# the same package.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}/share/man")
  message(FATAL_ERROR "no installation in ${root}")
endif()

function(compress file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

file(GLOB pages "${root}/share/man/man*/*.[0-9]")
foreach(page ${pages})
  compress("${page}")
endforeach()

string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog "${root}/share/doc/${CPACK_PACKAGE_NAME}/changelog")
file(WRITE "${changelog}"
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  * Version ${CPACK_PACKAGE_VERSION}.\n"
  "\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
compress("${changelog}")
