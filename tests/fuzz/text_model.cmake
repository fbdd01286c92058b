# The text model's edit-sequence fuzz target (libFuzzer, so clang only), with its seed corpus in
# text_model_seeds/. Run: text_model_fuzz -max_total_time=60 tests/fuzz/text_model_seeds
# The seeds are also replayed by text_model_tests in every build.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(text_model_fuzz ${CMAKE_CURRENT_LIST_DIR}/text_model_fuzz.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/../text/model/reference_text.cpp)
  target_compile_options(text_model_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(text_model_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(text_model_fuzz PRIVATE platform_textmodel)
endif()
