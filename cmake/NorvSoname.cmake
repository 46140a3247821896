# The soname of a shared library file: the name the dynamic loader opens it by. For the
# libraries opened on first use with dlopen instead of being linked, so that the name a
# build opens is the one its headers were compiled against.
function(norv_soname out library)
  get_filename_component(resolved "${library}" REALPATH)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${resolved}"
    OUTPUT_VARIABLE dump RESULT_VARIABLE status ERROR_QUIET)
  string(REGEX MATCH "SONAME[ \t]+([^ \t\r\n]+)" found "${dump}")
  if(NOT status EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "Cannot read the soname of ${library} (objdump: ${CMAKE_OBJDUMP})")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The first of a pkg-config module's link libraries whose file name starts with `prefix`.
function(norv_pkg_library out libraries prefix)
  foreach(library IN LISTS libraries)
    get_filename_component(name "${library}" NAME)
    if(name MATCHES "^${prefix}")
      set(${out} "${library}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "No ${prefix}* among ${libraries}")
endfunction()
