# Warnings every target of ours compiles with; errors with TALVIMARK_WERROR (on in CI). Qt and the
# other libraries come in as system headers, so only our own code can fail the build.
function(talvimark_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TALVIMARK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
