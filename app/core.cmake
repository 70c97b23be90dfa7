# vantrel_app_core: GenerateSettings, the input loader, packing and the generate command.
add_library(vantrel_app_core STATIC
  input_packing.cpp
)
target_include_directories(vantrel_app_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
