# Runs quillon-bench on a small generated database: the generator must give the same file
# twice, and the refresh, query, search and contend commands must work on it.
#   cmake -DBENCH=path/to/quillon-bench -DWORK=scratch/folder -P smoke_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run)
    execute_process(COMMAND "${BENCH}" ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "quillon-bench ${ARGN} failed (${result}): ${output}${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

run(generate "${WORK}/first.quil" --defects 300 --users 5 --components 4)
run(generate "${WORK}/second.quil" --defects 300 --users 5 --components 4)
file(SHA256 "${WORK}/first.quil" first)
file(SHA256 "${WORK}/second.quil" second)
if(NOT first STREQUAL second)
    message(FATAL_ERROR "the same options gave two different databases")
endif()

# Every defect, the three public templates, and at most the user's own templates and drafts.
run(refresh "${WORK}/first.quil" --user user01)
if(NOT output MATCHES "rows=([0-9]+) seconds=[0-9.]+ peak_rss_mb=[0-9.]+\n$")
    message(FATAL_ERROR "unexpected last line: ${output}")
endif()
if(CMAKE_MATCH_1 LESS 303 OR CMAKE_MATCH_1 GREATER 320)
    message(FATAL_ERROR "the list has ${CMAKE_MATCH_1} rows for 300 defects")
endif()

run(query "${WORK}/first.quil" --user user01)
if(NOT output MATCHES "SELECT.*FROM defectlist.* WHERE .*fromid=1.* ORDER BY .*;\n$")
    message(FATAL_ERROR "unexpected list query: ${output}")
endif()
run(query "${WORK}/first.quil" --user user01 --export-query)
if(NOT output MATCHES "^SELECT defectlist.defect_id.* ORDER BY .*;\n$")
    message(FATAL_ERROR "unexpected export query: ${output}")
endif()

# The quick search narrows the list to the defects that name the tray icon, in any case.
run(search "${WORK}/first.quil" --user user01 TRAY icon)
if(NOT output MATCHES "rows=([0-9]+) seconds=[0-9.]+\n$")
    message(FATAL_ERROR "unexpected last line: ${output}")
endif()
if(CMAKE_MATCH_1 LESS 1 OR CMAKE_MATCH_1 GREATER 299)
    message(FATAL_ERROR "the search kept ${CMAKE_MATCH_1} of about 300 rows")
endif()

# Three workstations saving five defects at once: nothing lost, every conflict refused.
run(contend "${WORK}/first.quil" --processes 3 --saves 20 --defects 5)
if(NOT output MATCHES "processes=3 saves=60 conflicts=[0-9]+ spurious=0 failures=0 lost=0 unreported=0 ")
    message(FATAL_ERROR "unexpected contention result: ${output}")
endif()

execute_process(COMMAND "${BENCH}" refresh "${WORK}/first.quil" --user nobody-here
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0)
    message(FATAL_ERROR "an unknown user was logged in")
endif()
file(REMOVE_RECURSE "${WORK}")
