# Libraries the programs open at run time (src/common/loaded_library.h)
# instead of linking them, so that a run that needs none of them starts
# without them: chiptape_run_time_library(TARGET MODULE NAME) gives TARGET
# the headers of the pkg-config module MODULE (found with pkg_check_modules
# under the prefix MODULE) and the soname it is opened by as the definition
# CHIPTAPE_<NAME>_SONAME, and lists the library's file in the global
# property CHIPTAPE_RUN_TIME_LIBRARIES, for the package's dependencies.
find_program(CHIPTAPE_OBJDUMP NAMES ${CMAKE_OBJDUMP} objdump llvm-objdump REQUIRED)

function(chiptape_run_time_library target module name)
  list(GET ${module}_LINK_LIBRARIES 0 file)
  execute_process(COMMAND ${CHIPTAPE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME +([^ \n]+)" found "${dump}")
  if(failed OR NOT found)
    message(FATAL_ERROR "cannot read the soname of ${file}")
  endif()
  target_include_directories(${target} PRIVATE ${${module}_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE CHIPTAPE_${name}_SONAME="${CMAKE_MATCH_1}")
  get_filename_component(real ${file} REALPATH)
  set_property(GLOBAL APPEND PROPERTY CHIPTAPE_RUN_TIME_LIBRARIES ${real})
endfunction()
