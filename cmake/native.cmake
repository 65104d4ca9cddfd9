# Native build: the portable backend, the unit tests and the fuzz targets.
monitor_library(platform_portable platform/portable platform_core inifiles)

enable_testing()
find_package(GTest REQUIRED)

file(GLOB unit_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(unit_tests ${unit_sources})
target_link_libraries(unit_tests PRIVATE shell platform_portable qmxprofile_commands
  GTest::gtest GTest::gtest_main)
# GoogleTest's header and the standard headers most test files include are
# the larger part of what each one compiles: parsed once, not per file.
target_precompile_headers(unit_tests PRIVATE <gtest/gtest.h> <cstdint> <cstring> <memory>
  <string> <vector>)
include(GoogleTest)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)

# The sample profiles of ./run, written by the demo's own script, and the
# golden outputs of qmxprofile for them (tests/golden/qmxprofile).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(demo_samples ${CMAKE_BINARY_DIR}/demo-samples)
add_custom_command(
  OUTPUT ${demo_samples}/config/Default0.gmp ${demo_samples}/config/Default1.gmp
         ${demo_samples}/config/Default2.gmp ${demo_samples}/config.ini
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/demo/write_demo_config.py ${demo_samples}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/demo/write_demo_config.py
  COMMENT "Writing the sample profiles of ./run to ${demo_samples}")
add_custom_target(demo_samples DEPENDS ${demo_samples}/config/Default0.gmp)
add_dependencies(unit_tests demo_samples)
target_compile_definitions(unit_tests PRIVATE
  DEMO_SAMPLES_DIR="${demo_samples}"
  QMXPROFILE_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/golden/qmxprofile")
