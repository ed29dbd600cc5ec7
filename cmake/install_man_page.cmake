# Installs a man page, run at install time by install(CODE), where
# CMAKE_INSTALL_PREFIX is the prefix given then (cmake --install --prefix).
# The source page names the installed docs and templates PREFIX/share/...;
# the installed one names the real folders, so the page reads as written
# in the source tree and is true once installed.
#   QUORVEL_PAGE      the source page, docs/NAME.1
#   QUORVEL_SCRATCH   a folder of the build tree for the page being written
#   QUORVEL_DOCDIR, QUORVEL_DATADIR, QUORVEL_MANDIR   as configured
function(quorvel_installed_folder dir out)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  string(REGEX REPLACE "/+$" "" dir "${dir}")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

function(quorvel_install_man_page)
  quorvel_installed_folder("${QUORVEL_DOCDIR}" docs)
  quorvel_installed_folder("${QUORVEL_DATADIR}/quorvel" data)
  quorvel_installed_folder("${QUORVEL_MANDIR}/man1" man1)
  file(READ "${QUORVEL_PAGE}" page)
  # roff: a path's hyphens are minus signs, not typographic hyphens.
  string(REPLACE "-" "\\-" docs_roff "${docs}")
  string(REPLACE "-" "\\-" data_roff "${data}")
  string(REPLACE "PREFIX/share/doc/quorvel" "${docs_roff}" page "${page}")
  string(REPLACE "PREFIX/share/quorvel" "${data_roff}" page "${page}")
  # A folder of its own per run: two installs at once do not share a file.
  cmake_path(GET QUORVEL_PAGE FILENAME name)
  string(RANDOM LENGTH 12 run)
  set(scratch "${QUORVEL_SCRATCH}/${run}")
  file(WRITE "${scratch}/${name}" "${page}")
  file(INSTALL "${scratch}/${name}" DESTINATION "${man1}"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(REMOVE_RECURSE "${scratch}")
  # file(INSTALL) lists the page in this scope; the manifest is the caller's.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

quorvel_install_man_page()
