# Warnings every target of ours compiles with.
function(talvimark_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
