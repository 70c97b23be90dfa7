# vantrel_app_core: GenerateSettings, the input loader, packing and the generate command.
add_library(vantrel_app_core STATIC
  generate_settings.cpp
  load_input_file.cpp
  input_reading.cpp
  input_packing.cpp
  symbol_bitmap.cpp
  encode_input.cpp
  generate_command.cpp
  split_plan.cpp
  capacity_hint.cpp
  symbol_set.cpp
  split_command.cpp
  encode_command.cpp
  verify_command.cpp
  restore_command.cpp
)
target_include_directories(vantrel_app_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# unlha.h: the archiver module's entry point and result codes, its only interface.
target_include_directories(vantrel_app_core PRIVATE ${PROJECT_SOURCE_DIR}/archiver)
# vantrel_restore_client: a set's format, its recovery symbols and the restore module's client.
target_link_libraries(vantrel_app_core PUBLIC vantrel_encoder vantrel_output vantrel_platform
                      vantrel_restore_client)
