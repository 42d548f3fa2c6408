# Puts the shipped data files into the program directory without writing over a user's edits.
#   cmake -DSOURCE=dir -DDESTINATION=dir -DSHIPPED=dir -P CopyData.cmake
# SHIPPED keeps the copy of each file as last put into DESTINATION. A file is copied when it is
# missing there, or when it is still as shipped and the source has changed since. A file the
# user changed stays; the build says where the newer shipped one is.
foreach(var SOURCE DESTINATION SHIPPED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CopyData.cmake needs -D${var}=...")
  endif()
endforeach()

function(same_content a b result)
  file(SHA256 "${a}" hash_a)
  file(SHA256 "${b}" hash_b)
  if(hash_a STREQUAL hash_b)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(ship name)
  get_filename_component(dir "${DESTINATION}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SOURCE}/${name}" "${DESTINATION}/${name}")
  get_filename_component(dir "${SHIPPED}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SOURCE}/${name}" "${SHIPPED}/${name}")
endfunction()

file(GLOB_RECURSE names RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(name IN LISTS names)
  set(source "${SOURCE}/${name}")
  set(target "${DESTINATION}/${name}")
  set(record "${SHIPPED}/${name}")
  if(NOT EXISTS "${target}")
    ship("${name}")
  elseif(NOT EXISTS "${record}")
    # Program directories of earlier builds got every file anew at each build; from the first
    # build under this rule on, edits are kept.
    ship("${name}")
  else()
    same_content("${source}" "${record}" source_unchanged)
    if(NOT source_unchanged)
      same_content("${target}" "${record}" target_as_shipped)
      same_content("${target}" "${source}" target_as_source)
      if(target_as_shipped OR target_as_source)
        ship("${name}")
      else()
        message(STATUS "Keeping your changed ${target}; the new shipped version is ${source}")
      endif()
    endif()
  endif()
endforeach()
