# The main window's comparison of the record on screen with another settings file.
cv7f_add_test(test_editor_compare_file GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frmCV7FCompareFileTest.cpp
  LIBS cv7f_editor_gui cv7f_mainwindow_fixture)
