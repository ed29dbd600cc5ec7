# The harness shared by the libFuzzer target (tests/fuzz) and the replay
# test (tests/fuzz/replay).
set(QUORVEL_FUZZ_HARNESS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/case_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check_case.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_case.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nesting_oracle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan_oracle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/work_directory.cpp
)
set(QUORVEL_FUZZ_HARNESS_DIR ${CMAKE_CURRENT_LIST_DIR})

# quorvel-verify's case, for its fuzz target and replay, with the exact
# engine's loop agreement from its tests.
set(QUORVEL_VERIFY_FUZZ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/verify_case.cpp
  ${CMAKE_CURRENT_LIST_DIR}/work_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../verify/loop_agreement.cpp
)
set(QUORVEL_VERIFY_FUZZ_DIRS ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../../verify)
