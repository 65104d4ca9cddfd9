# Native build: the portable backend, the unit tests and the fuzz targets.
monitor_library(platform_portable platform/portable platform_core profiles)

enable_testing()
find_package(GTest REQUIRED)

file(GLOB unit_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(unit_tests ${unit_sources})
target_link_libraries(unit_tests PRIVATE shell platform_portable qmxprofile_commands
  GTest::gtest GTest::gtest_main)
include(GoogleTest)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)
