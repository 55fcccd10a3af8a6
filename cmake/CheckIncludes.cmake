# Refuses an include by a relative path that climbs out of its folder
# (#include "../economy/DataType.h"): it would reach past the views that keep each layer to
# what it may use. Run at every build (cmake -DSOURCE_DIR=... -P CheckIncludes.cmake).
set(found "")
foreach(folder engine kinds storage backend outlets economy board ads screens rewards collections
               effects guide platform app server tests bench)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
       ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.in)
  foreach(f ${files})
    file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
    foreach(line ${lines})
      string(STRIP "${line}" line)
      string(APPEND found "  ${f}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes by a relative path out of their folder (name the file from the "
                      "top, as \"economy/DataType.h\", so the layer check sees it):\n${found}")
endif()
