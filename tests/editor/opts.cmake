# Options page, message texts and character kinds, checks before a transfer.
set(opts_dir ${CMAKE_CURRENT_LIST_DIR})

cv7f_add_test(test_editor_opts SOURCES
  ${opts_dir}/OptsFixture.cpp ${opts_dir}/OptsFixture.h
  ${opts_dir}/CharKindsTest.cpp
  ${opts_dir}/OptionsRulesTest.cpp
  ${opts_dir}/RecordNormalizationTest.cpp
  ${opts_dir}/ValidationTest.cpp
  LIBS cv7f_editor)

cv7f_add_test(test_editor_opts_gui GUI SOURCES
  ${opts_dir}/OptsFixture.cpp ${opts_dir}/OptsFixture.h
  ${opts_dir}/OptionsPageTest.cpp
  ${opts_dir}/TransferCommandTest.cpp
  LIBS cv7f_editor_gui)
