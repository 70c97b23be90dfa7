# vantrel_runtime_module(NAME SOURCES file... [LINK target...] [STATIC_RUNTIME])
#
# Declares a module the programs load at run time (platform/module_loader.h): the file NAME.so
# without "lib", exporting only the functions its code marks visible (its C entry points), every
# symbol resolved when it is linked, the static libraries linked into it kept hidden, installed
# in the modules' folder. STATIC_RUNTIME links the C++ runtime in as well, sparing each load the
# time the loader takes to bind the shared libstdc++ (the sanitizers keep the shared one).
function(vantrel_runtime_module name)
  cmake_parse_arguments(PARSE_ARGV 1 module "STATIC_RUNTIME" "" "SOURCES;LINK")
  add_library(${name} MODULE ${module_SOURCES})
  target_link_libraries(${name} PRIVATE ${module_LINK})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  if(module_STATIC_RUNTIME AND NOT VANTREL_SANITIZE)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vantrel)
endfunction()
