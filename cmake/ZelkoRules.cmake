# The layers of the main program and who may include whom. Function definitions
# only: included by the build (ZelkoLayers.cmake) and by the include check
# (CheckIncludes.cmake, run in script mode).

# The subsystems: each folder's windows are a target of their own (zelko_<name>).
set(ZELKO_SUBSYSTEMS accounts customers stock quotes sales purchase returns finance printing upload maint)

# Whether src/<folder>/<name> belongs to the stores (the domain layer) rather
# than to its folder's windows: every file of src/orders; in any other folder
# the stores (bll*), the window-free calculations (*calc) and SQL builders
# (*sql); in src/maint everything but its windows (*form*).
function(zelko_is_store folder name out)
  get_filename_component(base "${name}" NAME_WE)
  set(result FALSE)
  if(folder STREQUAL "orders")
    set(result TRUE)
  elseif(base MATCHES "^bll" OR base MATCHES "calc$" OR base MATCHES "sql$")
    set(result TRUE)
  elseif(folder STREQUAL "maint" AND NOT base MATCHES "form")
    set(result TRUE)
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
