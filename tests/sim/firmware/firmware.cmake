# Test and benchmark firmware: every tests/sim/firmware/*.c becomes
# bin/firmware/<stem>/<stem>.ihx (with .cdb and listings) when sdcc is found.
if(SDCC_EXECUTABLE AND NOT TARGET wendra_test_firmware)
  file(GLOB firmware_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.c)
  set(firmware_outputs)
  foreach(source ${firmware_sources})
    get_filename_component(stem ${source} NAME_WE)
    set(dir ${CMAKE_BINARY_DIR}/bin/firmware/${stem})
    add_custom_command(OUTPUT ${dir}/${stem}.ihx
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${SDCC_EXECUTABLE} -mmcs51 --debug -o ${dir}/ ${source}
      DEPENDS ${firmware_sources}   # one program may include another
      COMMENT "sdcc ${stem}.c")
    list(APPEND firmware_outputs ${dir}/${stem}.ihx)
  endforeach()
  add_custom_target(wendra_test_firmware ALL DEPENDS ${firmware_outputs})
endif()
