# Run by CPack before it stages the downloads' files: the date of the commit
# (CPACK_GOBBLEDOT_EPOCH, from cmake/windows.cmake) becomes SOURCE_DATE_EPOCH
# for all that CPack does from here on, the strip of the program and the ZIP.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_GOBBLEDOT_EPOCH})
