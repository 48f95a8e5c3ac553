# debian_package_version(VAR PACKAGE): the Debian version of an installed
# package, for what is built against it or names it.
function(debian_package_version var package)
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${package} OUTPUT_VARIABLE v RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "No Debian package ${package}")
  endif()
  set(${var} ${v} PARENT_SCOPE)
endfunction()
