# Configures the project in a folder of its own with a library hidden, and
# checks how the configure ends: one that cannot find a library stops with
# the Debian package to install, and without GoogleTest the program alone
# still configures.
#
#   cmake -DCASE=NAME -DSOURCE_DIR=DIR -DWORK_DIR=DIR -DGENERATOR=NAME
#         -DCXX=COMPILER -P check_configure.cmake
#
# The Windows case says "skipped: " and passes over where MinGW-w64 is not
# installed.

# Each case: the configure's options, and the text that ends it ("" for a
# configure that succeeds).
set(host_compiler -DCMAKE_CXX_COMPILER=${CXX})
if(CASE STREQUAL "json_hidden")
  set(options ${host_compiler} "-DCMAKE_IGNORE_PATH=/usr/include\;/usr/local/include")
  set(expected "nlohmann/json.hpp not found: install the Debian package nlohmann-json3-dev")
elseif(CASE STREQUAL "gtest_hidden")
  set(options ${host_compiler} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
  set(expected "GoogleTest not found: install the Debian package libgtest-dev")
elseif(CASE STREQUAL "program_alone")
  set(options ${host_compiler} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DBUILD_TESTING=OFF)
  set(expected "")
elseif(CASE STREQUAL "windows_gtest_source_hidden")
  find_program(mingw_compiler x86_64-w64-mingw32-g++)
  if(NOT mingw_compiler)
    message("skipped: no x86_64-w64-mingw32-g++ (Debian: mingw-w64)")
    return()
  endif()
  set(options -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
              -DGTEST_SOURCE_DIR=${WORK_DIR}/no-googletest)
  set(expected "GoogleTest's source not found in ${WORK_DIR}/no-googletest: install the Debian package googletest")
else()
  message(FATAL_ERROR "unknown case: ${CASE}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR} ${options}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
# CMake wraps its messages' lines.
string(REGEX REPLACE "[ \t\r\n]+" " " flat_output "${output}")

if(expected STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the configure failed (${result}):\n${output}")
  endif()
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "the configure succeeded:\n${output}")
  endif()
  string(FIND "${flat_output}" "CMake Error" error_at)
  string(FIND "${flat_output}" "${expected}" expected_at)
  if(error_at EQUAL -1 OR expected_at EQUAL -1)
    message(FATAL_ERROR "the configure ended without \"${expected}\":\n${output}")
  endif()
endif()
