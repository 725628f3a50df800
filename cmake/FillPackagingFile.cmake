# Writes a packaging file with its @VERSION@ and @DATE@ filled in, gzipped for a manual page, and
# only when that changes what is there. The date is SOURCE_DATE_EPOCH's, else the last commit's,
# so the same commit gives the same files.
# Usage: cmake -DIN=<file> -DOUT=<file> -DVERSION=<version> -DSOURCE_DIR=<repository> [-DGZIP=ON]
#              -P FillPackagingFile.cmake
cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE no_git)
    if(NOT no_git AND commit_time)
        set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
    endif()
endif()
string(TIMESTAMP day "%Y-%m-%d" UTC)

file(READ "${IN}" text)
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "@DATE@" "${day}" text "${text}")
file(WRITE "${OUT}.filled" "${text}")
if(GZIP)
    # As Debian wants manual pages: no name or time in the header.
    execute_process(COMMAND gzip -9n -c "${OUT}.filled" OUTPUT_FILE "${OUT}.new" COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE "${OUT}.filled")
else()
    file(RENAME "${OUT}.filled" "${OUT}.new")
endif()
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
