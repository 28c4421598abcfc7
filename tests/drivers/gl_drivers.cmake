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
# And ended by Esc while lavapipe still compiles its first frames' shaders
# on its queue thread, the viewer crashes in the driver at exit: LLVM's
# globals are destroyed by exit() before the driver stops that thread (a
# core dump shows it in LLVM's instruction selection, the main thread in
# XCloseDisplay from freeglut's clean-up). Typed two frames after start, Esc
# crashed it 6 times in 70; the tests wait for 30 frames there first.
set(gl_driver_environment_zink
  LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=zink XDG_RUNTIME_DIR=${zink_runtime_dir}
  MESA_SHADER_CACHE_DISABLE=true EMBOSS_WINDOW_READS_BLACK=1 EMBOSS_FRAMES_BEFORE_EXIT=30)

# One CTest test, `name`, that runs `target` once on `driver` over the
# Google Test filter `filter`, labelled LABELS, with CTest's TIMEOUT (each
# test keeps its own hang guards, tests/support/hang_guards.h; CTest's is
# for a hang they miss). Each TIMEOUT is at least 4 times the slowest run of
# its group at a third of a core (tools/under-load.sh, the plain and the
# sanitized suite, 2026-12-16), which stands beside it. The program's tests
# share one process and one virtual display: a display takes about a third
# of a second to start, more than most of these tests take, so a CTest test
# per Google Test would spend most of the run starting displays. SHARDS n
# makes n such tests, name.1 to name.n, each running every n-th test of the
# filter (Google Test's own sharding), so that two cores share a long group.
# A group that runs no test at all, as after a renamed suite, fails. Groups
# on a driver other than the default are labelled other-drivers as well.
function(add_gl_test_group name target driver filter)
  cmake_parse_arguments(PARSE_ARGV 4 group "" "SHARDS;TIMEOUT" "LABELS")
  if(NOT group_SHARDS)
    set(group_SHARDS 1)
  endif()
  if(NOT driver STREQUAL gl_default_driver)
    list(APPEND group_LABELS other-drivers)
  endif()
  set(environment "EMBOSS_EXPECT_RENDERER=${driver};${gl_driver_environment_${driver}}")
  foreach(shard RANGE 1 ${group_SHARDS})
    set(test ${name})
    set(shard_environment ${environment})
    if(group_SHARDS GREATER 1)
      set(test ${name}.${shard})
      math(EXPR index "${shard} - 1")
      list(APPEND shard_environment GTEST_TOTAL_SHARDS=${group_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${test} COMMAND ${target} --gtest_filter=${filter})
    set_tests_properties(${test} PROPERTIES
      TIMEOUT ${group_TIMEOUT}
      ENVIRONMENT "${shard_environment}"
      FAIL_REGULAR_EXPRESSION "=] 0 tests from")
    if(group_LABELS)
      set_tests_properties(${test} PROPERTIES LABELS "${group_LABELS}")
    endif()
  endforeach()
endfunction()

# The renderer check must be able to fail: asked for softpipe while llvmpipe
# draws, as after a silent fallback, one test of `target` must stop with the
# check's message.
function(check_renderer_refusal target prefix filter)
  set(name ${prefix}.renderer-check-refuses-another-driver)
  add_test(NAME ${name} COMMAND ${target} --gtest_filter=${filter})
  # A hang guard: slowest 4.5 s (sanitized, at a third of a core with
  # tools/under-load.sh, 2026-12-16).
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 60
    ENVIRONMENT "EMBOSS_EXPECT_RENDERER=softpipe;GALLIUM_DRIVER=llvmpipe"
    PASS_REGULAR_EXPRESSION "not with the softpipe that EMBOSS_EXPECT_RENDERER asks for")
endfunction()
