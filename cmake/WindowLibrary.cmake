# pintravo_window_library(NAME SOURCES...): a window (its class, the handlers
# and what only it uses) as a static library. uic makes its ui_*.h from the
# form descriptions in resources/forms; the window's header includes that, so
# users of the library get the generated headers with the window's own folder,
# and nothing else of the source tree: a window includes another window only
# by linking its library, which keeps the imports one way.
function(pintravo_window_library name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${PINTRAVO_FORMS_DIR})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
endfunction()
