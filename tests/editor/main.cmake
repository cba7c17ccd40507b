# Tests of the main window, its file commands and the binding between record and pages.
cv7f_add_test(test_editor_main GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frmCV7FTest.cpp
  LIBS cv7f_editor_gui cv7f_mainwindow_fixture)

# The device commands against the device simulator. The link's test helpers are compiled in, as
# their library brings the console test main.
cv7f_add_test(test_editor_main_device GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frmCV7FDeviceTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/link/LinkTestSupport.cpp
  LIBS cv7f_editor_gui cv7f_mainwindow_fixture cv7f_link_testing cv7f_simcore cv7f_testdevice Qt6::SerialPort)
target_include_directories(test_editor_main_device PRIVATE ${CMAKE_SOURCE_DIR}/tests/link)
if(TARGET cv7f-sim)
  add_dependencies(test_editor_main_device cv7f-sim)
endif()
