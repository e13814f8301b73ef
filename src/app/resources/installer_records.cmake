# Writes what the installer needs from the sample show's index file: records.vtm, the
# picture records that follow the folder record (the installer writes the settings and
# the folder record for the folder it installed to), and sample_files.nsh, the
# uninstaller's list of the sample pictures.
#   cmake -DINDEX=<Index.vtm> -DOUT=<folder> -P installer_records.cmake
file(STRINGS ${INDEX} lines ENCODING UTF-8)
list(SUBLIST lines 2 -1 records)
set(record_text "")
set(deletions "!macro DeleteSamples\n")
foreach(record IN LISTS records)
  string(REGEX REPLACE "\r$" "" record "${record}")
  string(APPEND record_text "${record}\r\n")
  string(REGEX MATCH "^[^,]*" name "${record}")
  string(APPEND deletions "  Delete \"$INSTDIR\\samples\\${name}\"\n")
endforeach()
string(APPEND deletions "!macroend\n")
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/records.vtm "${record_text}")
file(WRITE ${OUT}/sample_files.nsh "${deletions}")
