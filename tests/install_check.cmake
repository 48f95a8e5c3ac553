# Installs the build into a fresh prefix and checks what a desktop finds
# there: exactly the expected files, icons of the sizes their folders name,
# and names that agree between the menu entry, the metadata, the icons, the
# program, and a package changelog of the project's version; and a menu
# entry that opens no terminal.
# cmake -DBUILD_DIR= -DPREFIX= -DSOURCE_DIR= -DAPP_ID= -DVERSION= -DBINDIR= -DDATADIR= -DMANDIR= -P install_check.cmake

set(problems)
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

file(REMOVE_RECURSE "${PREFIX}")
set(ENV{DESTDIR} "")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(sizes 16 22 24 32 48 64 128 256)
set(expected "${BINDIR}/gravity" "${DATADIR}/applications/${APP_ID}.desktop"
             "${DATADIR}/metainfo/${APP_ID}.metainfo.xml" "${MANDIR}/man1/gravity.1")
foreach(size IN LISTS sizes)
  list(APPEND expected "${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
endforeach()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  problem("installed files:\n  ${installed}\nexpected:\n  ${expected}")
endif()

execute_process(COMMAND test -x "${PREFIX}/${BINDIR}/gravity" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  problem("${BINDIR}/gravity is not executable")
endif()

# A PNG's width and height are the first two words of its IHDR chunk.
foreach(size IN LISTS sizes)
  set(png "${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
  if(EXISTS "${png}")
    file(READ "${png}" head HEX LIMIT 24)
    math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${want}" 2 -1 want)
    string(LENGTH "${want}" n)
    math(EXPR pad "8 - ${n}")
    string(REPEAT "0" ${pad} zeros)
    set(want "${zeros}${want}")
    if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452${want}${want}$")
      problem("${png} is not a ${size} x ${size} PNG: ${head}")
    endif()
  endif()
endforeach()

# The menu entry starts the installed program and shows the installed icon.
file(STRINGS "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop" desktop ENCODING UTF-8)
set(execs 0)
foreach(line IN LISTS desktop)
  if(line MATCHES "^Exec=(.*)$")
    math(EXPR execs "${execs} + 1")
    if(NOT CMAKE_MATCH_1 MATCHES "(^| )gravity$")
      problem("the menu entry's \"${line}\" does not start gravity")
    endif()
  elseif(line MATCHES "^Icon=(.*)$" AND NOT CMAKE_MATCH_1 STREQUAL APP_ID)
    problem("the menu entry's icon is ${CMAKE_MATCH_1}, not ${APP_ID}")
  endif()
endforeach()
list(FIND desktop "Terminal=false" terminal)
if(terminal EQUAL -1)
  problem("the menu entry does not say Terminal=false: a launcher may start the program in a terminal")
endif()
if(execs LESS 2)
  problem("the menu entry has ${execs} Exec lines, not one for the program and one for its action")
endif()

# The metadata names the entry and the program.
file(READ "${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml" metainfo)
foreach(want IN ITEMS "<id>${APP_ID}</id>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
                      "<binary>gravity</binary>")
  string(FIND "${metainfo}" "${want}" at)
  if(at LESS 0)
    problem("the metadata lacks ${want}")
  endif()
endforeach()

# The manual page and the metadata are generated with the project's version;
# the package's changelog is written by hand and must agree.
if(EXISTS "${SOURCE_DIR}/debian/changelog")
  file(STRINGS "${SOURCE_DIR}/debian/changelog" top LIMIT_COUNT 1)
  if(NOT top MATCHES "^gravity \\(${VERSION}\\) ")
    problem("debian/changelog's newest entry \"${top}\" is not version ${VERSION}")
  endif()
endif()

if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
