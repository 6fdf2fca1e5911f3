# The installed layout (cmake --install build --prefix <prefix>):
#   <prefix>/bin/                           the programs, the suite's shared libraries, the plug-ins with
#                                           their registry components.reg, the Flash player's files ruffle/
#   <prefix>/share/signage-suite/database/  the shipped databases, copied into a new base folder
#   <prefix>/share/signage-suite/autostart/quillot.desktop
#                                           the display computer's autostart of the scheduler (an XDG
#                                           autostart entry, switched on per display user, see README)
#   <prefix>/bin/quillot-autostart          the start script the autostart entry runs
# Everything a program loads lies beside it, as in build/bin, so the programs find each other, the
# plug-ins and the runtime files from where they are installed.
set(SUITE_INSTALL_DATABASES share/signage-suite)

# The scheduler folder the autostart entry names: "$HOME" stands for the display user's home. The
# variable SUITE_SCHEDULER_FOLDER at install time names another. A folder (or a prefix) the entry cannot
# carry stops the install before anything is installed.
set(SUITE_SCHEDULER_FOLDER "$HOME/Quillot Single Version" CACHE STRING
  "The scheduler folder the installed autostart entry starts Quillot in")
install(CODE "set(SUITE_SCHEDULER_FOLDER_DEFAULT [==[${SUITE_SCHEDULER_FOLDER}]==])
set(SUITE_AUTOSTART_STEP check)")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/AutostartEntry.cmake)

foreach(target IN ITEMS Brivane Quillot Sorvik suite-regsvr suite_com suite_media pelodex)
  if(TARGET ${target})
    install(TARGETS ${target} RUNTIME DESTINATION bin LIBRARY DESTINATION bin)
  endif()
endforeach()

set(suite_installed_plugins)
foreach(plugin IN ITEMS glenvar lettrane rollquist tsavrin movandel)
  if(TARGET ${plugin})
    install(TARGETS ${plugin} LIBRARY DESTINATION bin)
    list(APPEND suite_installed_plugins $<TARGET_FILE_NAME:${plugin}>)
  endif()
endforeach()

if(TARGET suite_ruffle)
  install(DIRECTORY ${SUITE_BIN_DIR}/ruffle DESTINATION bin)
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/shipped/database DESTINATION ${SUITE_INSTALL_DATABASES})

# The registry is written anew beside the installed plug-ins (never copied from the build, which tests
# also register into): each plug-in is recorded by its file name, so the prefix can move.
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(REMOVE \"\${bin}/components.reg\" \"\${bin}/components.reg.lock\")
  set(plugins)
  foreach(p IN ITEMS ${suite_installed_plugins})
    list(APPEND plugins \"\${bin}/\${p}\")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SUITE_COMPONENT_REGISTRY
                          \"\${bin}/suite-regsvr\" -s --registry \"\${bin}/components.reg\" \${plugins}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"the plug-ins could not be registered in \${bin}/components.reg\")
  endif()
  file(REMOVE \"\${bin}/components.reg.lock\")
  message(STATUS \"Registered: \${plugins}\")
")

# The start script and the autostart entry, once everything else is in place.
install(CODE "set(SUITE_AUTOSTART_STEP write)")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/AutostartEntry.cmake)
