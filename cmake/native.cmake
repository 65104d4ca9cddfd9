# Native build: the portable backend, the unit tests and the fuzz targets.
monitor_library(platform_portable platform/portable platform_core inifiles)

enable_testing()
find_package(GTest REQUIRED)

file(GLOB unit_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(unit_tests ${unit_sources})
target_link_libraries(unit_tests PRIVATE shell platform_portable qmxprofile_commands
  GTest::gtest GTest::gtest_main)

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
# Only the file that reads them is given these paths, and it is compiled on
# its own: they name this checkout, so the compiler cache cannot give what it
# compiled to another clone, and every other test file's object can be.
set(golden_test ${CMAKE_SOURCE_DIR}/tests/unit/CliGoldenTest.cpp)
set_property(SOURCE ${golden_test} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
set_property(SOURCE ${golden_test} PROPERTY COMPILE_DEFINITIONS
  DEMO_SAMPLES_DIR="${demo_samples}"
  QMXPROFILE_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/golden/qmxprofile")
# The test files are compiled in batches (cmake/CompileInBatches.cmake; the
# constants they share are in MacroCodes.h). In a batch every test file counts
# as included, which GCC's warning about a class deriving from a name of an
# anonymous namespace is meant for; it is off here.
compile_in_batches(unit_tests 8)
target_compile_options(unit_tests PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
include(GoogleTest)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)
