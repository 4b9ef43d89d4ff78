# Fuzzes one target for its share of the time budget: FUZZ_SECONDS from the
# environment (default 120) split evenly over TARGETS targets, at least 10 s
# each.  It starts from a fresh seed corpus and the kept reproducers; any
# crash, leak, timeout, out-of-memory or sanitizer report fails it, and the
# input that caused it is left in WORK/artifacts/.
#   cmake -DFUZZER=... -DMAKE_SEEDS=... -DREGRESS=... -DWORK=... -DTARGETS=n -P FuzzRun.cmake
get_filename_component(_name ${FUZZER} NAME_WE)

set(_total 120)
if(DEFINED ENV{FUZZ_SECONDS})
  set(_total $ENV{FUZZ_SECONDS})
endif()
if(NOT _total MATCHES "^[0-9]+$")
  message(FATAL_ERROR "FUZZ_SECONDS must be a whole number of seconds, not '${_total}'")
endif()
math(EXPR _share "${_total} / ${TARGETS}")
if(_share LESS 10)
  set(_share 10)
endif()

set(_seeds ${WORK}/seeds/${_name})
set(_corpus ${WORK}/corpus/${_name})
file(REMOVE_RECURSE ${_seeds} ${_corpus})
file(GLOB _old ${WORK}/artifacts/${_name}-*)
if(_old)
  file(REMOVE ${_old})
endif()
file(MAKE_DIRECTORY ${_seeds} ${_corpus} ${WORK}/artifacts)

execute_process(COMMAND ${MAKE_SEEDS} ${_seeds} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "make_seeds failed: ${_rc}")
endif()

# -timeout: one input may take at most 10 s.  -malloc_limit_mb: no single
# allocation above 512 MB, so a hostile size that slips through fails.
message(STATUS "fuzzing ${_name} for ${_share} s")
execute_process(COMMAND ${FUZZER} -max_total_time=${_share} -timeout=10
                        -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1
                        -artifact_prefix=${WORK}/artifacts/${_name}-
                        ${_corpus} ${_seeds} ${REGRESS}
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${_name} found a fault (${_rc}); its input is in ${WORK}/artifacts/")
endif()
