# The tools tests link the asset generator's code, and read the run
# directory the build generated. The generator's text drawing uses the
# platform's font rasteriser, so platform follows assetgen on the link line.
if(TARGET tools_tests)
  target_link_libraries(tools_tests PRIVATE assetgen platform)
  add_dependencies(tools_tests run_files)
  # The files the build knows as the generator's outputs (tools/CMakeLists.txt).
  string(JOIN "," run_file_names ${ROCK_RUN_FILES})
  set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/tools/generated_files_test.cpp APPEND
               PROPERTY COMPILE_DEFINITIONS ROCK_RUN_FILES="${run_file_names}")
endif()
