# How the main program's layers become targets: the sources of a layer are
# found by folder and by the store rule of ZelkoRules.cmake, so a file added
# to a folder lands in its layer without an edit here, and every layer's
# includes are checked as a step of its build.
include(${CMAKE_CURRENT_LIST_DIR}/ZelkoRules.cmake)

# The sources (.cpp, .h, .qrc) of src/<folder>: ALL, the STORES only, or the
# WINDOWS only (everything but the stores).
function(zelko_folder_sources out folder part)
  file(GLOB found CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
    ${PROJECT_SOURCE_DIR}/src/${folder}/*.h
    ${PROJECT_SOURCE_DIR}/src/${folder}/*.qrc)
  set(result "")
  foreach(file IN LISTS found)
    get_filename_component(name "${file}" NAME)
    if(folder STREQUAL "shell" AND name STREQUAL "main.cpp")
      continue()
    endif()
    zelko_is_store("${folder}" "${name}" store)
    if(part STREQUAL "ALL" OR (part STREQUAL "STORES" AND store) OR (part STREQUAL "WINDOWS" AND NOT store))
      list(APPEND result "${file}")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Makes the build of target check its sources' includes first (CheckIncludes.cmake):
#   zelko_check_includes(target LAYER name ALLOWED folders... [STORES] [NO_WIDGETS]
#                        [HEADERS folder/file.h...] [EXCEPTIONS file?include...])
function(zelko_check_includes target)
  cmake_parse_arguments(arg "STORES;NO_WIDGETS" "LAYER" "ALLOWED;HEADERS;EXCEPTIONS" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files "")
  foreach(file IN LISTS sources)
    if(NOT IS_ABSOLUTE "${file}")
      set(file "${source_dir}/${file}")
    endif()
    if(file MATCHES "\\.(cpp|h)$" AND file MATCHES "^${PROJECT_SOURCE_DIR}/src/")
      list(APPEND files "${file}")
    endif()
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/include-checks/${target}.stamp)
  set(script ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  string(REPLACE ";" "|" files_arg "${files}")
  string(REPLACE ";" "|" allowed_arg "${arg_ALLOWED}")
  string(REPLACE ";" "|" headers_arg "${arg_HEADERS}")
  string(REPLACE ";" "|" exceptions_arg "${arg_EXCEPTIONS}")
  set(stores OFF)
  if(arg_STORES)
    set(stores ON)
  endif()
  set(no_widgets OFF)
  if(arg_NO_WIDGETS)
    set(no_widgets ON)
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DLAYER=${arg_LAYER}" "-DFILES=${files_arg}" "-DALLOWED=${allowed_arg}"
            "-DSTORES=${stores}" "-DNO_WIDGETS=${no_widgets}" "-DHEADERS=${headers_arg}"
            "-DEXCEPTIONS=${exceptions_arg}" "-DSTAMP=${stamp}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src"
            -P ${script}
    DEPENDS ${files} ${script} ${PROJECT_SOURCE_DIR}/cmake/ZelkoRules.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# A layer's library: zelko_layer(target SOURCES files... LINKS targets...
#                                [PCH headers... | PCH_FROM target])
# The layer links LINKS publicly, precompiles PCH (or reuses the precompiled
# headers of PCH_FROM) when ZELKO_PCH is on.
function(zelko_layer target)
  cmake_parse_arguments(arg "" "PCH_FROM" "SOURCES;LINKS;PCH" ${ARGN})
  add_library(${target} STATIC ${arg_SOURCES})
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZELKO_PCH AND arg_PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_PCH_FROM})
  elseif(ZELKO_PCH AND arg_PCH)
    target_precompile_headers(${target} PRIVATE ${arg_PCH})
  endif()
endfunction()
