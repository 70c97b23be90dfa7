# vantrel: the desktop dialog (wxWidgets on GTK 3), with its About box, icon,
# desktop entry and the launcher that opens the written bitmap.
find_package(wxWidgets REQUIRED COMPONENTS core base)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

# The dialogs themselves, shared by the program and its tests.
add_library(vantrel_dialog_ui STATIC
  resources/app_icon.cpp
  resources/dialog_templates.cpp
  about_dialog.cpp
  desktop_dialog_services.cpp
  desktop_restore.cpp
  dialog_layout.cpp
  gtk_style_mends.cpp
  main_dialog.cpp
  save_path_rules.cpp
  user_locale.cpp
  ${PROJECT_SOURCE_DIR}/platform/desktop_launcher_gio.cpp
  ${PROJECT_SOURCE_DIR}/platform/child_program_posix.cpp
)
target_include_directories(vantrel_dialog_ui PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
target_include_directories(vantrel_dialog_ui SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vantrel_dialog_ui PUBLIC ${wxWidgets_DEFINITIONS})
# The About box shows the version CMake holds, as vantrel-cli -V does.
target_compile_definitions(vantrel_dialog_ui PRIVATE VANTREL_VERSION="${PROJECT_VERSION}")
target_compile_options(vantrel_dialog_ui PUBLIC ${wxWidgets_CXX_FLAGS})
target_link_libraries(vantrel_dialog_ui PUBLIC vantrel_app_core ${wxWidgets_LIBRARIES} PkgConfig::GTK3)
# GTK's headers are not ours to keep free of warnings.
get_target_property(_vantrel_gtk_includes PkgConfig::GTK3 INTERFACE_INCLUDE_DIRECTORIES)
set_target_properties(PkgConfig::GTK3 PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_vantrel_gtk_includes}")

add_executable(vantrel encoder_app.cpp)
target_link_libraries(vantrel PRIVATE vantrel_dialog_ui)
# --restore runs the tool beside the program.
add_dependencies(vantrel vantrel-cli)

# Icon 128 as PNG files for the desktop's icon theme, made from the same
# images that are compiled into the program.
add_executable(vantrel-icon-export resources/export_icon.cpp)
target_include_directories(vantrel-icon-export SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vantrel-icon-export PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(vantrel-icon-export PRIVATE ${wxWidgets_CXX_FLAGS})
target_link_libraries(vantrel-icon-export PRIVATE ${wxWidgets_LIBRARIES})
set(VANTREL_ICON_DIR ${CMAKE_BINARY_DIR}/share/icons/hicolor)
add_custom_command(
  OUTPUT ${VANTREL_ICON_DIR}/32x32/apps/vantrel.png ${VANTREL_ICON_DIR}/16x16/apps/vantrel.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTREL_ICON_DIR}/32x32/apps ${VANTREL_ICON_DIR}/16x16/apps
  COMMAND vantrel-icon-export ${VANTREL_ICON_DIR}/32x32/apps/vantrel.png
          ${VANTREL_ICON_DIR}/16x16/apps/vantrel.png
  DEPENDS vantrel-icon-export resources/icon128_32.xpm resources/icon128_16.xpm
  COMMENT "Writing the application icon"
  VERBATIM)
add_custom_target(vantrel_icon_png ALL
  DEPENDS ${VANTREL_ICON_DIR}/32x32/apps/vantrel.png ${VANTREL_ICON_DIR}/16x16/apps/vantrel.png)

configure_file(resources/vantrel.desktop.in ${CMAKE_BINARY_DIR}/share/applications/vantrel.desktop @ONLY)
configure_file(resources/vantrel-restore.desktop.in
               ${CMAKE_BINARY_DIR}/share/applications/vantrel-restore.desktop @ONLY)

install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dialog)
install(FILES ${CMAKE_BINARY_DIR}/share/applications/vantrel.desktop
              ${CMAKE_BINARY_DIR}/share/applications/vantrel-restore.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT dialog)
install(FILES ${VANTREL_ICON_DIR}/32x32/apps/vantrel.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps COMPONENT dialog)
install(FILES ${VANTREL_ICON_DIR}/16x16/apps/vantrel.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps COMPONENT dialog)
