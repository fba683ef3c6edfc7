# Runs quillon-bench on a small database copied to the tests' PostgreSQL server: refresh,
# the query as psql runs it, and the contention check. Skips without a server.
#   cmake -DBENCH=path/to/quillon-bench -DADMIN=path/to/quillon-admin -DWORK=scratch/folder
#         -P server_smoke_test.cmake
if("$ENV{QUILLON_TEST_PGHOST}" STREQUAL "")
    message(STATUS "SKIPPED: no test server (QUILLON_TEST_PGHOST is not set); "
                   "run the tests through tools/test.sh")
    return()
endif()
set(pgbin "$ENV{QUILLON_TEST_PGBIN}")
set(connect -h "$ENV{QUILLON_TEST_PGHOST}" -U "$ENV{QUILLON_TEST_PGUSER}")
string(RANDOM LENGTH 8 ALPHABET "abcdefghijklmnopqrstuvwxyz" suffix)
set(name "bench_smoke_${suffix}")
set(address
    "postgresql:///${name}?host=$ENV{QUILLON_TEST_PGHOST}&user=$ENV{QUILLON_TEST_PGUSER}")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# The database is dropped before any failure is reported.
function(fail text)
    execute_process(COMMAND "${pgbin}/dropdb" ${connect} --if-exists "${name}" OUTPUT_QUIET
                    ERROR_QUIET)
    message(FATAL_ERROR "${text}")
endfunction()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        fail("${ARGN} failed (${result}): ${output}${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

run("${BENCH}" generate "${WORK}/team.quil" --defects 300 --users 5 --components 4)
run("${pgbin}/createdb" ${connect} "${name}")
run("${ADMIN}" migrate "${WORK}/team.quil" "${address}")

run("${BENCH}" refresh "${address}" --user user01)
if(NOT output MATCHES "rows=([0-9]+) seconds=[0-9.]+ peak_rss_mb=[0-9.]+\n$")
    fail("unexpected last line: ${output}")
endif()
set(rows ${CMAKE_MATCH_1})
if(rows LESS 303 OR rows GREATER 320)
    fail("the list has ${rows} rows for 300 defects")
endif()

# The query in the server's dialect: psql runs it and finds the rows the refresh loaded.
run("${BENCH}" query "${address}" --user user01)
if(NOT output MATCHES "^[ \t\n]*SELECT.* \"to\"\\..* ORDER BY .*;\n$" OR output MATCHES "\\[")
    fail("unexpected list query: ${output}")
endif()
string(REGEX REPLACE ";\n$" "" query "${output}")
file(WRITE "${WORK}/count.sql" "SELECT count(*) FROM (${query}) AS list;\n")
run("${pgbin}/psql" -X -q -At -v ON_ERROR_STOP=1 -d "${address}" -f "${WORK}/count.sql")
if(NOT output STREQUAL "${rows}\n")
    fail("psql counted ${output} rows, the refresh ${rows}")
endif()

run("${BENCH}" contend "${address}" --processes 3 --saves 20 --defects 5)
if(NOT output MATCHES "processes=3 saves=60 conflicts=[0-9]+ spurious=0 failures=0 lost=0 unreported=0 ")
    fail("unexpected contention result: ${output}")
endif()

run("${pgbin}/dropdb" ${connect} "${name}")
file(REMOVE_RECURSE "${WORK}")
