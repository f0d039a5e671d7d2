# Run at install time (see CMakeLists.txt): writes the menu entry with the installed
# binary's full path and installs it, so it is listed in the install manifest.
if(IS_ABSOLUTE "${QARVO_BINDIR}")
  set(exec "${QARVO_BINDIR}/qarvo")
else()
  set(exec "${CMAKE_INSTALL_PREFIX}/${QARVO_BINDIR}/qarvo")
endif()
if(exec MATCHES "[\"`$%\\\\\n\t]")
  # Characters the entry's Exec key would need escaped twice over: rely on PATH instead.
  message(STATUS "Menu entry: ${exec} has characters an Exec line cannot carry plainly; it runs `qarvo` from PATH")
  set(exec qarvo)
elseif(exec MATCHES " ")
  set(exec "\"${exec}\"")
endif()
set(QARVO_EXEC "${exec}")
configure_file("${QARVO_ENTRY_TEMPLATE}" "${QARVO_ENTRY_OUT}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QARVO_DATADIR}/applications" TYPE FILE
  FILES "${QARVO_ENTRY_OUT}")
