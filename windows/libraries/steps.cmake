# The steps of the Windows libraries' build (CMakeLists.txt beside this file):
#
#   cmake -DSTEP=empty -DDIR=D -P steps.cmake
#     removes what folder D holds, keeping D (a step's working folder)
#   cmake -DSTEP=fetch -DAPT_DIR=A -DPACKAGES=P=V|... -DDIR=D -DTREE=T -P steps.cmake
#     fetches the source packages into D, emptied first, with the private
#     apt configuration A; a single package is unpacked into T
#   cmake -DSTEP=patch -DPACKAGE=P -P steps.cmake
#     changes the source tree of P (in the current folder) as its build needs
#   cmake -DSTEP=keep -DPACKAGE=P -DDIR=D -DTREE=T -DPREFIX=I -DLICENCES=F|... -P steps.cmake
#     copies the source packages in D into I/source and, for PACKAGE, its
#     Debian copyright file and the licence files F of its tree T into
#     I/licenses/PACKAGE
cmake_policy(VERSION 3.25)

function(empty dir)
  file(GLOB content LIST_DIRECTORIES true ${dir}/* ${dir}/.[!.]*)
  if(content)
    file(REMOVE_RECURSE ${content})
  endif()
endfunction()

# apt-get ARGS... in DIR. No package cache is written (each fetch runs
# beside the others, on the same lists).
function(apt_get rc)
  execute_process(COMMAND apt-get -q -o Dir::Etc::SourceList=${APT_DIR}/sources.list
                          -o Dir::Etc::SourceParts=${APT_DIR}/sources.list.d -o Dir::State::Lists=${APT_DIR}/lists
                          -o Dir::Cache=${APT_DIR}/cache -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
                          -o APT::Sandbox::User=root ${ARGN}
                  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result)
  set(${rc} ${result} PARENT_SCOPE)
endfunction()

# Replaces what REGEX matches in FILE, which must match somewhere.
function(patch file regex replacement)
  file(READ ${file} text)
  string(REGEX REPLACE "${regex}" "${replacement}" patched "${text}")
  if(patched STREQUAL text)
    message(FATAL_ERROR "Patching ${file}: nothing matches ${regex}")
  endif()
  file(WRITE ${file} "${patched}")
endfunction()

if(STEP STREQUAL "empty")
  empty(${DIR})
elseif(STEP STREQUAL "fetch")
  empty(${DIR})
  string(REPLACE "|" ";" PACKAGES "${PACKAGES}")
  list(LENGTH PACKAGES count)
  foreach(package IN LISTS PACKAGES)
    string(REGEX REPLACE "=.*" "" name ${package})
    if(count GREATER 1)
      # Fetched only. Where the mirror lacks a file the .dsc names, the
      # .dsc is kept and the lack said, beside it and here.
      apt_get(rc source --download-only ${package})
      if(NOT rc EQUAL 0)
        file(GLOB dsc ${DIR}/${name}_*.dsc)
        if(NOT dsc)
          message(FATAL_ERROR "No source package ${package}")
        endif()
        file(STRINGS ${dsc} files REGEX "^ [0-9a-f]+ [0-9]+ [^ ]+$")
        list(TRANSFORM files REPLACE ".* " "")
        list(REMOVE_DUPLICATES files)
        foreach(file IN LISTS files)
          if(NOT EXISTS ${DIR}/${file})
            file(APPEND ${DIR}/MISSING.txt "${file} (named by ${name}'s .dsc): the mirror did not serve it\n")
            message(WARNING "sources: the mirror did not serve ${file} of ${package}")
          endif()
        endforeach()
      endif()
    else()
      # A mirror may lack a package's Debian tarball (Debian 13's mpfr4, seen
      # here): then its upstream tarball alone is unpacked, and that is said.
      apt_get(rc source ${package})
      if(NOT rc EQUAL 0)
        message(WARNING "sources: ${package} without its Debian changes (the mirror lacks them); its upstream tarball alone")
        empty(${DIR})
        apt_get(rc source --tar-only ${package})
        file(GLOB orig ${DIR}/${name}_*.orig.tar.*)
        if(NOT rc EQUAL 0 OR NOT orig)
          message(FATAL_ERROR "Fetching ${package} failed")
        endif()
        file(ARCHIVE_EXTRACT INPUT ${orig} DESTINATION ${DIR})
      endif()
      file(GLOB tree LIST_DIRECTORIES true ${DIR}/*)
      list(FILTER tree EXCLUDE REGEX "/${name}_[^/]*$")
      list(LENGTH tree trees)
      if(NOT trees EQUAL 1)
        message(FATAL_ERROR "Unpacking ${package} left no single folder: ${tree}")
      endif()
      file(RENAME ${tree} ${TREE})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${TREE})
elseif(STEP STREQUAL "patch" AND PACKAGE STREQUAL "gmp")
  # Debian's GMP source has no manual: its folder out of the build, as
  # Debian's own patch does, where the upstream tarball alone was unpacked.
  if(NOT EXISTS debian/patches/Exclude-doc-Makefile.patch)
    patch(Makefile.am "(\nSUBDIRS = [^\n]*) doc\n" "\\1\n")
  endif()
elseif(STEP STREQUAL "patch" AND PACKAGE STREQUAL "qt6-base")
  # HarfBuzz's font subsetter is never linked into Qt's DLLs (only its shaper
  # is); compiling it was about 4% of the build.
  patch(src/3rdparty/harfbuzz-ng/CMakeLists.txt "\n[^\n]*src/hb-subset[^\n]*" "")
elseif(STEP STREQUAL "keep")
  file(GLOB sources ${DIR}/*.dsc ${DIR}/*.tar.* ${DIR}/*.diff.gz ${DIR}/MISSING.txt)
  file(COPY ${sources} DESTINATION ${PREFIX}/source)
  if(PACKAGE)
    string(REPLACE "|" ";" LICENCES "${LICENCES}")
    list(TRANSFORM LICENCES PREPEND ${TREE}/)
    file(COPY ${TREE}/debian/copyright ${LICENCES} DESTINATION ${PREFIX}/licenses/${PACKAGE})
  endif()
else()
  message(FATAL_ERROR "Unknown step '${STEP}'")
endif()
