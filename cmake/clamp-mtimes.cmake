# Run by cpack once the files are staged (CPACK_PRE_BUILD_SCRIPTS): with
# SOURCE_DATE_EPOCH set, every staged file and folder takes that time, so
# that the package's bytes do not depend on when it was built.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
set(epoch $ENV{SOURCE_DATE_EPOCH})
execute_process(
  COMMAND find . -depth -exec touch -h -d @${epoch} {} +
  WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not set the staged files' times in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
