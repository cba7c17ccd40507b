# The device's previous settings: their list and how the main window opens them.
cv7f_add_test(test_editor_backups GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frmDeviceBackupsTest.cpp
  LIBS cv7f_editor_gui)
