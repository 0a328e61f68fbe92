# The libraries of src/: one for each folder, in the levels of src/levels.txt. A folder's library
# links the libraries of the level below it (and through them every lower one), never one of its
# own level or above. A folder with a ui/ folder has a second library, its widgets, over its plain
# library and the widget libraries below; only widget libraries see Qt Widgets.
#
# The libraries are static, and a static library leaves its undefined symbols to the program's
# last link, where every level is at hand: a call into a higher level would link there unseen. So
# each library is also linked on its own (sorvik_link_check), whole and over the levels it may
# use alone, and a call upward fails that link.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/levels.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/src/levels.txt sorvik_level_lines REGEX "^[^#]")
set(SORVIK_LEVEL_COUNT 0)
set(SORVIK_FOLDERS)
foreach(line ${sorvik_level_lines})
  string(REGEX MATCHALL "[a-z]+" folders "${line}")
  if(folders)
    set(SORVIK_LEVEL_${SORVIK_LEVEL_COUNT} ${folders})
    list(APPEND SORVIK_FOLDERS ${folders})
    math(EXPR SORVIK_LEVEL_COUNT "${SORVIK_LEVEL_COUNT} + 1")
  endif()
endforeach()

# Every source belongs to a folder of the levels: a folder left out would be built into no library.
set(sorvik_unplaced ${SORVIK_ALL_SOURCES})
foreach(folder ${SORVIK_FOLDERS})
  list(FILTER sorvik_unplaced EXCLUDE REGEX "/src/${folder}/")
endforeach()
if(sorvik_unplaced)
  message(FATAL_ERROR "Sources outside the folders of src/levels.txt: ${sorvik_unplaced}")
endif()

# The media module's file name, which platform/media_module.cpp loads.
set(SORVIK_MEDIA_MODULE_FILE ${CMAKE_SHARED_MODULE_PREFIX}sorvik_media${CMAKE_SHARED_MODULE_SUFFIX})

# The plain libraries of every level, named sorvik_<folder><SUFFIX>, and sorvik_core<SUFFIX>, all
# of them together. OPTIONS: compile options of their own (the fuzz tree's). WIDGETS: also the
# widget libraries, sorvik_<folder>_ui<SUFFIX>, and sorvik_widgets<SUFFIX>, all of them together
# with the plain ones.
function(sorvik_add_levels)
  cmake_parse_arguments(arg "WIDGETS" "SUFFIX" "OPTIONS" ${ARGN})
  set(s "${arg_SUFFIX}")
  # What every plain library is compiled and linked with.
  add_library(sorvik_level_settings${s} INTERFACE)
  target_include_directories(sorvik_level_settings${s} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CURL_INCLUDE_DIRS})
  target_link_libraries(sorvik_level_settings${s} INTERFACE
    Qt6::Core Qt6::Gui nlohmann_json::nlohmann_json PkgConfig::DEPS)
  target_compile_definitions(sorvik_level_settings${s} INTERFACE SORVIK_VERSION="${PROJECT_VERSION}")
  target_compile_options(sorvik_level_settings${s} INTERFACE ${arg_OPTIONS})

  add_library(sorvik_core${s} INTERFACE)
  if(arg_WIDGETS)
    add_library(sorvik_widgets${s} INTERFACE)
    target_link_libraries(sorvik_widgets${s} INTERFACE sorvik_core${s})
  endif()
  set(below)     # the plain libraries of the level below
  set(below_ui)  # the widget libraries of every level below
  math(EXPR last "${SORVIK_LEVEL_COUNT} - 1")
  foreach(n RANGE ${last})
    set(level)
    set(level_ui)
    foreach(folder ${SORVIK_LEVEL_${n}})
      set(lib sorvik_${folder}${s})
      set(sources ${SORVIK_CORE_SOURCES})
      list(FILTER sources INCLUDE REGEX "/src/${folder}/")
      add_library(${lib} STATIC ${sources})
      target_link_libraries(${lib} PUBLIC sorvik_level_settings${s} ${below})
      target_link_libraries(sorvik_core${s} INTERFACE ${lib})
      list(APPEND level ${lib})
      set(ui_sources ${SORVIK_UI_SOURCES})
      list(FILTER ui_sources INCLUDE REGEX "/src/${folder}/")
      if(arg_WIDGETS AND ui_sources)
        set(ui sorvik_${folder}_ui${s})
        add_library(${ui} STATIC ${ui_sources})
        target_link_libraries(${ui} PUBLIC ${lib} ${below_ui} Qt6::Widgets)
        target_link_libraries(sorvik_widgets${s} INTERFACE ${ui})
        list(APPEND level_ui ${ui})
      endif()
    endforeach()
    set(below ${level})
    list(APPEND below_ui ${level_ui})
  endforeach()
  target_compile_definitions(sorvik_platform${s} PRIVATE SORVIK_MEDIA_MODULE="${SORVIK_MEDIA_MODULE_FILE}")
endfunction()

# Links `lib` whole into a program of its own over what `lib` links and nothing else: a symbol
# that none of them defines fails the build. Built with everything else (ALL).
function(sorvik_link_check lib)
  set(stub ${CMAKE_BINARY_DIR}/link_checks/link_check_main.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// A program that only links: the libraries linked into it are the check.\nint main() { return 0; }\n")
  endif()
  add_executable(${lib}_link_check ${stub})
  target_link_libraries(${lib}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  set_target_properties(${lib}_link_check PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link_checks)
  # The link is the check: the program it made (tens of MiB in the sanitized tree, never run) is
  # replaced by the stub's few bytes, which stay newer than the libraries until they change.
  add_custom_command(TARGET ${lib}_link_check POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${stub} $<TARGET_FILE:${lib}_link_check> VERBATIM)
endfunction()

# The link check of every library sorvik_add_levels made (with its SUFFIX).
function(sorvik_link_check_levels)
  foreach(folder ${SORVIK_FOLDERS})
    foreach(lib sorvik_${folder}${ARGN} sorvik_${folder}_ui${ARGN})
      if(TARGET ${lib})
        sorvik_link_check(${lib})
      endif()
    endforeach()
  endforeach()
endfunction()
