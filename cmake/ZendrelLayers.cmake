# One static library per layer, linked in one direction only:
#   common -> platform -> features/*/domain -> features/*/data -> core -> ui -> features/*/presentation -> app
# A library may include the headers of itself and of the layers it links (directly or through
# them). The link alone cannot catch a header-only include of a higher layer, so every library
# also gets a check, run before it compiles, that fails the build on such an include.

set(ZENDREL_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layer_includes.cmake)
set_property(GLOBAL PROPERTY ZENDREL_LAYER_DIRS "")

# zendrel_layer(NAME DIRS dir... [EXCLUDE regex...] [DEPS layer...] [LIBS other...])
# DIRS are folders under src/ whose sources (not those of their sub-folders) make the library.
function(zendrel_layer name)
  cmake_parse_arguments(L "" "" "DIRS;EXCLUDE;DEPS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir ${L_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${ZENDREL_SRC}/${dir}/*.cpp ${ZENDREL_SRC}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern ${L_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${ZENDREL_SRC})
  target_link_libraries(${name} PUBLIC ${L_DEPS} ${L_LIBS})

  # What this layer may include: its own folders and those of every layer below it.
  set(allowed ${L_DIRS})
  foreach(dep ${L_DEPS})
    get_target_property(dep_allowed ${dep} ZENDREL_ALLOWED_DIRS)
    list(APPEND allowed ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_target_properties(${name} PROPERTIES ZENDREL_ALLOWED_DIRS "${allowed}" ZENDREL_SOURCES "${sources}")
  set_property(GLOBAL APPEND PROPERTY ZENDREL_LAYERS ${name})
  set_property(GLOBAL APPEND PROPERTY ZENDREL_LAYER_DIRS ${L_DIRS})
endfunction()

# Called once every layer is declared: writes each layer's check and runs it before compiling.
function(zendrel_layer_checks)
  get_property(layers GLOBAL PROPERTY ZENDREL_LAYERS)
  get_property(all_dirs GLOBAL PROPERTY ZENDREL_LAYER_DIRS)
  foreach(name ${layers})
    get_target_property(allowed ${name} ZENDREL_ALLOWED_DIRS)
    get_target_property(sources ${name} ZENDREL_SOURCES)
    set(list_file ${CMAKE_BINARY_DIR}/layers/${name}.cmake)
    file(CONFIGURE OUTPUT ${list_file} CONTENT
      "set(LAYER \"${name}\")\nset(SOURCES \"${sources}\")\nset(ALLOWED \"${allowed}\")\nset(ALL_DIRS \"${all_dirs}\")\n")
    set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${list_file} -DSTAMP=${stamp} -P ${ZENDREL_LAYER_CHECK_SCRIPT}
      DEPENDS ${sources} ${list_file} ${ZENDREL_LAYER_CHECK_SCRIPT}
      COMMENT "Checking the includes of ${name}")
    add_custom_target(${name}_includes DEPENDS ${stamp})
    add_dependencies(${name} ${name}_includes)
  endforeach()
endfunction()
