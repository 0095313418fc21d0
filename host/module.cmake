# The module: base/, host/, bus/, chips/, setup/ and res/ build into wendra_module (a
# static library that tests link whole) and Wendra.so, which exports only
# AgsiEntry.
set(top ${CMAKE_SOURCE_DIR})
file(GLOB module_sources CONFIGURE_DEPENDS
  ${top}/base/*.cpp ${top}/host/*.cpp ${top}/bus/*.cpp ${top}/chips/*.cpp ${top}/setup/*.cpp ${top}/res/*.cpp
  ${top}/base/*.h ${top}/host/*.h ${top}/bus/*.h ${top}/chips/*.h ${top}/setup/*.h ${top}/res/*.h)
file(GLOB module_qrc CONFIGURE_DEPENDS ${top}/res/*.qrc)

add_library(wendra_module STATIC ${module_sources} ${module_qrc})
target_include_directories(wendra_module PUBLIC ${top} ${top}/platform)
target_link_libraries(wendra_module PUBLIC wendrakit Qt6::Widgets ${CMAKE_DL_LIBS})

file(WRITE ${CMAKE_BINARY_DIR}/wendra_so.cpp "// Wendra.so is wendra_module linked whole.\n")
add_library(Wendra MODULE ${CMAKE_BINARY_DIR}/wendra_so.cpp)
set_target_properties(Wendra PROPERTIES PREFIX "" SUFFIX ".so"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(Wendra PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,wendra_module>")
target_link_options(Wendra PRIVATE
  -Wl,--version-script=${top}/host/exports.map -Wl,--no-undefined)
set_property(TARGET Wendra APPEND PROPERTY LINK_DEPENDS ${top}/host/exports.map)

# The chip database is installed beside the module.
add_custom_command(TARGET Wendra POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${top}/examples/I2CChip.cdb $<TARGET_FILE_DIR:Wendra>/I2CChip.cdb)
