# The text model's edit sequences against the byte-string reference (fuzz_text_model.cpp), seeds in
# corpus/text_model/. Included by this folder's CMakeLists.txt; text_model_tests replays the seeds in
# every build.
fuzz_target(fuzz_text_model platform_textmodel)
target_sources(fuzz_text_model PRIVATE ${ROOT}/tests/text/model/reference_text.cpp)
