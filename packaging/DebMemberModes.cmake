# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS): each
# member of a .deb's ar archive gets the mode 0644 that dpkg-deb gives it,
# whatever the umask cpack ran under, which its own ar writer takes. The
# members' bytes are untouched.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/deb-member-modes.sh" "${package}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
