# Run by `cmake --install` (see SuiteInstall.cmake) twice: first (SUITE_AUTOSTART_STEP "check") before
# anything is installed, to stop an install whose scheduler folder or prefix the start script or the
# entry cannot carry; last ("write") to write them:
#   <prefix>/bin/quillot-autostart [FOLDER]   makes the scheduler folder and its log folder, goes there
#                                             and runs the installed Quillot; without FOLDER, the folder
#                                             named at install time
#   <prefix>/share/signage-suite/autostart/quillot.desktop
#                                             the XDG autostart entry, whose Exec line is the script's
#                                             path alone (no escapes): every desktop's launcher runs it
#                                             as written
# The folder is $SUITE_SCHEDULER_FOLDER at install time, else the configured SUITE_SCHEDULER_FOLDER; the
# script reads it inside double quotes, so "$HOME" stands for the display user's home.
set(folder "${SUITE_SCHEDULER_FOLDER_DEFAULT}")
if(DEFINED ENV{SUITE_SCHEDULER_FOLDER})
  set(folder "$ENV{SUITE_SCHEDULER_FOLDER}")
endif()
set(program "${CMAKE_INSTALL_PREFIX}/bin/Quillot")
set(script "${CMAKE_INSTALL_PREFIX}/bin/quillot-autostart")

# Inside the script's double quotes: no quote, backquote, backslash or line break.
if(folder STREQUAL "" OR folder MATCHES "[\"`\\\\\n\r]")
  message(FATAL_ERROR "SUITE_SCHEDULER_FOLDER \"${folder}\" cannot be the scheduler's autostart folder: "
                      "it must not be empty or hold quotes, backquotes, backslashes or line breaks. Nothing was installed.")
endif()
# The script's path is the entry's whole Exec line, in double quotes when it holds a character the
# Desktop Entry rules reserve (a blank, say): then it needs no escaping, for a desktop's launcher nor for
# a shell, as long as it holds no quote, backquote, dollar sign, backslash, percent sign or line break.
if(script MATCHES "[\"`$\\\\%\n\r]")
  message(FATAL_ERROR "the install prefix \"${CMAKE_INSTALL_PREFIX}\" cannot be named by the scheduler's autostart entry: "
                      "it must not hold quotes, backquotes, dollar signs, backslashes, percent signs or line breaks. Nothing was installed.")
endif()
set(exec "${script}")
if(script MATCHES "[ \t'<>~|&;*?#()]")
  set(exec "\"${script}\"")
endif()

if(SUITE_AUTOSTART_STEP STREQUAL "write")
  set(script_file "$ENV{DESTDIR}${script}")
  file(WRITE "${script_file}" "#!/bin/sh
# Starts Quillot in the display's scheduler folder (made with its log folder when missing): the folder
# given, else the one named when the suite was installed.
if [ \$# -gt 0 ]; then
  folder=\$1
else
  folder=\"${folder}\"
fi
mkdir -p \"\$folder/log\" || exit 1
cd \"\$folder\" || exit 1
exec \"${program}\"
")
  file(CHMOD "${script_file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                         WORLD_READ WORLD_EXECUTE)

  set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/signage-suite/autostart/quillot.desktop")
  file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Name=Quillot
Comment=Plays the schedule handed over to this display
Exec=${exec}
Terminal=false
NoDisplay=true
X-GNOME-Autostart-enabled=true
")
  message(STATUS "Autostart entry: ${entry} (runs ${script} in the scheduler folder ${folder})")
endif()
