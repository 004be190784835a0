# The include check refuses a domain source that includes a core header and lets a proper one
# through. Run by CTest with CHECK_SCRIPT and WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/good.cpp "#include \"features/reports/domain/daily_report.h\"\n#include \"common/errors.h\"\n#include <QString>\n")
file(WRITE ${WORK_DIR}/bad.cpp "#include \"common/errors.h\"\n  #  include \"core/services/app_services.h\"\n")

function(run_check source expect_ok)
  set(list_file ${WORK_DIR}/layer.cmake)
  file(WRITE ${list_file} "set(LAYER \"zendrel_reports_domain\")\nset(SOURCES \"${source}\")\n"
    "set(ALLOWED \"features/reports/domain;common\")\n"
    "set(ALL_DIRS \"common;platform;features/reports/domain;core/services;ui\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${list_file} -DSTAMP=${WORK_DIR}/stamp -P ${CHECK_SCRIPT}
    RESULT_VARIABLE code ERROR_VARIABLE err)
  if(expect_ok AND NOT code EQUAL 0)
    message(FATAL_ERROR "a proper source was refused: ${err}")
  endif()
  if(NOT expect_ok)
    if(code EQUAL 0)
      message(FATAL_ERROR "a wrong-way include passed the check")
    endif()
    if(NOT err MATCHES "core/services/app_services.h")
      message(FATAL_ERROR "the refusal does not name the header: ${err}")
    endif()
  endif()
endfunction()

run_check(${WORK_DIR}/good.cpp TRUE)
run_check(${WORK_DIR}/bad.cpp FALSE)
