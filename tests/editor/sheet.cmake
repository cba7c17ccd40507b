# The settings sheet: its PDF, its pages, and the main window's print and PDF commands.
cv7f_add_test(test_editor_sheet GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SettingsSheetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SheetPagesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmCV7FSheetTest.cpp
  LIBS cv7f_editor_gui cv7f_mainwindow_fixture)
