# Run by CPack on the staged files before the packages are made: the programs lose the
# compilers' .comment section as well, as Debian's own packaging strips it.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "(/libexec/mojitan/[^/]+|/sbin/mojitan-server)$")
if(NOT staged)
  message(FATAL_ERROR "strip_comments: no program staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS staged)
  execute_process(COMMAND objcopy --remove-section=.comment "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
