# How the Windows test programs run under Wine, each build's in a prefix of
# its own build tree: the 64-bit build's in a 64-bit prefix, the 32-bit
# build's in a 32-bit prefix, where every process goes through a user-mode
# emulator and runs about five times slower (tools/wine/wine-env.sh, which
# scales its own limits alike).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CADCLEAN_WINE_ARCH win32)
  set(CADCLEAN_WINE_SLOWDOWN 5)
  set(CADCLEAN_WINE_ENVIRONMENT
    CADCLEAN_WINE_ARCH=win32 CADCLEAN_WINE_PREFIX=${CMAKE_BINARY_DIR}/wine/prefix)
else()
  set(CADCLEAN_WINE_ARCH win64)
  set(CADCLEAN_WINE_SLOWDOWN 1)
  set(CADCLEAN_WINE_ENVIRONMENT
    CADCLEAN_WINE_ARCH=win64 CADCLEAN_WINE_PREFIX=${CMAKE_BINARY_DIR}/wine/prefix)
endif()

# Gives a test that runs under Wine its prefix kind and its time limit,
# SECONDS being enough for the 64-bit build.
function(cadclean_wine_test test seconds)
  math(EXPR limit "${seconds} * ${CADCLEAN_WINE_SLOWDOWN}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${limit} ENVIRONMENT "${CADCLEAN_WINE_ENVIRONMENT}")
endfunction()
