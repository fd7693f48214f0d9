# Warnings on for our own code; targets opt in with kovaw_warnings(target).
function(kovaw_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow=local -Wno-unused-parameter)
  if(KOVAW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
