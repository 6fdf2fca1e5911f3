# Run by `cmake --install` (see SuiteInstall.cmake): writes the scheduler's XDG autostart entry,
# <prefix>/share/signage-suite/autostart/quillot.desktop, which starts the installed Quillot in the named
# scheduler folder (making the folder and its log folder first) when a display user's desktop session
# starts. The folder is $SUITE_SCHEDULER_FOLDER at install time, else the configured
# SUITE_SCHEDULER_FOLDER; the shell reads it inside double quotes, so "$HOME" stands for the user's home.
set(folder "${SUITE_SCHEDULER_FOLDER_DEFAULT}")
if(DEFINED ENV{SUITE_SCHEDULER_FOLDER})
  set(folder "$ENV{SUITE_SCHEDULER_FOLDER}")
endif()
set(program "${CMAKE_INSTALL_PREFIX}/bin/Quillot")
foreach(text IN ITEMS "${folder}" "${program}")
  if(text STREQUAL "" OR text MATCHES "[\"`\\\\\n]")
    message(FATAL_ERROR "the scheduler's autostart entry cannot name \"${text}\": no quotes, backquotes, backslashes or line breaks")
  endif()
endforeach()

# The command the session runs, as the shell reads it.
set(script "mkdir -p \"${folder}/log\" && cd \"${folder}\" && exec \"${program}\"")
# Quoted as one argument of the entry's Exec key: a backslash before each of \ " ` $ inside the quotes,
# then the general escape of a backslash (\\), and %% for a literal percent sign.
set(quoted "${script}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")

set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/signage-suite/autostart/quillot.desktop")
file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Name=Quillot
Comment=Plays the schedule handed over to this display
Exec=/bin/sh -c \"${quoted}\"
Terminal=false
NoDisplay=true
X-GNOME-Autostart-enabled=true
")
message(STATUS "Autostart entry: ${entry} (scheduler folder ${folder})")
