# vantrel_app_core: GenerateSettings, the input loader, packing and the generate command.
add_library(vantrel_app_core STATIC
  generate_settings.cpp
  load_input_file.cpp
  input_packing.cpp
  symbol_bitmap.cpp
  generate_command.cpp
  split_plan.cpp
  erasure_code.cpp
  recovery_symbol.cpp
  set_recovery.cpp
  symbol_set.cpp
  split_command.cpp
)
target_include_directories(vantrel_app_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# unlha.h: the archiver module's entry point and result codes, its only interface.
target_include_directories(vantrel_app_core PRIVATE ${PROJECT_SOURCE_DIR}/archiver)
# zlib: the CRC-32 of recovery symbols (zlib is there already for PNG); ISA-L: their erasure
# code's arithmetic in GF(256).
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
target_link_libraries(vantrel_app_core PUBLIC vantrel_encoder vantrel_output vantrel_platform
                      ZLIB::ZLIB PkgConfig::ISAL)
