# The render tests and the viewer's black-box tests run once on each OpenGL
# implementation Mesa offers without a GPU: llvmpipe, its default; softpipe,
# its reference rasteriser; and zink, OpenGL on Vulkan, here on lavapipe.
# They differ in sampling, precision and shader compilation, so a picture
# that holds on all three does not lean on one driver's behaviour. Each run
# names its driver in EMBOSS_EXPECT_RENDERER and the tests refuse any other:
# Mesa falls back to llvmpipe when the driver asked for cannot start.

# lavapipe's Wayland window-system code looks for a compositor's socket in
# XDG_RUNTIME_DIR on every start and writes an error when it is not set; a
# private empty folder holds no socket, so no session of the machine is
# reached. Nothing is written there, so one folder made when the build is
# configured serves every run, parallel ones included.
set(zink_runtime_dir ${CMAKE_CURRENT_BINARY_DIR}/zink-runtime)
file(MAKE_DIRECTORY ${zink_runtime_dir})
execute_process(COMMAND chmod 0700 ${zink_runtime_dir} RESULT_VARIABLE chmod_result)
if(NOT chmod_result EQUAL 0)
  message(FATAL_ERROR "cannot make ${zink_runtime_dir} private")
endif()

# llvmpipe is Mesa's default, the driver of every other test.
set(gl_default_driver llvmpipe)
set(gl_other_drivers softpipe zink)
set(gl_drivers ${gl_default_driver} ${gl_other_drivers})
set(gl_driver_environment_llvmpipe GALLIUM_DRIVER=llvmpipe)
set(gl_driver_environment_softpipe GALLIUM_DRIVER=softpipe)
# Under Xvfb a window that zink draws reads back black from another process
# (XGetImage), so the viewer's tests that judge its window's picture skip
# there; the render tests read the frame inside the process and see it.
# Mesa 22.3's zink on lavapipe, started with its on-disk shader cache,
# now and then never finishes its first frame: lavapipe's LLVM code
# generation spins while the swap waits for it, most often with two zink
# programs starting side by side. With the cache off the same starts, two
# at a time, came through without one hang in well over a thousand; zink
# then compiles every shader anew, a fraction of a second per start.
set(gl_driver_environment_zink
  LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=zink XDG_RUNTIME_DIR=${zink_runtime_dir}
  MESA_SHADER_CACHE_DISABLE=true EMBOSS_WINDOW_READS_BLACK=1)

# Sets ENVIRONMENT on `tests`, the CTest-side list of tests that
# gtest_discover_tests adds. Given in its PROPERTIES, a list is handed on as
# separate arguments, which leaves ENVIRONMENT one variable and turns the
# rest into property names; a file of our own, read after the one that adds
# the tests, sets it whole.
function(set_environment_of_tests name tests environment)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${file}
    "if(NOT \"${tests}\" STREQUAL \"\")\n"
    "  set_tests_properties(${tests} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# The tests of `target` as <prefix>.<driver>.<Suite>.<Test>, once for each
# driver named after `timeout`.
function(discover_on_gl_drivers target prefix timeout)
  foreach(driver IN LISTS ARGN)
    gtest_discover_tests(${target}
      TEST_PREFIX ${prefix}.${driver}.
      TEST_LIST ${target}_${driver}_TESTS
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      PROPERTIES TIMEOUT ${timeout})
    # The expectation first: a list cut short would still hold the check,
    # which then refuses the default driver.
    set_environment_of_tests(${target}_${driver} "\${${target}_${driver}_TESTS}"
      "EMBOSS_EXPECT_RENDERER=${driver};${gl_driver_environment_${driver}}")
  endforeach()
endfunction()

# Sets `property` to `value` on the tests of `target` on `driver` whose
# names match `pattern` and, if a fifth argument is given, do not match it.
# Labels set this way add to those set before and to the folder's.
function(set_property_of_tests_on_gl_driver target driver pattern property value)
  set(except "^$")  # no test is named ""
  if(ARGC GREATER 5)
    set(except "${ARGV5}")
  endif()
  string(MAKE_C_IDENTIFIER "${target}_${driver}_${property}_${value}" name)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}.cmake)
  file(WRITE ${file}
    "foreach(test IN LISTS ${target}_${driver}_TESTS)\n"
    "  if(test MATCHES [==[${pattern}]==] AND NOT test MATCHES [==[${except}]==])\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES ${property} [==[${value}]==])\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# The renderer check must be able to fail: asked for softpipe while llvmpipe
# draws, as after a silent fallback, one test of `target` must stop with the
# check's message.
function(check_renderer_refusal target prefix filter)
  set(name ${prefix}.renderer-check-refuses-another-driver)
  add_test(NAME ${name} COMMAND ${target} --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 60
    ENVIRONMENT "EMBOSS_EXPECT_RENDERER=softpipe;GALLIUM_DRIVER=llvmpipe"
    PASS_REGULAR_EXPRESSION "not with the softpipe that EMBOSS_EXPECT_RENDERER asks for")
endfunction()
